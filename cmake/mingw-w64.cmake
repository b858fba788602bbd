# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix thread model), tests run under Wine.
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DTINKERLY_WINDOWS_SYSROOT=<dir>
# <dir> is what scripts/build-windows-sysroot prints: the cross-built libraries, found there and only there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TINKERLY_MINGW_HOST x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TINKERLY_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TINKERLY_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${TINKERLY_MINGW_HOST}-windres)

set(TINKERLY_WINDOWS_SYSROOT "$ENV{TINKERLY_WINDOWS_SYSROOT}" CACHE PATH "The cross-built libraries")
if(NOT TINKERLY_WINDOWS_SYSROOT)
  message(FATAL_ERROR "Set TINKERLY_WINDOWS_SYSROOT to the folder scripts/build-windows-sysroot prints")
endif()
# Try-compile projects see only the cache, so hand them the sysroot.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TINKERLY_WINDOWS_SYSROOT)

set(CMAKE_FIND_ROOT_PATH ${TINKERLY_WINDOWS_SYSROOT} /usr/${TINKERLY_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Asio, nlohmann-json and the libraries' headers, searched after the compiler's own.
set(CMAKE_C_STANDARD_INCLUDE_DIRECTORIES ${TINKERLY_WINDOWS_SYSROOT}/include)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${TINKERLY_WINDOWS_SYSROOT}/include)
set(ENV{PKG_CONFIG_LIBDIR} ${TINKERLY_WINDOWS_SYSROOT}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# Windows 10 APIs; every static library the program links, so a test is one file Wine can run.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE PCRE2_STATIC U_STATIC_IMPLEMENTATION
  SODIUM_STATIC)
add_link_options(-static)
# GCC lets a caller keep values in call-clobbered registers across a call when it compiled the callee too and
# saw that they survive (-fipa-ra). A template instantiated in several objects keeps one copy at link time, and
# for Windows GCC takes the copy it compiled for the one the linker keeps: built with other flags (the engine's
# -O3 beside our -O2), the kept copy overwrites those registers. So the caller never relies on a callee's
# register use.
add_compile_options(-fno-ipa-ra)

find_program(TINKERLY_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TINKERLY_WINE64 NAMES wine64)
if(TINKERLY_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TINKERLY_WINE64})
endif()
