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
