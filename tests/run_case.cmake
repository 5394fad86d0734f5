# Runs one end-to-end case against the built binary and checks the output
# file byte for byte, the first line of standard error and the exit code.
# EMULATOR, when not empty, is the command that runs the binary (Wine for a
# Windows build made on Linux).
#
# A case folder holds:
#   input       the input file (absent: the input path names no file)
#   expected    the expected output file (absent: the output must be left as
#               it was: missing, or holding `preexisting`)
#   stderr      the expected first line of standard error (absent: none)
#   status      the expected exit code (absent: 0)
#   preexisting optional content of the output file before the run
#   stdout      optional expected standard output, exactly
#   mode        optional: how the arguments are made, one of
#                 same-path      the output path is the input path
#                 same-path-dot-spelling  the same file as "input.txt" and
#                                "./input.txt", run from the case's folder
#                 same-path-symlink  the output path is a symbolic link to
#                                the input file (skipped where links fail)
#                 missing-folder the output lies in a folder that does not exist
#                 input-folder   the input path is a folder
#                 full-device    the output is /dev/full (skipped where absent)
#                 one-argument   only the input path is given
#                 three-arguments a third, surplus argument is given
#                 idle-stdin     standard input is a pipe that never delivers
#                                anything (skipped where there is no sh): a
#                                run that waits for it ends in the timeout
#                 non-ascii-names     the input is 表.txt, the output 出力 表.txt
#                 same-path-non-ascii the input and the output are 表.txt
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(input_path "${WORK_DIR}/input.txt")
set(output_path "${WORK_DIR}/output.txt")
if(EXISTS "${CASE_DIR}/input")
  file(COPY_FILE "${CASE_DIR}/input" "${input_path}")
endif()
if(EXISTS "${CASE_DIR}/preexisting")
  file(COPY_FILE "${CASE_DIR}/preexisting" "${output_path}")
endif()

set(mode "")
if(EXISTS "${CASE_DIR}/mode")
  file(STRINGS "${CASE_DIR}/mode" mode LIMIT_COUNT 1)
endif()
set(arguments "${input_path}" "${output_path}")
set(working_dir "${WORK_DIR}")
if(mode STREQUAL "same-path")
  set(output_path "${input_path}")
  set(arguments "${input_path}" "${input_path}")
elseif(mode STREQUAL "same-path-dot-spelling")
  set(output_path "${input_path}")
  set(arguments "input.txt" "./input.txt")
elseif(mode STREQUAL "same-path-symlink")
  file(CREATE_LINK "input.txt" "${output_path}" RESULT link_result SYMBOLIC)
  if(NOT link_result EQUAL 0)
    message(STATUS "no symbolic links here (${link_result}); case skipped")
    return()
  endif()
  set(arguments "${input_path}" "${output_path}")
  set(output_path "${input_path}")
elseif(mode STREQUAL "missing-folder")
  set(output_path "${WORK_DIR}/no-such-folder/output.txt")
  set(arguments "${input_path}" "${output_path}")
elseif(mode STREQUAL "input-folder")
  file(MAKE_DIRECTORY "${WORK_DIR}/folder")
  set(arguments "${WORK_DIR}/folder" "${output_path}")
elseif(mode STREQUAL "full-device")
  if(NOT EXISTS "/dev/full")
    message(STATUS "no /dev/full here; case skipped")
    return()
  endif()
  set(arguments "${input_path}" "/dev/full")
elseif(mode STREQUAL "one-argument")
  set(arguments "${input_path}")
elseif(mode STREQUAL "three-arguments")
  set(arguments "${input_path}" "${output_path}" "surplus")
elseif(mode STREQUAL "non-ascii-names" OR mode STREQUAL "same-path-non-ascii")
  set(input_path "${WORK_DIR}/表.txt")
  if(EXISTS "${WORK_DIR}/input.txt")
    file(RENAME "${WORK_DIR}/input.txt" "${input_path}")
  endif()
  if(mode STREQUAL "same-path-non-ascii")
    set(output_path "${input_path}")
  else()
    set(output_path "${WORK_DIR}/出力 表.txt")
  endif()
  set(arguments "${input_path}" "${output_path}")
endif()

set(command ${EMULATOR} "${RELQUERY}" ${arguments})
set(timeout 120)
if(mode STREQUAL "idle-stdin")
  find_program(SH sh)
  if(NOT SH)
    message(STATUS "no sh here; case skipped")
    return()
  endif()
  # The writer holds the pipe open, silent, until the run has ended. (No
  # semicolons in the script: it is an element of a CMake list.)
  set(command "${SH}" -c [[
    fifo=$1
    shift
    mkfifo "$fifo" || exit 125
    sleep 600 > "$fifo" &
    writer=$!
    "$@" < "$fifo"
    status=$?
    kill "$writer"
    exit "$status"]] sh "${WORK_DIR}/idle-pipe" ${command})
  set(timeout 60)
endif()

# Otherwise standard input is an empty file, so that a pause never waits.
# Standard output and error go to files and are compared byte for byte:
# reading them as text would drop a carriage return before a line feed.
file(WRITE "${WORK_DIR}/empty-stdin" "")
execute_process(
  COMMAND ${command}
  INPUT_FILE "${WORK_DIR}/empty-stdin"
  OUTPUT_FILE "${WORK_DIR}/stdout"
  ERROR_FILE "${WORK_DIR}/stderr"
  WORKING_DIRECTORY "${working_dir}"
  RESULT_VARIABLE status
  TIMEOUT ${timeout})

set(failures "")
set(expected_status 0)
if(EXISTS "${CASE_DIR}/status")
  file(STRINGS "${CASE_DIR}/status" expected_status LIMIT_COUNT 1)
endif()
if(NOT status STREQUAL expected_status)
  string(APPEND failures "exit code ${status}, expected ${expected_status}\n")
endif()

# The first line of standard error, as bytes in hexadecimal, each preceded
# by a blank so that a search finds whole bytes only.
file(READ "${WORK_DIR}/stderr" stderr_bytes HEX)
string(REGEX REPLACE "(..)" " \\1" stderr_bytes "${stderr_bytes}")
string(FIND "${stderr_bytes}" " 0a" line_end)
string(SUBSTRING "${stderr_bytes}" 0 ${line_end} stderr_bytes)
set(expected_stderr "")
if(EXISTS "${CASE_DIR}/stderr")
  file(STRINGS "${CASE_DIR}/stderr" expected_stderr LIMIT_COUNT 1)
endif()
string(HEX "${expected_stderr}" expected_bytes)
string(REGEX REPLACE "(..)" " \\1" expected_bytes "${expected_bytes}")
if(NOT stderr_bytes STREQUAL expected_bytes)
  file(READ "${WORK_DIR}/stderr" stderr)
  string(APPEND failures "standard error '${stderr}' (bytes${stderr_bytes}), expected '${expected_stderr}'\n")
endif()

if(EXISTS "${CASE_DIR}/stdout")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK_DIR}/stdout" "${CASE_DIR}/stdout"
                  RESULT_VARIABLE differs)
  if(differs)
    file(READ "${WORK_DIR}/stdout" stdout HEX)
    file(READ "${CASE_DIR}/stdout" expected_stdout HEX)
    string(APPEND failures "standard output (bytes) ${stdout}, expected ${expected_stdout}\n")
  endif()
endif()

if(mode STREQUAL "full-device" OR mode STREQUAL "missing-folder")
  # Nothing to compare: the output could not be written anywhere.
elseif(EXISTS "${CASE_DIR}/expected")
  if(NOT EXISTS "${output_path}")
    string(APPEND failures "no output file was written\n")
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output_path}" "${CASE_DIR}/expected"
                    RESULT_VARIABLE differs)
    if(differs)
      file(READ "${output_path}" actual)
      string(APPEND failures "output file differs from expected; it holds:\n${actual}\n")
    endif()
  endif()
elseif(EXISTS "${CASE_DIR}/preexisting")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output_path}" "${CASE_DIR}/preexisting"
                  RESULT_VARIABLE differs)
  if(differs)
    string(APPEND failures "the output file was changed, though it should stay untouched\n")
  endif()
elseif(EXISTS "${output_path}" AND NOT mode MATCHES "^same-path")
  string(APPEND failures "an output file was created, though none should be\n")
endif()

if(mode MATCHES "^same-path")
  # A run over its own input leaves no temporary file behind, and a link
  # named as the output stays a link.
  file(GLOB left_behind LIST_DIRECTORIES true RELATIVE "${WORK_DIR}" "${WORK_DIR}/*" "${WORK_DIR}/.*")
  get_filename_component(input_name "${input_path}" NAME)
  list(REMOVE_ITEM left_behind "${input_name}" "output.txt" "empty-stdin" "stdout" "stderr")
  if(left_behind)
    string(APPEND failures "files left behind: ${left_behind}\n")
  endif()
  if(mode STREQUAL "same-path-symlink" AND NOT IS_SYMLINK "${WORK_DIR}/output.txt")
    string(APPEND failures "the link named as the output is no longer a link\n")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "case ${CASE_DIR}:\n${failures}")
endif()
