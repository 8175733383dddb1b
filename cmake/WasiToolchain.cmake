# Toolchain of the browser build: Debian's clang-19 for wasm32-wasi over the runtime that
# scripts/web-runtime.sh builds (wasi-libc, libc++ with wasm exceptions, our pthread).
#   cmake -S . -B build-web -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/WasiToolchain.cmake
# The sysroot is found in the runtime's cache (SUSHI_WEB_CACHE, XDG_CACHE_HOME, ~/.cache), or
# given with -DSUSHI_WASI_SYSROOT=DIR. Programs end in .wasm and run under Node's WASI through
# scripts/wasi-run.sh, which CTest and gtest discovery use as the cross-compiling emulator.
set(CMAKE_SYSTEM_NAME WASI)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(SUSHI_WEB ON CACHE BOOL "Build for the browser (wasm32-wasi)" FORCE)

if(NOT SUSHI_WASI_SYSROOT)
  if(DEFINED ENV{SUSHI_WEB_CACHE})
    set(_cache "$ENV{SUSHI_WEB_CACHE}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(_cache "$ENV{XDG_CACHE_HOME}/sushi-web")
  else()
    set(_cache "$ENV{HOME}/.cache/sushi-web")
  endif()
  set(SUSHI_WASI_SYSROOT "${_cache}/runtime/sysroot" CACHE PATH "The wasm32-wasi sysroot")
endif()
if(NOT EXISTS "${SUSHI_WASI_SYSROOT}/lib/wasm32-wasi/libc++.a")
  message(FATAL_ERROR "No wasm32-wasi runtime at ${SUSHI_WASI_SYSROOT}: run scripts/web-runtime.sh")
endif()

set(_llvm /usr/lib/llvm-19/bin)
set(CMAKE_C_COMPILER ${_llvm}/clang)
set(CMAKE_CXX_COMPILER ${_llvm}/clang++)
set(CMAKE_AR ${_llvm}/llvm-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_llvm}/llvm-ranlib CACHE FILEPATH "")
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT "${SUSHI_WASI_SYSROOT}")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# Exceptions are the engine's error model: wasm's own. The C library's emulations stand in for
# signals (raise only), getpid and process clocks; sushi_wasi.h declares the calls our C
# stand-ins add and platform/wasi/include has the headers the C library lacks.
get_filename_component(_wasi_include "${CMAKE_CURRENT_LIST_DIR}/../platform/wasi/include" ABSOLUTE)
set(_flags "-fwasm-exceptions -isystem ${_wasi_include} -include sushi_wasi.h -D_WASI_EMULATED_SIGNAL -D_WASI_EMULATED_GETPID -D_WASI_EMULATED_PROCESS_CLOCKS -D_WASI_EMULATED_MMAN")
set(CMAKE_C_FLAGS_INIT "${_flags}")
set(CMAKE_CXX_FLAGS_INIT "${_flags}")
# The stack first in memory, so that running out of it traps instead of overwriting data; as
# large as a desktop thread's.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fwasm-exceptions -Wl,--stack-first -Wl,-z,stack-size=8388608")
set(CMAKE_CXX_STANDARD_LIBRARIES "-lunwind -lpthread -lwasi-emulated-signal -lwasi-emulated-getpid -lwasi-emulated-process-clocks -lwasi-emulated-mman")

set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/../scripts/wasi-run.sh")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
