// The Orbel libraries' entries as Windows imports them: DOZARA.dll's start-up and shut-down by
// ordinal (its import library names them so), and the stdcall entries under their decorated
// names "_NewOrbelSession@4" and "_NewOrbelRealTime@12", reached through their import slots.
#include "orbelclient/orbellibraries.h"

#include <windows.h>

extern "C" {
extern kv::orbel::NewOrbelSessionFn* const gImportedNewOrbelSession
    __asm__("__imp___NewOrbelSession@4");
extern kv::orbel::NewOrbelRealTimeFn* const gImportedNewOrbelRealTime
    __asm__("__imp___NewOrbelRealTime@12");
}

namespace kv::dkhbq::orbelclient {

bool NewOrbelSession(orbel::IOrbelSession** session) { return gImportedNewOrbelSession(session); }

orbel::HRESULT NewOrbelRealTime(orbel::IOrbelSession* session,
                                orbel::IOrbelRealTimeReceiver* receiver,
                                orbel::IOrbelRealTime** realTime) {
  return gImportedNewOrbelRealTime(session, receiver, realTime);
}

void OrbelSessionStartup() { DozaraStartup(); }
void OrbelSessionShutdown() { DozaraShutdown(); }

void KeepModuleForCallbacks() {
  // Once: a pinned module stays until the process ends, whatever FreeLibrary is called.
  static const bool pinned = [] {
    HMODULE module = nullptr;
    return GetModuleHandleExW(
               GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
               reinterpret_cast<LPCWSTR>(&KeepModuleForCallbacks), &module) != 0;
  }();
  static_cast<void>(pinned);
}

}  // namespace kv::dkhbq::orbelclient
