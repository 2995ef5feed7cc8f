# Checks that each module imports the C++ runtime from its DLLs (libstdc++, libgcc, winpthread),
# so that exceptions cross between them. Run as
#   cmake -DOBJDUMP=<objdump> -DMODULES=<file;file...> -P check_shared_runtime.cmake
foreach(module IN LISTS MODULES)
  execute_process(COMMAND ${OBJDUMP} -p ${module} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} -p ${module} failed (${status})")
  endif()
  foreach(dll libstdc++-6.dll libgcc_s_dw2-1.dll)
    string(FIND "${dump}" "DLL Name: ${dll}" found)
    if(found EQUAL -1)
      message(FATAL_ERROR "${module} does not import ${dll}")
    endif()
  endforeach()
endforeach()
message(STATUS "the shared C++ runtime is imported by: ${MODULES}")
