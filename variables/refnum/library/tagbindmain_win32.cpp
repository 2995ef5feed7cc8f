// Tagbind.dll's entry: a load fails when the tag-configuration library cannot be set up.
#include <windows.h>

#include "library/tagbindload.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      return kv::dkhbq::refnum::LoadTagbind() ? TRUE : FALSE;
    case DLL_PROCESS_DETACH:
      // A reserved pointer means the process is ending, with other modules detached already.
      // Without one, FreeLibrary unloads: that comes only while no value-change client was
      // made, as a client keeps the library loaded (it could not be released in here).
      kv::dkhbq::refnum::UnloadTagbind(reserved != nullptr);
      return TRUE;
    default:
      return TRUE;
  }
}
