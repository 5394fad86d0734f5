# Runs the fuzz target, in one of two modes:
#   MODE=regressions  runs every file of regressions/ once; any finding fails
#   MODE=fuzz         fuzzes from the seed corpus for RUNS inputs or TIME
#                     seconds (whichever is given), with SEED (0: random)
# Seeds: the input of every end-to-end case below CASES_DIR and the files of
# seeds/. New corpus entries go to WORK_DIR/corpus, which a run with
# KEEP_CORPUS=ON keeps and reuses; findings go to WORK_DIR/artifacts/.
cmake_minimum_required(VERSION 3.25)

# Allocations the sanitizer cannot serve fail as std::bad_alloc, which the
# program reports, instead of ending the process.
set(environment "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1"
                "UBSAN_OPTIONS=print_stacktrace=1")
set(limits -max_len=4096 -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20)

if(MODE STREQUAL "regressions")
  file(GLOB regressions "${FUZZ_DIR}/regressions/*")
  list(FILTER regressions EXCLUDE REGEX "/README[^/]*$")
  if(NOT regressions)
    message(STATUS "no regression inputs")
    return()
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment}
            "${FUZZER}" ${limits} ${regressions}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "a regression input fails again (exit ${status})")
  endif()
  return()
endif()

set(seed_dir "${WORK_DIR}/seeds")
set(corpus_dir "${WORK_DIR}/corpus")
set(artifact_dir "${WORK_DIR}/artifacts")
file(REMOVE_RECURSE "${seed_dir}")
if(NOT KEEP_CORPUS)
  file(REMOVE_RECURSE "${corpus_dir}")
endif()
file(MAKE_DIRECTORY "${seed_dir}" "${corpus_dir}" "${artifact_dir}")

file(GLOB case_inputs "${CASES_DIR}/*/input")
foreach(case_input IN LISTS case_inputs)
  get_filename_component(case_dir "${case_input}" DIRECTORY)
  get_filename_component(case_name "${case_dir}" NAME)
  file(COPY_FILE "${case_input}" "${seed_dir}/case-${case_name}")
endforeach()
file(GLOB hand_seeds "${FUZZ_DIR}/seeds/*")
foreach(hand_seed IN LISTS hand_seeds)
  get_filename_component(seed_name "${hand_seed}" NAME)
  file(COPY_FILE "${hand_seed}" "${seed_dir}/seed-${seed_name}")
endforeach()

set(bound "")
if(DEFINED RUNS)
  list(APPEND bound -runs=${RUNS})
endif()
if(DEFINED TIME)
  list(APPEND bound -max_total_time=${TIME})
endif()
if(NOT DEFINED SEED)
  set(SEED 0)
endif()

execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${environment}
          "${FUZZER}" ${limits} ${bound} -seed=${SEED}
          -dict=${FUZZ_DIR}/relquery.dict
          -artifact_prefix=${artifact_dir}/
          -print_final_stats=1
          "${corpus_dir}" "${seed_dir}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the fuzzer reported a finding (exit ${status}); "
                      "the input is in ${artifact_dir}")
endif()
