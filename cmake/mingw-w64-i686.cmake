# 32-bit Windows console build with Debian's mingw-w64 i686 compiler.
# RECECHO_MINGW_THREADS picks the compiler's thread model: posix for the
# tests (GoogleTest needs std::mutex), win32 for the shipped rececho.exe,
# which then links no thread library.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(RECECHO_MINGW_THREADS posix CACHE STRING
  "Thread model of the mingw-w64 compiler: posix or win32")
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-${RECECHO_MINGW_THREADS})
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-${RECECHO_MINGW_THREADS})
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# wine runs the tests, and only they need it: the exe and the zip build
# without it (RECECHO_WINE=OFF leaves it out where it is installed). The
# tests run in a wine prefix kept inside the build tree, through a script
# that keeps one wine server for the run.
find_program(RECECHO_WINE NAMES wine wine-stable)
find_program(RECECHO_WINESERVER NAMES wineserver wineserver-stable)
if(RECECHO_WINE AND RECECHO_WINESERVER)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml= /bin/sh
      ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${RECECHO_WINE}
      ${RECECHO_WINESERVER})
endif()
