# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix
# threads variant, so std::thread and std::mutex work).
# VANTORIX_WINDOWS_PREFIX names the folder with the libraries built for
# Windows (scripts/windows.sh makes it); it is searched for packages and
# their pkg-config files, and nothing of the build machine's is.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${triple})
if(DEFINED ENV{VANTORIX_WINDOWS_PREFIX})
  set(VANTORIX_WINDOWS_PREFIX "$ENV{VANTORIX_WINDOWS_PREFIX}" CACHE PATH "")
endif()
if(VANTORIX_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH "${VANTORIX_WINDOWS_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${VANTORIX_WINDOWS_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR} "${VANTORIX_WINDOWS_PREFIX}/lib/pkgconfig")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs and tests built here run under wine on the build machine.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
