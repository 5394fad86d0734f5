# Checks that a MinGW build of relquery starts with no DLL beside it: the
# executable imports DLLs of Windows itself only (no C++ runtime, no libgcc,
# no threads library), and a copy alone in an empty folder, run from there,
# turns an example into its expected output. EMULATOR, when not empty, is the
# command that runs it (Wine on Linux).
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${OBJDUMP}" -p "${RELQUERY}"
                RESULT_VARIABLE status OUTPUT_VARIABLE dump ERROR_VARIABLE dump_errors)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${RELQUERY} failed (${status}):\n${dump_errors}")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "no imported DLL found in the dump of ${RELQUERY}:\n${dump}")
endif()
set(foreign "")
foreach(import IN LISTS imports)
  string(REPLACE "DLL Name: " "" dll "${import}")
  string(TOLOWER "${dll}" dll_name)
  if(NOT dll_name MATCHES "^(kernel32|msvcrt|ucrtbase|shell32|user32|advapi32|api-ms-win-[a-z0-9-]+)\\.dll$")
    list(APPEND foreign "${dll}")
  endif()
endforeach()
if(foreign)
  message(FATAL_ERROR "${RELQUERY} needs DLLs that Windows does not have: ${foreign}")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
set(alone "${WORK_DIR}/alone")
file(MAKE_DIRECTORY "${alone}")
file(COPY "${RELQUERY}" DESTINATION "${alone}")
get_filename_component(program_name "${RELQUERY}" NAME)
set(output "${WORK_DIR}/output.txt")
execute_process(COMMAND ${EMULATOR} "${alone}/${program_name}" "${INPUT}" "${output}"
                WORKING_DIRECTORY "${alone}"
                RESULT_VARIABLE status OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr
                TIMEOUT 120)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the copy alone in ${alone} did not run: exit code ${status}\n${stdout}${stderr}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${output}" "${EXPECTED}" RESULT_VARIABLE differs)
if(differs)
  file(READ "${output}" actual)
  message(FATAL_ERROR "output differs from ${EXPECTED}:\n${actual}")
endif()
