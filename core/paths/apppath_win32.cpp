// The executable's file name through GetModuleFileNameA.
#include <windows.h>

#include "paths/apppath.h"

uint32 ExecutableFileName(char* buffer, uint32 size) {
  const DWORD length = GetModuleFileNameA(nullptr, buffer, size);
  return length < size ? length : 0;
}
