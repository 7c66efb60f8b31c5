# Cross-building for 64-bit Windows on Debian with MinGW-w64, its posix thread model (which
# std::mutex and std::thread need). The programs built run here under Wine: the picture
# generator at build time, the tests under ctest. KORVANE_WINDOWS_LIBS is the folder that
# scripts/windows-libs filled with zlib, libpng, SDL2 and GoogleTest built the same way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${KORVANE_WINDOWS_LIBS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine in a prefix of the build's own, without its debugging chatter and without the .NET and
# browser installers it would offer; wine64 itself, so that no 32-bit Wine is asked for.
find_program(KORVANE_WINE NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(KORVANE_WINE NAMES wine64 wine)
if(KORVANE_WINE)
  # env, not cmake -E env: the process started is the program's, and a signal to it reaches
  # the program.
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/wine
    WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= ${KORVANE_WINE})
endif()
