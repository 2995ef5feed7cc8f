// The entries of the Orbel session and real-time libraries that Tagbind imports: by ordinal and
// by their decorated names on Windows, by plain names elsewhere.
#pragma once

#include "orbel.h"

namespace kv::dkhbq::orbelclient {

bool NewOrbelSession(orbel::IOrbelSession** session);
orbel::HRESULT NewOrbelRealTime(orbel::IOrbelSession* session,
                                orbel::IOrbelRealTimeReceiver* receiver,
                                orbel::IOrbelRealTime** realTime);
// DOZARA.dll's ordinal 2 and ordinal 1.
void OrbelSessionStartup();
void OrbelSessionShutdown();
// Keeps the module that holds the receivers' code loaded until the process ends, once a
// real-time object may call them (Windows). Releasing a real-time object waits for its
// threads to end, and no thread can end while DllMain holds the loader lock: an unload could
// release none. A POSIX library's destructor may wait for threads, so nothing is kept there.
void KeepModuleForCallbacks();

}  // namespace kv::dkhbq::orbelclient
