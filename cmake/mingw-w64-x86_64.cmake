# Cross build for 64-bit Windows with the MinGW-w64 compilers of a Linux
# system (the variant with POSIX threads, which the C++ standard library's
# threads need). On Debian: apt-get install g++-mingw-w64-x86-64-posix
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(RELQUERY_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${RELQUERY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${RELQUERY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${RELQUERY_MINGW_TRIPLE}-windres)

# Headers and libraries come from the target's tree only; programs run
# during the build come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${RELQUERY_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
