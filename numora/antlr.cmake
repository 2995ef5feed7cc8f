# The ANTLR 2.7.7 C++ runtime as the target `antlr_runtime`: natively Debian's position-
# independent archive; for win32, and for 32-bit native trees (the -m32 fuzzing build), which
# the 64-bit archive cannot serve, the same version's source, fetched into the build tree with
# apt-get source and compiled for the target.

if(NOT DK_WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  find_path(DK_ANTLR_INCLUDE antlr/CharScanner.hpp REQUIRED)
  find_library(DK_ANTLR_PIC NAMES libantlr-pic.a antlr-pic REQUIRED)
  add_library(antlr_runtime STATIC IMPORTED GLOBAL)
  set_target_properties(antlr_runtime PROPERTIES
    IMPORTED_LOCATION "${DK_ANTLR_PIC}"
    INTERFACE_INCLUDE_DIRECTORIES "${DK_ANTLR_INCLUDE}")
  return()
endif()

set(fetch_dir "${CMAKE_BINARY_DIR}/antlr-source")
set(DK_ANTLR_ROOT "${fetch_dir}/antlr-2.7.7")
if(NOT EXISTS "${DK_ANTLR_ROOT}/lib/cpp/src/CharScanner.cpp")
  file(MAKE_DIRECTORY "${fetch_dir}")
  file(GLOB tarball "${fetch_dir}/antlr_2.7.7*.orig.tar.*")
  if(NOT tarball)
    execute_process(COMMAND apt-get source --tar-only --download-only antlr
                    WORKING_DIRECTORY "${fetch_dir}"
                    RESULT_VARIABLE fetch_result OUTPUT_QUIET ERROR_VARIABLE fetch_error)
    file(GLOB tarball "${fetch_dir}/antlr_2.7.7*.orig.tar.*")
    if(NOT tarball)
      message(FATAL_ERROR "Fetching the ANTLR 2.7.7 source failed (${fetch_result}): "
                          "${fetch_error}\nThe apt sources need a deb-src entry; "
                          "scripts/setup.sh adds one.")
    endif()
  endif()
  list(GET tarball 0 tarball)
  file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${fetch_dir}" PATTERNS "*/lib/cpp/*")
endif()

file(GLOB antlr_sources "${DK_ANTLR_ROOT}/lib/cpp/src/*.cpp")
# dll.cpp only serves a DLL build of the runtime itself.
list(FILTER antlr_sources EXCLUDE REGEX "/dll\\.cpp$")
add_library(antlr_runtime STATIC ${antlr_sources})
target_include_directories(antlr_runtime SYSTEM PUBLIC "${DK_ANTLR_ROOT}/lib/cpp")
# The 2007 sources predate today's headers: they, and the runtime's headers in every file that
# includes them, rely on <cstring> and <cstdio> arriving through other headers; the runtime's
# own files also on the language of their day.
target_compile_options(antlr_runtime PUBLIC "SHELL:-include cstring" "SHELL:-include cstdio")
target_compile_options(antlr_runtime PRIVATE -std=gnu++20 -w)
