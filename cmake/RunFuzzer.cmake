# cmake -DFUZZER=<exe> -DMODE=regress|run -DREGRESSIONS=<dir> -DSEEDS=<a|b|...>
#       [-DCORPUS=<dir> -DKEEP=ON|OFF -DSECONDS=<n>] -P RunFuzzer.cmake
#
# regress: runs the fuzzer once on every saved input in REGRESSIONS and every seed.
# run:     fuzzes for SECONDS from CORPUS (refilled from the seeds unless KEEP); what it finds is
#          saved in REGRESSIONS.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" SEEDS "${SEEDS}")
get_filename_component(name "${FUZZER}" NAME)
# A hang or a runaway allocation is a finding as much as a crash is.
set(limits -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)

# The regular files of folders (hidden ones left out) and the files named directly.
function(collect out)
  set(files "")
  foreach(p IN LISTS ARGN)
    if(IS_DIRECTORY "${p}")
      file(GLOB_RECURSE found LIST_DIRECTORIES false "${p}/*")
      foreach(f IN LISTS found)
        get_filename_component(n "${f}" NAME)
        if(NOT n MATCHES "^\\.")
          list(APPEND files "${f}")
        endif()
      endforeach()
    elseif(EXISTS "${p}")
      list(APPEND files "${p}")
    endif()
  endforeach()
  list(SORT files)
  set(${out} "${files}" PARENT_SCOPE)
endfunction()

if(MODE STREQUAL "regress")
  collect(inputs "${REGRESSIONS}" ${SEEDS})
  list(LENGTH inputs count)
  if(count EQUAL 0)
    message("${name}: no saved inputs and no seeds")
    return()
  endif()
  message("${name}: ${count} saved inputs and seeds")
  execute_process(COMMAND "${FUZZER}" ${limits} ${inputs} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} fails on a saved input (see above)")
  endif()
elseif(MODE STREQUAL "run")
  if(NOT KEEP)
    file(REMOVE_RECURSE "${CORPUS}")
  endif()
  file(MAKE_DIRECTORY "${CORPUS}" "${REGRESSIONS}")
  collect(seeds ${SEEDS})
  foreach(s IN LISTS seeds)
    file(COPY "${s}" DESTINATION "${CORPUS}")
  endforeach()
  execute_process(COMMAND "${FUZZER}" ${limits} -max_total_time=${SECONDS} -print_final_stats=1
                          "-artifact_prefix=${REGRESSIONS}/" "${CORPUS}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${name} found a fault; the input is saved in ${REGRESSIONS}/ (see above)")
  endif()
else()
  message(FATAL_ERROR "RunFuzzer.cmake: MODE is regress or run")
endif()
