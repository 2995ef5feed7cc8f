# The engines in the versions the built-application shells meet: each with its version mark
# and, on win32, a version block whose ProductVersion the shells' messages name.

if(DK_WIN32)
  enable_language(RC)
endif()

# dkrt_engine_version(<target> <version text> <product version> <string block>)
function(dkrt_engine_version target version product block)
  target_compile_definitions(${target} PRIVATE DKRT_VERSION_TEXT="${version}")
  if(DK_WIN32)
    string(REPLACE "." "," DKRT_FILE_VERSION "${version},0,0")
    set(DKRT_PRODUCT_VERSION ${product})
    set(DKRT_STRING_BLOCK ${block})
    if(block STREQUAL "040904e4")
      set(DKRT_CODE_PAGE 1252)
    else()
      set(DKRT_CODE_PAGE 1200)
    endif()
    configure_file(engine.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  endif()
endfunction()

# The default engine names itself by a ProductVersion longer than a message shows.
dkrt_engine_version(dkrt 8.6 "8.6.0f21 stand-in engine build" 040904b0)

if(DK_WIN32)
  # The version a built library asks for, under its Windows-1252 string block.
  dkrt_engine(dkrt85 dkrt ${CMAKE_CURRENT_BINARY_DIR}/v85 ${dkrt_exports})
  dkrt_engine_version(dkrt85 8.5 "8.5.1" 040904e4)
  # An engine without the entry points of a built application.
  set(noentry_exports ${dkrt_exports})
  list(REMOVE_ITEM noentry_exports DLLWinMain DKRTTable)
  dkrt_engine(dkrt_noentry dkrt ${CMAKE_CURRENT_BINARY_DIR}/noentry ${noentry_exports})
  dkrt_engine_version(dkrt_noentry 8.6 "8.6.0" 040904b0)
endif()
