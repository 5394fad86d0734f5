# Runs relquery-explain once and checks its standard output byte for byte,
# its exit code, and (where asked) the structure of the HTML page it wrote.
#
# Called either with CASE_DIR, a folder that holds
#   input    the input file (absent: the input path names no file)
#   args     optional: the arguments, one per line, where @INPUT stands for
#            the input path, @HTML for a page path and @FOLDER for a folder
#            (absent: the input path alone); the run takes place in the work
#            folder, and these paths are relative to it
#   stdout   the expected standard output, exactly
#   status   optional: the expected exit code (absent: 0)
#   stderr   optional: the expected standard error, exactly
#   stderr-first-line  optional: the expected first line of standard error
#   html     optional: what the page must hold, checked by check_html.py
#   memory-limit  optional: the most bytes of address space the run may
#            take (set with prlimit; the case is skipped where prlimit is
#            missing or MEMORY_LIMITS is off: in sanitized builds, whose
#            allocator reserves far more, and under an emulator)
# or with INPUT_FILE and STDOUT_FILE for a run on one shipped example.
# With VALGRIND set, the run goes under valgrind and fails on any memory
# error or leak; EMULATOR, when not empty, is the command that runs the
# binary (Wine for a Windows build).
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(html_path "${WORK_DIR}/page.html")
if(CASE_DIR)
  set(input_path "input.txt")
  if(EXISTS "${CASE_DIR}/input")
    file(COPY_FILE "${CASE_DIR}/input" "${WORK_DIR}/input.txt")
  endif()
  set(expected_stdout_file "${CASE_DIR}/stdout")
  set(status_file "${CASE_DIR}/status")
  set(args_file "${CASE_DIR}/args")
  set(html_expected "${CASE_DIR}/html")
else()
  set(input_path "${INPUT_FILE}")
  set(expected_stdout_file "${STDOUT_FILE}")
  set(status_file "")
  set(args_file "")
  set(html_expected "")
endif()

set(arguments "${input_path}")
if(args_file AND EXISTS "${args_file}")
  file(STRINGS "${args_file}" lines)
  set(arguments "")
  foreach(line IN LISTS lines)
    string(REPLACE "@INPUT" "${input_path}" line "${line}")
    string(REPLACE "@HTML" "page.html" line "${line}")
    if(line STREQUAL "@FOLDER")
      file(MAKE_DIRECTORY "${WORK_DIR}/folder")
      set(line "folder")
    endif()
    list(APPEND arguments "${line}")
  endforeach()
endif()

set(command ${EMULATOR} "${EXPLAIN}" ${arguments})
if(CASE_DIR AND EXISTS "${CASE_DIR}/memory-limit")
  find_program(PRLIMIT prlimit)
  if(NOT PRLIMIT OR NOT MEMORY_LIMITS)
    message(STATUS "no memory limit can be set here; case skipped")
    return()
  endif()
  file(STRINGS "${CASE_DIR}/memory-limit" memory_limit LIMIT_COUNT 1)
  set(command "${PRLIMIT}" "--as=${memory_limit}" ${command})
endif()
if(VALGRIND)
  set(command "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
      --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible
      ${command})
endif()
# Standard input is an empty file: nothing may ever wait for a key.
file(WRITE "${WORK_DIR}/empty-stdin" "")
execute_process(
  COMMAND ${command}
  WORKING_DIRECTORY "${WORK_DIR}"
  INPUT_FILE "${WORK_DIR}/empty-stdin"
  RESULT_VARIABLE status
  OUTPUT_FILE "${WORK_DIR}/stdout"
  ERROR_FILE "${WORK_DIR}/stderr"
  TIMEOUT 120)
file(READ "${WORK_DIR}/stderr" stderr)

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

if(CASE_DIR AND EXISTS "${CASE_DIR}/stderr")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/stderr" "${CASE_DIR}/stderr"
                  RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "standard error differs from ${CASE_DIR}/stderr; it is:\n${stderr}\n")
  endif()
endif()
if(CASE_DIR AND EXISTS "${CASE_DIR}/stderr-first-line")
  file(STRINGS "${CASE_DIR}/stderr-first-line" expected_line LIMIT_COUNT 1)
  string(FIND "${stderr}" "\n" line_end)
  string(SUBSTRING "${stderr}" 0 ${line_end} actual_line)
  if(NOT actual_line STREQUAL expected_line)
    string(APPEND failures "standard error begins '${actual_line}', expected '${expected_line}'\n")
  endif()
endif()

if(html_expected AND EXISTS "${html_expected}")
  execute_process(COMMAND "${PYTHON}" "${HTML_CHECKER}" "${html_path}" "${html_expected}"
                  RESULT_VARIABLE html_status OUTPUT_VARIABLE html_output ERROR_VARIABLE html_output)
  if(NOT html_status EQUAL 0)
    string(APPEND failures "page check failed:\n${html_output}\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "${CASE_DIR}${INPUT_FILE}:\n${failures}")
endif()
