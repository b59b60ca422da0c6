# Third-party libraries of the Windows cross build. Debian ships no Windows
# build of OpenSSL, ICU or SQLite: WinHTTP, Windows' Unicode functions and the
# SQLite amalgamation take their place. Boost.Asio, nlohmann/json and fmt are
# used header-only through a folder that exposes their headers alone: the
# rest of /usr/include (glibc's headers) would shadow MinGW's.
find_package(Threads REQUIRED)

set(BRIDGE_WINDOWS_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/windows-deps" CACHE PATH
    "Where scripts/setup-deps --windows put the pinned SQLite amalgamation")
set(bridge_headers "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${bridge_headers}")
foreach(dir boost nlohmann fmt)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} manquant: lancez scripts/setup-deps")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${bridge_headers}/${dir}" SYMBOLIC)
endforeach()

add_library(bridge_host_headers INTERFACE)
target_include_directories(bridge_host_headers SYSTEM INTERFACE "${bridge_headers}")

add_library(Boost::boost ALIAS bridge_host_headers)
# Asio on Windows: Winsock, and Windows 10 as the oldest system served.
target_link_libraries(bridge_host_headers INTERFACE ws2_32 mswsock)
# localtime_r and friends: MinGW declares them on request.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 NOMINMAX WIN32_LEAN_AND_MEAN
                        _POSIX_THREAD_SAFE_FUNCTIONS UNICODE _UNICODE)
# Boost 1.74's awaitable.hpp uses std::exchange without including <utility>,
# which GCC 12's MinGW headers do not bring in on the way.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include utility>")
add_library(nlohmann_json::nlohmann_json ALIAS bridge_host_headers)

add_library(bridge_fmt_header_only INTERFACE)
target_link_libraries(bridge_fmt_header_only INTERFACE bridge_host_headers)
target_compile_definitions(bridge_fmt_header_only INTERFACE FMT_HEADER_ONLY)
add_library(fmt::fmt ALIAS bridge_fmt_header_only)

# The system ODBC manager.
add_library(bridge_odbc32 INTERFACE)
target_link_libraries(bridge_odbc32 INTERFACE odbc32)
add_library(ODBC::ODBC ALIAS bridge_odbc32)

set(bridge_sqlite_dir "${BRIDGE_WINDOWS_DEPS_DIR}/sqlite")
if(NOT EXISTS "${bridge_sqlite_dir}/sqlite3.c")
  message(FATAL_ERROR "${bridge_sqlite_dir}/sqlite3.c manquant: lancez scripts/setup-deps --windows")
endif()
add_library(bridge_sqlite3 STATIC "${bridge_sqlite_dir}/sqlite3.c")
target_include_directories(bridge_sqlite3 SYSTEM PUBLIC "${bridge_sqlite_dir}")
target_compile_definitions(bridge_sqlite3 PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                                                  SQLITE_DQS=0)
target_compile_options(bridge_sqlite3 PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS bridge_sqlite3)

if(BRIDGE_BUILD_TESTS)
  # GoogleTest from Debian's source package, built with the cross compiler
  # (it defines GTest::gtest and GTest::gmock_main itself).
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL)
  include(GoogleTest)
endif()
