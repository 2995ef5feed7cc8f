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

}  // namespace kv::dkhbq::orbelclient
