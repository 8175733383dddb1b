# The browser build's configuration (SUSHI_WEB, from cmake/WasiToolchain.cmake): what the
# project's CMakeLists takes from the host in a desktop build comes from here instead.
# - nlohmann-json: Debian's header-only package, through a folder that holds only it (the
#   host's /usr/include itself must not shadow the wasm C library's headers).
# - GoogleTest: built for wasm from Debian's sources in /usr/src/googletest.
# - Threads: the runtime's single-thread pthread, linked by the toolchain.
# - SDL, SDL_ttf and SDL_mixer: left out, with the window front-end; text is drawn with
#   stb_truetype (Debian's libstb-dev, header-only) from the shipped fonts.
# - libpng: none for wasm; PNGs are written with stb_image_write (platform/draw/PngWriter.cpp).
# - Benchmarks off unless asked for (Google Benchmark is not built for wasm).
enable_language(C)

# Two features every browser with wasm SIMD has too: float-to-int conversions as single
# saturating instructions (instead of a range check around each, which the art painter does
# per pixel), and memcpy, memmove and memset as memory.copy and memory.fill (instead of calls
# into the C library's byte loops). Nothing computed changes: the conversions the code does
# are all of values in range.
add_compile_options(-mnontrapping-fptoint -mbulk-memory)

set(SUSHI_BUILD_BENCH OFF CACHE BOOL "Build the benchmarks" FORCE)

set(_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${_host_headers})
if(NOT EXISTS /usr/include/nlohmann/json.hpp)
  message(FATAL_ERROR "nlohmann-json3-dev is missing: run scripts/install-deps.sh")
endif()
file(CREATE_LINK /usr/include/nlohmann ${_host_headers}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_host_headers})

add_library(Threads::Threads INTERFACE IMPORTED)

# The C library's missing calls (statvfs, chmod, realpath, mkdtemp, kill, getifaddrs...).
file(GLOB SUSHI_WASI_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/wasi/*.c)
add_library(sushi_wasi STATIC ${SUSHI_WASI_SOURCES})

set(SUSHI_TEXT_STB ON CACHE BOOL "Draw text with stb_truetype instead of SDL2_ttf" FORCE)
# Only stb's own folder: it holds no C library header to shadow the wasm one's.
if(NOT EXISTS /usr/include/stb/stb_truetype.h)
  message(FATAL_ERROR "libstb-dev is missing: run scripts/install-deps.sh")
endif()
set(STB_INCLUDE_DIR /usr/include/stb)

if(SUSHI_BUILD_TESTS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(lib gtest gtest_main gmock gmock_main)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
  set(GTest_FOUND TRUE)
endif()
