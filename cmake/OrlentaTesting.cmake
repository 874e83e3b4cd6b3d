# orlenta_add_test(<name> SOURCES <files...> LIBS <targets...>)
# Builds one QtTest executable and registers it twice: on the embedded database and on the
# PostgreSQL server that ORLENTA_TEST_PG names.
function(orlenta_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE orlenta_testsupport ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORLENTA_TEST_BACKEND=sqlite;LANG=C.UTF-8"
    LABELS "sqlite" TIMEOUT 600)
  add_test(NAME ${name}_pg COMMAND ${name})
  set_tests_properties(${name}_pg PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORLENTA_TEST_BACKEND=postgres;LANG=C.UTF-8"
    LABELS "postgres" TIMEOUT 600)
endfunction()

# Writes build/rules-targets.cmake once every folder is configured: the rules libraries (targets
# named *_rules) with what they link and their sources, for the structure check.
function(orlenta_write_rules_targets)
  set(file "${CMAKE_BINARY_DIR}/rules-targets.cmake")
  set(dirs "${PROJECT_SOURCE_DIR}")
  set(content "")
  set(names "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
      get_target_property(type ${t} TYPE)
      if(NOT t MATCHES "_rules$" OR NOT type MATCHES "_LIBRARY$")
        continue()
      endif()
      get_target_property(links ${t} LINK_LIBRARIES)
      get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
      set(all "")
      foreach(lib IN LISTS links interface)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
        if(lib)
          list(APPEND all "${lib}")
        endif()
      endforeach()
      list(REMOVE_DUPLICATES all)
      get_target_property(sources ${t} SOURCES)
      get_target_property(source_dir ${t} SOURCE_DIR)
      set(paths "")
      foreach(s IN LISTS sources)
        get_filename_component(p "${s}" ABSOLUTE BASE_DIR "${source_dir}")
        list(APPEND paths "${p}")
      endforeach()
      list(APPEND names ${t})
      string(APPEND content "set(${t}_LINKS [==[${all}]==])\nset(${t}_SOURCES [==[${paths}]==])\n")
    endforeach()
  endwhile()
  file(WRITE "${file}" "set(RULES_TARGETS ${names})\n${content}")
endfunction()

# test_structure: the include and link rules between the folders, checked over the source tree.
function(orlenta_add_structure_test)
  set(rules_file "${CMAKE_BINARY_DIR}/rules-targets.cmake")
  cmake_language(DEFER DIRECTORY "${PROJECT_SOURCE_DIR}" CALL orlenta_write_rules_targets)
  # The folder that holds QtGui/, QtWidgets/ ...: the parent of QtGui's include folder.
  get_target_property(gui_dirs Qt6::Gui INTERFACE_INCLUDE_DIRECTORIES)
  list(FILTER gui_dirs INCLUDE REGEX "/QtGui$")
  list(GET gui_dirs 0 gui_dir)
  get_filename_component(qt_headers "${gui_dir}" DIRECTORY)
  add_test(NAME test_structure
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DRULES_FILE=${rules_file}
                   -DQT_HEADERS=${qt_headers}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckStructure.cmake)
  # The check itself, over a small tree with one fault of each kind.
  add_test(NAME test_structure_fixture
           COMMAND ${CMAKE_COMMAND} -DCHECK=${PROJECT_SOURCE_DIR}/cmake/CheckStructure.cmake
                   -DWORK=${CMAKE_CURRENT_BINARY_DIR}/structure-fixture -DQT_HEADERS=${qt_headers}
                   -P ${PROJECT_SOURCE_DIR}/tests/structure/checkfixture.cmake)
  set_tests_properties(test_structure test_structure_fixture PROPERTIES LABELS "structure" TIMEOUT 120)
endfunction()

# test_format: every source as the root .clang-format lays it out.
function(orlenta_add_format_test)
  find_program(CLANG_FORMAT clang-format)
  add_test(NAME test_format
           COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DCLANG_FORMAT=${CLANG_FORMAT}
                   -P ${PROJECT_SOURCE_DIR}/cmake/CheckFormat.cmake)
  set_tests_properties(test_format PROPERTIES LABELS "structure" TIMEOUT 300)
endfunction()
