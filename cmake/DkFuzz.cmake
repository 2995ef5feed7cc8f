# libFuzzer targets for the outside-input parsers. Active when DK_FUZZERS=ON, which needs clang:
# every object of the tree is then built with coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, so the code a fuzzer links is instrumented as well as the fuzzer.
# scripts/fuzz-smoke.sh configures two such trees, 64-bit and -m32, and runs every target briefly.

if(DK_FUZZERS)
  if(DK_WIN32 OR NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DK_FUZZERS=ON needs a native clang build (CMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer -gline-tables-only)
  add_link_options(-fsanitize=address,undefined)
  # One line per target, "<name> <binary> <seed corpus>", read by scripts/fuzz-smoke.sh.
  set(DK_FUZZ_MANIFEST ${CMAKE_BINARY_DIR}/fuzzers.txt)
  file(WRITE ${DK_FUZZ_MANIFEST} "")
  add_custom_target(dk_fuzzers)
endif()

# dk_add_fuzzer(<name> SOURCES <files...> LIBS <libs...> CORPUS <dir>): one libFuzzer program
# (its sources define LLVMFuzzerTestOneInput) with its seed corpus; nothing without DK_FUZZERS.
function(dk_add_fuzzer name)
  if(NOT DK_FUZZERS)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "dk_add_fuzzer(${name}) needs SOURCES and CORPUS")
  endif()
  get_filename_component(corpus "${F_CORPUS}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT IS_DIRECTORY "${corpus}")
    message(FATAL_ERROR "dk_add_fuzzer(${name}): no corpus folder ${corpus}")
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(dk_fuzzers ${name})
  file(APPEND ${DK_FUZZ_MANIFEST} "${name} ${CMAKE_BINARY_DIR}/fuzz/${name} ${corpus}\n")
endfunction()
