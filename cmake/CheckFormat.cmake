# cmake -DSOURCE_DIR=<root> [-DCLANG_FORMAT=<program>] [-DFIX=ON] -P CheckFormat.cmake
#
# Checks every .cpp and .h of the project folders against the root .clang-format; with FIX=ON
# rewrites them instead. Build folders (build*) and hidden folders are left out.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR)
  get_filename_component(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
endif()
if(NOT CLANG_FORMAT)
  find_program(CLANG_FORMAT clang-format)
endif()
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format is not installed (.ci/install-deps installs it)")
endif()
if(NOT EXISTS "${SOURCE_DIR}/.clang-format")
  message(FATAL_ERROR "${SOURCE_DIR}/.clang-format is missing")
endif()

file(GLOB_RECURSE all LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
set(files "")
foreach(f IN LISTS all)
  if(f MATCHES "^(build[^/]*|\\.[^/]*)/" OR NOT f MATCHES "/")
    continue()
  endif()
  list(APPEND files "${f}")
endforeach()
list(SORT files)

if(FIX)
  set(mode -i)
else()
  set(mode --dry-run --Werror)
endif()
execute_process(COMMAND "${CLANG_FORMAT}" ${mode} ${files} WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(RELATIVE_PATH script "${SOURCE_DIR}" "${CMAKE_CURRENT_LIST_FILE}")
  message(FATAL_ERROR "Sources differ from .clang-format; reformat them with: cmake -DFIX=ON -P ${script}")
endif()
