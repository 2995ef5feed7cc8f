// Waiter lists: a counter and a host object list of the occurrences of waiting callers, and
// the steps by which callers register, give up, and are woken.
#pragma once

#include "base/dktypes.h"
#include "shell/runtimecalls.h"

namespace dk::codeshell {

#pragma pack(push, 1)
// Part of the records the modules keep in the host's cookie jars, so packed as the host
// keeps them.
struct WaiterList {
  // Units not yet claimed; negative by the number of callers that wait or were woken and
  // have not come back.
  int32 counter;
  UHandle list;
};
#pragma pack(pop)
static_assert(sizeof(void*) != 4 || sizeof(WaiterList) == 8);

// The element count of a host object list (none: 0), and its elements.
int32 ObjListCount(UHandle list);
rt::ObjListElement ObjListAt(UHandle list, int32 index);

inline rt::ObjListElement AsElement(rt::Occurrence occurrence) {
  return reinterpret_cast<rt::ObjListElement>(static_cast<uintptr_t>(occurrence));
}

// The two answers of a wait: nothing received (also read on entry: give up) and waiting.
struct WaitState {
  bool nothing;
  bool waiting;
};

// The wait flags of the run routines: in, give up (a continuing call's wait timed out) and
// continuing; out, nothing received or done, and waiting.
inline constexpr int32 kNothingFlag = 1;
inline constexpr int32 kWaitingFlag = 2;
inline int32 WaitFlags(const WaitState& state) {
  return (state.nothing ? kNothingFlag : 0) | (state.waiting ? kWaitingFlag : 0);
}

// One step of a caller's wait on the list.
// Registering: claims a unit; when none is left, lists the occurrence and waits. A listing
// that fails gives the unit back and answers the failure, nothing received, not waiting.
// Continuing after giving up: an occurrence still listed is taken out with its unit given
// back; one that is gone was woken, and the caller is served.
// Continuing after a wake: the caller waits again while its occurrence is still listed.
MgErr WaitStep(WaiterList& waiters, rt::Occurrence occurrence, bool registering, WaitState& state);

// Wakes up to limit listed callers (negative: all), each with one unit.
void WakeWaiters(WaiterList& waiters, int32 limit);

// Adds one unit and hands it to the first listed caller whose occurrence still exists;
// callers whose occurrence is gone are dropped with their unit. Answers a failed firing's
// result, else 0.
MgErr SignalOne(WaiterList& waiters);

}  // namespace dk::codeshell
