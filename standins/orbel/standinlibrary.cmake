# dk_standin_library(<target> SOURCES <files...> LIBS <libs...>): a stand-in for an outside
# library, built under the real file name: on win32 with the <target>.def export file beside
# the sources and a test of its export table against tests/expected_exports.txt, elsewhere
# with <target>.map as its version script. It shares the C++ runtime with its users and lies
# beside them, where the system finds it by name.
function(dk_standin_library target)
  cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} SHARED ${S_SOURCES})
  target_link_libraries(${target} PRIVATE ${S_LIBS})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
  dk_orbel_runtime(${target})
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${DK_ORBEL_RUNTIME_DIR})
  if(DK_WIN32)
    target_sources(${target} PRIVATE ${target}.def)
    set_target_properties(${target} PROPERTIES PREFIX "")
    add_test(NAME ${target}_exports
      COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${DK_OBJDUMP} -DLIBRARY=$<TARGET_FILE:${target}>
              -DEXPECTED=${CMAKE_CURRENT_SOURCE_DIR}/tests/expected_exports.txt
              -P ${PROJECT_SOURCE_DIR}/cmake/check_exports.cmake)
  else()
    set(map ${CMAKE_CURRENT_SOURCE_DIR}/${target}.map)
    target_link_options(${target} PRIVATE -Wl,--version-script=${map})
    set_target_properties(${target} PROPERTIES LINK_DEPENDS ${map})
  endif()
endfunction()
