// Tagbind.dll's entry: a load fails when the tag-configuration library cannot be set up.
#include <windows.h>

#include "library/tagbindload.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return kv::dkhbq::refnum::LoadTagbind() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      kv::dkhbq::refnum::UnloadTagbind();
      return TRUE;
    default:
      return TRUE;
  }
}
