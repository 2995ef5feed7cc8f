# Qt 5 (Core, Gui, Widgets, Xml) for both targets: natively Debian's qtbase5-dev; for win32 the
# build that scripts/setup.sh makes from Debian's source, in a folder named after the version and
# a hash of cmake/qt5-win32.conf (DK_QT5_WIN32_PREFIX names another one). DK_QT tells whether
# the tree has Qt.

# Fuzz trees (also -m32, for which no Qt is installed) build only the parsers' fuzz targets:
# Qt is not looked for there, and DK_QT is OFF.
if(DK_FUZZERS)
  set(DK_QT OFF)
else()
  set(DK_QT ON)
  if(DK_WIN32)
    if(NOT DK_QT5_WIN32_PREFIX)
      set(_dk_qt_conf "${CMAKE_CURRENT_LIST_DIR}/qt5-win32.conf")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_dk_qt_conf}")
      file(STRINGS "${_dk_qt_conf}" _dk_qt_version REGEX "^version=")
      string(REPLACE "version=" "" _dk_qt_version "${_dk_qt_version}")
      file(SHA256 "${_dk_qt_conf}" _dk_qt_hash)
      string(SUBSTRING "${_dk_qt_hash}" 0 12 _dk_qt_hash)
      set(DK_QT5_WIN32_PREFIX "/opt/dk-qt5-${_dk_qt_version}-i686-${_dk_qt_hash}")
    endif()
    if(NOT EXISTS "${DK_QT5_WIN32_PREFIX}/.dk-complete")
      message(FATAL_ERROR "No finished Qt build for win32 in ${DK_QT5_WIN32_PREFIX}: run scripts/setup.sh")
    endif()
    list(APPEND CMAKE_FIND_ROOT_PATH "${DK_QT5_WIN32_PREFIX}")
  endif()

  find_package(Qt5 5.15 REQUIRED COMPONENTS Core Gui Widgets Xml)
  set(DK_QT_LSAN_SUPPRESSIONS "${CMAKE_CURRENT_LIST_DIR}/qt5-lsan.supp")

  if(DK_WIN32)
    # What a Qt deliverable needs beside it to run, stripped once per build tree: the Qt libraries,
    # the platform and style plugins, and the MinGW C++ runtime that Qt links as DLLs.
    set(_dk_qt_src_root)
    foreach(lib Core Gui Widgets Xml)
      list(APPEND _dk_qt_src_root "${DK_QT5_WIN32_PREFIX}/bin/Qt5${lib}.dll")
    endforeach()
    foreach(lib libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${lib}
        OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
      get_filename_component(path "${path}" REALPATH)
      if(NOT EXISTS "${path}")
        message(FATAL_ERROR "The MinGW runtime library ${lib} is missing")
      endif()
      list(APPEND _dk_qt_src_root "${path}")
    endforeach()
    file(GLOB _dk_qt_src_platforms "${DK_QT5_WIN32_PREFIX}/plugins/platforms/*.dll")
    file(GLOB _dk_qt_src_styles "${DK_QT5_WIN32_PREFIX}/plugins/styles/*.dll")

    find_program(DK_STRIP NAMES ${DK_MINGW_PREFIX}-strip REQUIRED)
    set(DK_QT_RUNTIME_DIR "${CMAKE_BINARY_DIR}/qt-runtime")
    set(DK_QT_RUNTIME_FILES)
    foreach(group root platforms styles)
      set(sub "${group}/")
      if(group STREQUAL "root")
        set(sub "")
      endif()
      foreach(src IN LISTS _dk_qt_src_${group})
        get_filename_component(name "${src}" NAME)
        set(out "${DK_QT_RUNTIME_DIR}/${sub}${name}")
        add_custom_command(OUTPUT "${out}"
          COMMAND ${CMAKE_COMMAND} -E make_directory "${DK_QT_RUNTIME_DIR}/${sub}"
          COMMAND ${DK_STRIP} --strip-unneeded -o "${out}" "${src}"
          DEPENDS "${src}" VERBATIM)
        list(APPEND DK_QT_RUNTIME_FILES "${sub}${name}")
      endforeach()
    endforeach()
    list(TRANSFORM DK_QT_RUNTIME_FILES PREPEND "${DK_QT_RUNTIME_DIR}/" OUTPUT_VARIABLE _dk_qt_outputs)
    add_custom_target(dk_qt_runtime DEPENDS ${_dk_qt_outputs})
  endif()
endif()

# dk_qt_link(<target>): links Qt's Core, Gui, Widgets and Xml with moc run on the sources. On win32
# the target links the C++ runtime as DLLs, the ones Qt itself uses, so that one runtime serves
# the process.
function(dk_qt_link target)
  if(NOT DK_QT)
    return()
  endif()
  target_link_libraries(${target} PRIVATE Qt5::Core Qt5::Gui Qt5::Widgets Qt5::Xml)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(DK_WIN32)
    get_target_property(opts ${target} LINK_OPTIONS)
    if(opts)
      list(REMOVE_ITEM opts -static -static-libgcc -static-libstdc++)
      set_target_properties(${target} PROPERTIES LINK_OPTIONS "${opts}")
    endif()
  endif()
endfunction()

# dk_qt_deploy(<target>): places beside a win32 target's file what it needs to run, as above.
# Natively Debian's Qt is installed system-wide and nothing is placed.
function(dk_qt_deploy target)
  if(NOT DK_WIN32 OR NOT DK_QT)
    return()
  endif()
  add_dependencies(${target} dk_qt_runtime)
  set(commands)
  foreach(sub platforms styles)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E make_directory "$<TARGET_FILE_DIR:${target}>/${sub}")
  endforeach()
  foreach(file IN LISTS DK_QT_RUNTIME_FILES)
    get_filename_component(sub "${file}" DIRECTORY)
    list(APPEND commands COMMAND ${CMAKE_COMMAND} -E copy_if_different
      "${DK_QT_RUNTIME_DIR}/${file}" "$<TARGET_FILE_DIR:${target}>/${sub}")
  endforeach()
  add_custom_command(TARGET ${target} POST_BUILD ${commands} VERBATIM)
endfunction()

# dk_qt_test(<test>...): Qt tests run on the offscreen platform (under Wine, cmake/wine-run.sh
# hands the setting on); natively the leak check skips what Qt's own plugin leaves behind.
function(dk_qt_test)
  set(env QT_QPA_PLATFORM=offscreen)
  if(NOT DK_WIN32)
    list(APPEND env "LSAN_OPTIONS=suppressions=${DK_QT_LSAN_SUPPRESSIONS}")
  endif()
  set_tests_properties(${ARGN} PROPERTIES ENVIRONMENT "${env}")
endfunction()
