// What tests ask of the stand-in session library beyond the real one's entries: sessions and
// their state, the credentials they act with, and failures to inject.
#pragma once

#include <cstdint>

#include "orbel.h"

extern "C" {

// State of a session.
enum : std::int32_t {
  kDozaraSessionNew = 0,      // made, never started
  kDozaraSessionStarted = 1,  // started, without credentials
  kDozaraSessionLoggedIn = 2, // started with credentials
  kDozaraSessionStopped = 3,
  kDozaraNoSuchSession = -1,
};

// Forgets counts and scripts (live sessions stay alive and counted).
void DozaraTest_Reset();
// How many times the named entry or operation was called since the last reset: "Startup",
// "Shutdown", "NewOrbelSession", "Start", "Stop", "SetCredentials".
std::int32_t DozaraTest_CallCount(const char* name);
// The next count calls of _NewOrbelSession@4 answer false.
void DozaraTest_FailNewSession(std::int32_t count);
// Sessions made from now on answer IID_IOrbelSessionSecurity (1) or not (0); 1 at first.
void DozaraTest_SetSecurityInterface(std::int32_t present);
// The next count SetCredentials calls refuse with result (a negative HRESULT).
void DozaraTest_RefuseCredentials(std::int32_t count, std::int32_t result);
// A function called at every Stop of a session, before it stops (null: none).
void DozaraTest_SetStopHook(void (*hook)(kv::orbel::IOrbelSession* session));
// Sessions not yet destroyed, and the start-ups not yet matched by a shut-down.
std::int32_t DozaraTest_LiveSessions();
std::int32_t DozaraTest_StartupBalance();
// The session made last (none: null), without a reference added.
kv::orbel::IOrbelSession* DozaraTest_LastSession();
// A live session's state, reference count and the credentials it acts with (not added to).
std::int32_t DozaraTest_SessionState(kv::orbel::IOrbelSession* session);
std::int32_t DozaraTest_SessionReferences(kv::orbel::IOrbelSession* session);
void* DozaraTest_SessionCredentials(kv::orbel::IOrbelSession* session);

}  // extern "C"
