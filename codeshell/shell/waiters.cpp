// Waiter lists over the host's object lists and occurrences.
#include "shell/waiters.h"

#include <cstring>

#include "shell/hostcalls.h"

namespace dk::codeshell {
namespace {

// The result host::Occur gives for an occurrence that no longer exists; SignalOne treats it as a
// waiter to drop and goes on to the next one.
constexpr MgErr kOccurrenceGone = 1;

}  // namespace

// A null handle or an unallocated block counts as an empty list. The count is the block's leading
// int32, copied out with memcpy so the block needs no alignment.
int32 ObjListCount(UHandle list) {
  if (!list || !*list) return 0;
  int32 count;
  std::memcpy(&count, *list, sizeof count);
  return count;
}

// The element at index i is read from kObjListElementsOffset + i * sizeof element, so with 8-byte
// elements index 2 is 16 bytes past the offset. The list must exist and index must be below
// ObjListCount.
rt::ObjListElement ObjListAt(UHandle list, int32 index) {
  rt::ObjListElement element;
  std::memcpy(&element, *list + rt::kObjListElementsOffset + sizeof element * static_cast<uint32>(index),
              sizeof element);
  return element;
}

// Inserting at kObjListEnd while the wakers delete index 0 serves waiters first come, first
// served. Trace: counter 0, A registers, so counter is -1 and A is listed; SignalOne raises the
// counter to 0 and wakes A; A continues, finds itself gone from the list, and is served.
MgErr WaitStep(WaiterList& waiters, rt::Occurrence occurrence, bool registering, WaitState& state) {
  const rt::ObjListElement element = AsElement(occurrence);
  if (registering) {
    if (--waiters.counter >= 0) {
      state = {false, false};
      return kNoErr;
    }
    const MgErr err = host::HObjListInsert(waiters.list, element, rt::kObjListEnd);
    if (err != kNoErr) {
      ++waiters.counter;
      state = {true, false};
      return err;
    }
    state = {true, true};
    return kNoErr;
  }
  // The give-up bit on entry means the wait timed out; the search-delete decides the race with a
  // waker.
  if (state.nothing) {
    const bool wasListed = host::HObjListSearchDelete(waiters.list, element) != 0;
    if (wasListed) ++waiters.counter;
    state = {wasListed, false};
    return kNoErr;
  }
  // With no give-up bit, the occurrence fired and a listed entry means the wake was not for this
  // list.
  const bool listed = host::HObjListSearch(waiters.list, element) >= 0;
  state = {listed, listed};
  return kNoErr;
}

void WakeWaiters(WaiterList& waiters, int32 limit) {
  // A negative limit is taken as the count at entry, so callers listed during the loop are not
  // woken.
  if (limit < 0) limit = ObjListCount(waiters.list);
  for (int32 i = 0; i < limit; ++i) {
    const rt::ObjListElement element = host::HObjListDelete(waiters.list, 0);
    // A null element means the list ran out before the limit.
    if (!element) break;
    host::Occur(static_cast<rt::Occurrence>(reinterpret_cast<uintptr_t>(element)));
    ++waiters.counter;
  }
}

MgErr SignalOne(WaiterList& waiters) {
  for (;;) {
    const rt::ObjListElement element = host::HObjListDelete(waiters.list, 0);
    // Each pass adds one: the first pass adds the signal's unit and every later pass returns a
    // dropped caller's claim. Example: counter -2 with A and B listed and A's occurrence gone ends
    // at 0 with B woken.
    ++waiters.counter;
    // With nobody left to wake, the unit stays in the counter: a success.
    if (!element) return kNoErr;
    const MgErr fired = host::Occur(static_cast<rt::Occurrence>(reinterpret_cast<uintptr_t>(element)));
    if (fired != kOccurrenceGone) return fired;
  }
}

}  // namespace dk::codeshell
