# Runs one fuzz target of fuzz/CMakeLists.txt, in one of two modes:
#   MODE=regressions  replays every input kept in the target's regressions
#                     folder once; any finding fails
#   MODE=fuzz         (the default) fuzzes from the target's seeds for TIME
#                     seconds and at most RUNS inputs (either may be left
#                     out), with SEED (0, the default: random), and prints a
#                     summary: inputs run, their rate, the coverage reached,
#                     the corpus and the findings; any finding fails
# Arguments:
#   TARGET       relquery, explain, sql or compare
#   FUZZER       the target's program (default: the fuzz preset's build)
#   WORK_DIR     the target's folder (default: work-TARGET beside FUZZER):
#                seeds/ is made anew, corpus/ holds what the fuzzer adds
#                (kept and grown further with KEEP_CORPUS=ON, else emptied
#                first), artifacts/ the inputs of this run's findings
#   MAX_LEN      the longest input tried, in bytes (default 4096)
#   JOBS         fuzz in this many processes at once, each for TIME seconds,
#                sharing the corpus (libFuzzer's -jobs and -workers); their
#                logs are WORK_DIR/fuzz-N.log
# A long campaign, two processes for two hours on explain, the corpus kept
# for the next one:
#   cmake -DTARGET=explain -DTIME=7200 -DJOBS=2 -DKEEP_CORPUS=ON -P fuzz/run_fuzzer.cmake
cmake_minimum_required(VERSION 3.25)

get_filename_component(source_dir "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
set(fuzz_dir "${CMAKE_CURRENT_LIST_DIR}")
if(NOT "${TARGET}" MATCHES "^(relquery|explain|sql|compare)$")
  message(FATAL_ERROR "TARGET must be relquery, explain, sql or compare")
endif()
if(NOT DEFINED FUZZER)
  set(FUZZER "${source_dir}/build/fuzz/fuzz/${TARGET}_fuzzer")
endif()
if(NOT EXISTS "${FUZZER}")
  message(FATAL_ERROR "no fuzz target at ${FUZZER}; build it with: "
                      "cmake --preset fuzz && cmake --build --preset fuzz")
endif()
if(NOT DEFINED WORK_DIR)
  get_filename_component(fuzzer_dir "${FUZZER}" DIRECTORY)
  set(WORK_DIR "${fuzzer_dir}/work-${TARGET}")
endif()
if(NOT DEFINED MODE)
  set(MODE fuzz)
endif()

# Seeds: the inputs of the end-to-end cases and the hand-written seeds; the
# comparison's inputs are a reference line followed by an input file.
# Regressions: every input file that once went wrong is replayed through
# every target that reads input files; the comparison keeps its own.
set(input_seeds "${source_dir}/tests/cases/*/input" "${fuzz_dir}/seeds/*")
set(input_regressions "${fuzz_dir}/regressions/*")
if("${TARGET}" STREQUAL "relquery")
  set(seed_patterns ${input_seeds})
  set(regression_patterns ${input_regressions})
elseif("${TARGET}" STREQUAL "explain")
  set(seed_patterns ${input_seeds} "${source_dir}/tests/explain/cases/*/input")
  set(regression_patterns ${input_regressions})
elseif("${TARGET}" STREQUAL "sql")
  set(seed_patterns ${input_seeds} "${source_dir}/tests/sql/inputs/*")
  set(regression_patterns ${input_regressions})
else()
  set(seed_patterns "${fuzz_dir}/seeds-compare/*")
  set(regression_patterns "${fuzz_dir}/regressions-compare/*")
endif()

# Allocations the sanitizer cannot serve fail as std::bad_alloc, which the
# programs report, instead of ending the process.
set(environment "ASAN_OPTIONS=allocator_may_return_null=1:detect_leaks=1"
                "UBSAN_OPTIONS=print_stacktrace=1")
if(NOT DEFINED MAX_LEN)
  set(MAX_LEN 4096)
endif()
set(limits -max_len=${MAX_LEN} -rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=20)
get_filename_component(target_name "${FUZZER}" NAME)

if(MODE STREQUAL "regressions")
  file(GLOB regressions LIST_DIRECTORIES false ${regression_patterns})
  list(FILTER regressions EXCLUDE REGEX "/README[^/]*$")
  if(NOT regressions)
    message(STATUS "no regression inputs")
    return()
  endif()
  list(LENGTH regressions count)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} "${FUZZER}" ${limits} ${regressions}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "a regression input fails again in ${target_name} (exit ${status})")
  endif()
  message(STATUS "${target_name}: ${count} regression inputs replayed, none fails")
  return()
endif()

set(seed_dir "${WORK_DIR}/seeds")
set(corpus_dir "${WORK_DIR}/corpus")
set(artifact_dir "${WORK_DIR}/artifacts")
file(REMOVE_RECURSE "${seed_dir}" "${artifact_dir}")
if(NOT KEEP_CORPUS)
  file(REMOVE_RECURSE "${corpus_dir}")
endif()
file(MAKE_DIRECTORY "${seed_dir}" "${corpus_dir}" "${artifact_dir}")

# Each seed is copied under the hash of its bytes, as libFuzzer names the
# inputs it keeps: case folders of one name in two places never take each
# other's place, and equal seeds are one.
file(GLOB seed_files LIST_DIRECTORIES false ${seed_patterns})
foreach(seed IN LISTS seed_files)
  file(SHA1 "${seed}" seed_name)
  file(COPY_FILE "${seed}" "${seed_dir}/${seed_name}")
endforeach()
file(GLOB seed_files LIST_DIRECTORIES false "${seed_dir}/*")
list(LENGTH seed_files seed_count)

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
set(parallel "")
if(DEFINED JOBS AND JOBS GREATER 1)
  set(parallel -jobs=${JOBS} -workers=${JOBS})
  file(GLOB old_logs "${WORK_DIR}/fuzz-*.log")
  if(old_logs)
    file(REMOVE ${old_logs})
  endif()
endif()

message(STATUS "${target_name}: ${seed_count} seeds, corpus in ${corpus_dir}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ${environment}
          "${FUZZER}" ${limits} ${bound} ${parallel} -seed=${SEED}
          -dict=${fuzz_dir}/relquery.dict
          -artifact_prefix=${artifact_dir}/
          -print_final_stats=1
          "${corpus_dir}" "${seed_dir}"
  WORKING_DIRECTORY "${WORK_DIR}"
  RESULT_VARIABLE status
  ERROR_VARIABLE log
  ECHO_ERROR_VARIABLE)

# The summary, from libFuzzer's status lines and final statistics: of the
# one process, or of every job's log. The inputs and their rates add up; the
# coverage is the most any job reached.
# Semicolons would split a log into list items.
string(REPLACE ";" "," logs "${log}")
if(parallel)
  set(logs "")
  file(GLOB job_logs "${WORK_DIR}/fuzz-*.log")
  foreach(job_log IN LISTS job_logs)
    file(READ "${job_log}" text)
    string(REPLACE ";" "," text "${text}")
    list(APPEND logs "${text}")
  endforeach()
endif()
set(inputs 0)
set(rate 0)
set(edges 0)
set(features 0)
foreach(text IN LISTS logs)
  if(text MATCHES "stat::number_of_executed_units: ([0-9]+)")
    math(EXPR inputs "${inputs} + ${CMAKE_MATCH_1}")
  endif()
  if(text MATCHES "stat::average_exec_per_sec: +([0-9]+)")
    math(EXPR rate "${rate} + ${CMAKE_MATCH_1}")
  endif()
  string(REGEX MATCHALL "cov: [0-9]+ ft: [0-9]+" coverage_lines "${text}")
  if(coverage_lines)
    list(GET coverage_lines -1 last)
    string(REGEX MATCH "cov: ([0-9]+) ft: ([0-9]+)" last "${last}")
    if(CMAKE_MATCH_1 GREATER edges)
      set(edges ${CMAKE_MATCH_1})
      set(features ${CMAKE_MATCH_2})
    endif()
  endif()
endforeach()
file(GLOB corpus_files LIST_DIRECTORIES false "${corpus_dir}/*")
list(LENGTH corpus_files corpus_count)
file(GLOB findings LIST_DIRECTORIES false "${artifact_dir}/crash-*" "${artifact_dir}/leak-*"
     "${artifact_dir}/timeout-*" "${artifact_dir}/oom-*")
list(LENGTH findings finding_count)
message(STATUS "${target_name} summary: ${inputs} inputs run (${rate} per second), coverage ${edges} edges "
               "(${features} features), "
               "${corpus_count} inputs in the corpus, ${finding_count} findings")
foreach(found IN LISTS findings)
  message(STATUS "  finding: ${found}")
endforeach()
if(NOT status EQUAL 0 OR finding_count GREATER 0)
  message(FATAL_ERROR "${target_name} reported a finding (exit ${status}); the input is in ${artifact_dir}")
endif()
