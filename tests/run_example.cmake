# Runs relquery on a shipped example and compares the output with the
# expected file beside it. With VALGRIND set, runs it under valgrind and
# fails on any memory error or leak; with EMULATOR set, runs it through that
# command (Wine for a Windows build made on Linux).
cmake_minimum_required(VERSION 3.25)
file(MAKE_DIRECTORY "${WORK_DIR}")
set(output "${WORK_DIR}/output.txt")
file(REMOVE "${output}")
set(command ${EMULATOR} "${RELQUERY}" "${INPUT}" "${output}")
if(VALGRIND)
  set(command "${VALGRIND}" --quiet --error-exitcode=99 --leak-check=full
      --errors-for-leak-kinds=definite,indirect,possible --show-leak-kinds=definite,indirect,possible
      ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE status ERROR_VARIABLE stderr)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "exit code ${status}\n${stderr}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${EXPECTED}" RESULT_VARIABLE differs)
if(differs)
  file(READ "${output}" actual)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}")
endif()
