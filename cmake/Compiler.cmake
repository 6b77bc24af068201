# How everything is compiled and linked.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# Paths are hashed relative to the checkout, so that several checkouts share one cache. The cache keeps its check of
# headers changed while a file compiles: without it, a header rewritten mid-build (by a checkout or a rebase) is stored
# with the object made from its old text, and every later build of that text gets the old object.
set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
    CCACHE_SLOPPINESS=pch_defines,time_macros ccache)

add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -ffunction-sections -fdata-sections)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  # GCC 12 raises these falsely inside std::string and std::optional once they are inlined.
  add_compile_options(-Wno-restrict -Wno-maybe-uninitialized -Wno-stringop-overflow -Wno-array-bounds)
endif()
add_link_options(-fuse-ld=mold LINKER:--gc-sections,--as-needed)
# The C++ runtime is linked in, so that the browser maps and relocates only the parts of it that it calls. The
# sanitizers interpose on the shared one, so their builds keep it.
if(NOT TORVI_SANITIZE AND NOT TORVI_TSAN AND NOT TORVI_FUZZ)
  add_link_options(-static-libstdc++ -static-libgcc)
endif()

if(TORVI_SANITIZE)
  add_compile_definitions(TORVI_SANITIZE _GLIBCXX_ASSERTIONS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The undefined-behaviour checks give every test program hundreds of megabytes of data full of pointers; linked at
  # a fixed address, those pointers need no run-time relocations, which would take as much again.
  add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>")
endif()

# Memory comes from malloc as under the other sanitizers, so that the race detector sees every block.
if(TORVI_TSAN)
  add_compile_definitions(TORVI_SANITIZE)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# The engine is instrumented for coverage; only the programs of tests/fuzz link libFuzzer's own main.
if(TORVI_FUZZ)
  add_compile_definitions(TORVI_SANITIZE TORVI_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

include_directories(${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)

# Every folder reuses one precompiled header of the standard library, and every test one that adds GoogleTest.
set(standard_headers <algorithm> <array> <atomic> <bitset> <charconv> <chrono> <cmath> <cstdint> <cstring> <deque>
    <functional> <limits> <list> <map> <memory> <mutex> <optional> <set> <span> <string> <string_view> <tuple>
    <unordered_map> <unordered_set> <utility> <variant> <vector>)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/empty.cpp CONTENT "")
add_library(standard_headers OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
target_precompile_headers(standard_headers PRIVATE ${standard_headers})
add_library(test_headers OBJECT ${PROJECT_BINARY_DIR}/empty.cpp)
target_link_libraries(test_headers PRIVATE GTest::gmock)
target_precompile_headers(test_headers PRIVATE ${standard_headers} <gtest/gtest.h> <gmock/gmock.h>)
