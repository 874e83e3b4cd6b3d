# libFuzzer harnesses, built with clang in a build folder of their own (.ci/fuzz configures
# build-fuzz/ with -DORLENTA_FUZZ=ON), each from its harness and only the sources it exercises.
#
# orlenta_add_fuzzer(<name> SOURCES <harness.cpp> <project sources...> LIBS <libraries...>
#                    SEEDS <folders or files...>)
#
# Builds the executable <name>, which takes input files as arguments the way libFuzzer does, and
# registers two tests:
#   <name>_regressions  runs every input saved in fuzz/regressions/<name>/ and every seed once;
#   <name>_run          fuzzes for ORLENTA_FUZZ_SECONDS, starting from a copy of the seeds.
# An input that crashes, leaks, hangs or runs out of memory is saved in fuzz/regressions/<name>/
# and stays there as a regression case once the fault is fixed.

set(ORLENTA_FUZZ_SECONDS 20 CACHE STRING "How long each fuzzer runs in its <name>_run test")
set(ORLENTA_FUZZ_CORPUS "" CACHE PATH
  "A folder whose <name>/ corpora are kept between runs (empty: a fresh copy of the seeds each run)")

set(ORLENTA_FUZZ_FLAGS -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

function(orlenta_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set(dirs "${PROJECT_SOURCE_DIR}")
  foreach(s IN LISTS ARG_SOURCES)
    get_filename_component(p "${s}" ABSOLUTE)
    get_filename_component(d "${p}" DIRECTORY)
    list(APPEND dirs "${d}")
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  target_include_directories(${name} PRIVATE ${dirs})
  target_compile_options(${name} PRIVATE ${ORLENTA_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE ${ORLENTA_FUZZ_FLAGS})
  target_link_libraries(${name} PRIVATE orlenta_options ${ARG_LIBS})
  add_dependencies(fuzzers ${name})

  set(seeds "")
  foreach(s IN LISTS ARG_SEEDS)
    get_filename_component(p "${s}" ABSOLUTE)
    list(APPEND seeds "${p}")
  endforeach()
  string(REPLACE ";" "|" seeds "${seeds}")
  set(regressions "${PROJECT_SOURCE_DIR}/fuzz/regressions/${name}")
  if(ORLENTA_FUZZ_CORPUS)
    set(corpus "${ORLENTA_FUZZ_CORPUS}/${name}")
    set(keep ON)
  else()
    set(corpus "${CMAKE_BINARY_DIR}/corpus/${name}")
    set(keep OFF)
  endif()
  set(script "${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake")
  set(common -DFUZZER=$<TARGET_FILE:${name}> -DREGRESSIONS=${regressions} "-DSEEDS=${seeds}")
  add_test(NAME ${name}_regressions COMMAND ${CMAKE_COMMAND} ${common} -DMODE=regress -P ${script})
  add_test(NAME ${name}_run COMMAND ${CMAKE_COMMAND} ${common} -DMODE=run -DCORPUS=${corpus} -DKEEP=${keep}
                                    -DSECONDS=${ORLENTA_FUZZ_SECONDS} -P ${script})
  math(EXPR limit "${ORLENTA_FUZZ_SECONDS} + 300")
  set(env "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
  set_tests_properties(${name}_regressions PROPERTIES ENVIRONMENT "${env}" LABELS "fuzz" TIMEOUT 600)
  set_tests_properties(${name}_run PROPERTIES ENVIRONMENT "${env}" LABELS "fuzz" TIMEOUT ${limit}
                                              DEPENDS ${name}_regressions)
endfunction()

add_custom_target(fuzzers)
