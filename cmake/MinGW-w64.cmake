# Toolchain for the Windows build with Debian's MinGW-w64 compilers (the
# posix thread model: g++-mingw-w64-i686-posix, g++-mingw-w64-x86-64-posix).
#
#   cmake -S . -B build-win32 -G Ninja --toolchain cmake/MinGW-w64.cmake \
#         -DVANTOBEL_WINDOWS_ARCH=i686 -DVANTOBEL_HOST_TOOLS=$PWD/build/tools
#
# VANTOBEL_WINDOWS_ARCH is i686 (32-bit, the default) or x86_64. The build-time
# tools (packers, compilers of song and paths) run on the build machine, so
# they come from a native build: VANTOBEL_HOST_TOOLS names its tools/ folder
# (see cmake/Windows.cmake). tools/windows.sh does all of this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

if(NOT VANTOBEL_WINDOWS_ARCH)
  set(VANTOBEL_WINDOWS_ARCH i686)
endif()
if(NOT VANTOBEL_WINDOWS_ARCH MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "VANTOBEL_WINDOWS_ARCH is i686 or x86_64, not ${VANTOBEL_WINDOWS_ARCH}")
endif()
set(CMAKE_SYSTEM_PROCESSOR ${VANTOBEL_WINDOWS_ARCH})
# try_compile projects read the toolchain again and need the choice too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOBEL_WINDOWS_ARCH)

set(_triple ${VANTOBEL_WINDOWS_ARCH}-w64-mingw32)
set(CMAKE_C_COMPILER ${_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_triple}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
