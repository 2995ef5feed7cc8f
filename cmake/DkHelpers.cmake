# Target-wide flags and the helpers every subsystem's CMakeLists uses.

if(WIN32)
  set(DK_WIN32 ON)
  set(DK_PLATFORM_SUFFIX win32)
  # The product is 32-bit x86 with SSE2 arithmetic; each deliverable is one self-contained file.
  add_compile_options(-msse2 -mfpmath=sse)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
  add_link_options(-static -static-libgcc -static-libstdc++)
else()
  set(DK_WIN32 OFF)
  set(DK_PLATFORM_SUFFIX posix)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
# Stack traces of the diagnostics walk the chain of frame pointers.
add_compile_options(-fno-omit-frame-pointer)

if(DK_SANITIZE AND NOT DK_WIN32)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(DK_TSAN AND NOT DK_WIN32)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()

# dk_sources(<out-var> <dir>...): the .cpp files of each folder, with the platform files
# (*_win32.cpp / *_posix.cpp) of the other platform left out. Tests live in tests/ below.
function(dk_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB files CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
    foreach(f IN LISTS files)
      if(f MATCHES "_(win32|posix)\\.cpp$" AND NOT f MATCHES "_${DK_PLATFORM_SUFFIX}\\.cpp$")
        continue()
      endif()
      list(APPEND result "${f}")
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# dk_test_pch(<target>): GoogleTest's and GoogleMock's headers, precompiled once per test
# program; they are most of what each test file costs to compile. A program whose files compile
# in batches reads them once per batch, which costs less than precompiling them.
option(DK_TEST_PCH "Precompile the GoogleTest headers of each test program" ON)
function(dk_test_pch target)
  get_target_property(batched ${target} UNITY_BUILD)
  if(DK_TEST_PCH AND NOT DK_FUZZERS AND NOT batched)
    target_precompile_headers(${target} PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>"
      "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>")
  endif()
endfunction()

# dk_test_unity(<target>): a test program's files compiled a few at a time as one unit, so the
# headers and templates they share are compiled once per batch instead of once per file. Off by
# default, so that a test file added to a folder never meets another file's private names;
# scripts/test.sh turns it on.
option(DK_TEST_UNITY "Compile the files of each test program in batches" OFF)
set(DK_UNITY_BATCH 8)
# A batch includes its source files, so GCC takes each file's private types (those in an
# anonymous namespace) for a header's that every includer would share; the warning only holds
# for files compiled alone, where it stays on.
set(DK_UNITY_OPTIONS $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-subobject-linkage>)
function(dk_test_unity target)
  if(DK_TEST_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${DK_UNITY_BATCH})
    target_compile_options(${target} PRIVATE ${DK_UNITY_OPTIONS})
  endif()
endfunction()

# DK_UNITY: the same for every native target, libraries too (scripts/test.sh and the fuzz smoke
# run turn it on). Not for win32, whose system headers define macros that the next file of a
# batch would meet.
option(DK_UNITY "Compile the files of every native target in batches" OFF)
if(DK_UNITY AND NOT DK_WIN32)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${DK_UNITY_BATCH})
  add_compile_options(${DK_UNITY_OPTIONS})
endif()

# dk_test(<name> SOURCES <files...> LIBS <libs...>): one GoogleTest executable, registered
# with CTest once (not per test case); under win32 CTest runs it through Wine.
function(dk_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} dk_gtest_main)
  dk_test_unity(${name})
  dk_test_pch(${name})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES TIMEOUT 1200)
endfunction()

# dk_tsan_test(<name> SOURCES <files...> LIBS <libs...> [FILTER <gtest filter>]): a GoogleTest
# executable for thread-safety cases, built and run (label "tsan") only in the ThreadSanitizer
# tree; keep its cases few and quick.
function(dk_tsan_test name)
  if(NOT DK_TSAN OR DK_WIN32)
    return()
  endif()
  cmake_parse_arguments(T "" "FILTER" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} dk_gtest_main)
  # Its files come from several test programs and were never written to share one unit: each
  # compiles on its own, with the precompiled test headers.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  dk_test_pch(${name})
  set(filter)
  if(T_FILTER)
    set(filter "--gtest_filter=${T_FILTER}")
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no ${filter})
  set_tests_properties(${name} PROPERTIES TIMEOUT 900 LABELS tsan
                       ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
  set_property(GLOBAL APPEND PROPERTY DK_TSAN_TARGETS ${name})
endfunction()

# dk_test_sources(<out-var> <dir>...): test files in <dir>/tests, platform-filtered.
function(dk_test_sources out)
  set(dirs)
  foreach(dir IN LISTS ARGN)
    list(APPEND dirs "${dir}/tests")
  endforeach()
  dk_sources(result ${dirs})
  set(${out} ${result} PARENT_SCOPE)
endfunction()
