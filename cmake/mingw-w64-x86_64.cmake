# Cross-builds the Windows program with mingw-w64 (posix thread model, for std::thread and
# the C++20 library parts that need it). Tests run under Wine through the emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZELKORA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZELKORA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZELKORA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${ZELKORA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZELKORA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian 12 puts no wine64 on PATH; /usr/bin/wine runs the 64-bit loader.
find_program(ZELKORA_WINE NAMES wine wine64 PATHS /usr/bin /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZELKORA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZELKORA_WINE})
endif()
