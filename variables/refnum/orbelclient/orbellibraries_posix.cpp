// The Orbel libraries' entries under their plain names.
#include "orbelclient/orbellibraries.h"

extern "C" {
// C linkage gives these the libraries' plain names. The global-scope calls below reach them, not
// the same-named wrappers in the namespace.
bool NewOrbelSession(kv::orbel::IOrbelSession** session);
kv::orbel::HRESULT NewOrbelRealTime(kv::orbel::IOrbelSession* session,
                                    kv::orbel::IOrbelRealTimeReceiver* receiver,
                                    kv::orbel::IOrbelRealTime** realTime);
}

namespace kv::dkhbq::orbelclient {

bool NewOrbelSession(orbel::IOrbelSession** session) { return ::NewOrbelSession(session); }

orbel::HRESULT NewOrbelRealTime(orbel::IOrbelSession* session,
                                orbel::IOrbelRealTimeReceiver* receiver,
                                orbel::IOrbelRealTime** realTime) {
  return ::NewOrbelRealTime(session, receiver, realTime);
}

void OrbelSessionStartup() { DozaraStartup(); }
void OrbelSessionShutdown() { DozaraShutdown(); }

// It is left empty, so OrbelClient's constructor can call it on every platform without a platform
// check.
void KeepModuleForCallbacks() {}

}  // namespace kv::dkhbq::orbelclient
