# Flags shared by every target of the project.
add_library(bridge_flags INTERFACE)
target_compile_options(bridge_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter
  # Rounding results must not depend on the compiler fusing multiply-adds.
  -ffp-contract=off)
target_compile_definitions(bridge_flags INTERFACE
  BOOST_ASIO_NO_DEPRECATED
  BOOST_BEAST_USE_STD_STRING_VIEW)

if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Asio allocates coroutine frames from a per-thread cache that falls back
  # on the global operator new, and frees them through the frame's own
  # operator delete into that cache; once both are inlined, g++ 12 takes the
  # correct pairing for a mismatch.
  target_compile_options(bridge_flags INTERFACE -Wno-mismatched-new-delete)
endif()

if(BRIDGE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Shared project libraries keep the sanitised test build small: the networking
# templates are instantiated once instead of in every test executable.
if(BRIDGE_SHARED_LIBS)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(bridge_library_kind SHARED)
else()
  set(bridge_library_kind STATIC)
endif()

# Helper for the project's libraries: one call states the folder's target and its links.
function(bridge_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} ${bridge_library_kind} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC bridge_flags ${ARG_LINKS})
endfunction()

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Boost 1.74 detects C++20 coroutines under g++ only; clang 14 has them with
  # libstdc++'s <coroutine> as well.
  target_compile_definitions(bridge_flags INTERFACE
    BOOST_ASIO_HAS_CO_AWAIT=1 BOOST_ASIO_HAS_STD_COROUTINE=1)
endif()

if(BRIDGE_FUZZ)
  # Coverage feedback and the sanitizers reach every library, not only the
  # fuzz entry points. clang 14 cannot emit UBSan's function-type checks in
  # coroutines.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
