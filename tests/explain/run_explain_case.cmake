# Runs relquery-explain once and checks its standard output byte for byte,
# its exit code, and (where asked) the structure of the HTML page it wrote.
#
# Called either with CASE_DIR, a folder that holds
#   input    the input file (absent: the input path names no file)
#   args     optional: the arguments, one per line, where @INPUT stands for
#            the input path and @HTML for a page path in the work folder
#            (absent: the input path alone)
#   stdout   the expected standard output, exactly
#   status   optional: the expected exit code (absent: 0)
#   html     optional: what the page must hold, checked by check_html.py
# or with INPUT_FILE and STDOUT_FILE for a run on one shipped example.
# With VALGRIND set, the run goes under valgrind and fails on any memory
# error or leak.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(html_path "${WORK_DIR}/page.html")
if(CASE_DIR)
  set(input_path "${WORK_DIR}/input.txt")
  if(EXISTS "${CASE_DIR}/input")
    file(COPY_FILE "${CASE_DIR}/input" "${input_path}")
  endif()
  set(expected_stdout_file "${CASE_DIR}/stdout")
  set(status_file "${CASE_DIR}/status")
  set(args_file "${CASE_DIR}/args")
  set(html_spec "${CASE_DIR}/html")
else()
  set(input_path "${INPUT_FILE}")
  set(expected_stdout_file "${STDOUT_FILE}")
  set(status_file "")
  set(args_file "")
  set(html_spec "")
endif()

set(arguments "${input_path}")
if(args_file AND EXISTS "${args_file}")
  file(STRINGS "${args_file}" lines)
  set(arguments "")
  foreach(line IN LISTS lines)
    string(REPLACE "@INPUT" "${input_path}" line "${line}")
    string(REPLACE "@HTML" "${html_path}" line "${line}")
    list(APPEND arguments "${line}")
  endforeach()
endif()

set(command "${EXPLAIN}" ${arguments})
if(VALGRIND)
  set(command "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
      --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible
      ${command})
endif()
# Standard input is an empty file: nothing may ever wait for a key.
file(WRITE "${WORK_DIR}/empty-stdin" "")
execute_process(
  COMMAND ${command}
  INPUT_FILE "${WORK_DIR}/empty-stdin"
  RESULT_VARIABLE status
  OUTPUT_FILE "${WORK_DIR}/stdout"
  ERROR_VARIABLE stderr
  TIMEOUT 120)

set(failures "")
set(expected_status 0)
if(status_file AND EXISTS "${status_file}")
  file(STRINGS "${status_file}" expected_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL expected_status)
  string(APPEND failures "exit code ${status}, expected ${expected_status}\n${stderr}\n")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/stdout" "${expected_stdout_file}"
                RESULT_VARIABLE differs)
if(differs)
  file(READ "${WORK_DIR}/stdout" actual)
  string(APPEND failures "standard output differs from ${expected_stdout_file}; it is:\n${actual}\n")
endif()

if(html_spec AND EXISTS "${html_spec}")
  execute_process(COMMAND "${PYTHON}" "${HTML_CHECKER}" "${html_path}" "${html_spec}"
                  RESULT_VARIABLE html_status OUTPUT_VARIABLE html_output ERROR_VARIABLE html_output)
  if(NOT html_status EQUAL 0)
    string(APPEND failures "page check failed:\n${html_output}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${CASE_DIR}${INPUT_FILE}:\n${failures}")
endif()
