// The proxy's entry point: on process attach it works out where the search service may be found.
#include <windows.h>

#include "module_state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) seekrelay::attachProcess(instance);
  return TRUE;
}
