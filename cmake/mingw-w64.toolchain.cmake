# Cross build for 64-bit Windows with mingw-w64; programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_mingw x86_64-w64-mingw32)
# The -posix compilers: the default win32 thread model has no std::mutex or std::thread.
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_mingw})
# The Windows builds of Qt and the other libraries (scripts/setup-windows), when given.
if(NOT KESTO_WIN_DEPS AND DEFINED ENV{KESTO_WIN_DEPS})
  set(KESTO_WIN_DEPS "$ENV{KESTO_WIN_DEPS}")
endif()
if(KESTO_WIN_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${KESTO_WIN_DEPS}")
  list(APPEND CMAKE_PREFIX_PATH "${KESTO_WIN_DEPS}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# wine64 directly: the wine wrapper complains about a missing wine32 on every call.
find_program(KESTO_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KESTO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${KESTO_WINE}")
endif()
