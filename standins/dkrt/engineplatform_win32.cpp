// The main program's table and instance through the Windows loader.
#include <windows.h>

#include "engineplatform.h"

namespace dkrt {

const std::uintptr_t* MainProgramTable() {
  return reinterpret_cast<const std::uintptr_t*>(GetProcAddress(GetModuleHandleA(nullptr), "DKRTTable"));
}

void* MainProgramInstance() { return GetModuleHandleA(nullptr); }

}  // namespace dkrt
