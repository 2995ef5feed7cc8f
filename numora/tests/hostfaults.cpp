// FaultyMemory: the manager core's handles behind a counter and a switch.
#include "hostfaults.h"

#include <set>

#include "memory/memory.h"

namespace numora::testing {
namespace {

// Every handle that NewHandle made and DisposeHandle has not yet freed. LiveHandles reports how
// many there are.
std::set<DSHandle> gLive;
int32 gFailAt = -1;
int32 gRequests = 0;

// Counts each make or resize request from 0 and fails the one whose number equals gFailAt. With
// gFailAt at -1 no request fails, because the count starts at 0 and only grows.
bool Fails() { return gRequests++ == gFailAt; }

DSHandle NewHandle(uint32 size) {
  // A failed request returns before the core is asked, so nothing is added to gLive and no real
  // handle exists to leak.
  if (Fails()) return nullptr;
  DSHandle h = DSNewHandle(size);
  if (h) gLive.insert(h);
  return h;
}

MgErr SetHandleSize(DSHandle h, uint32 size) {
  if (Fails()) return kMemFullErr;
  return DSSetHandleSize(h, size);
}

MgErr DisposeHandle(DSHandle h) {
  gLive.erase(h);
  return DSDisposeHandle(h);
}

}  // namespace

const HostMemory& FaultyMemory() {
  static const HostMemory memory{NewHandle, SetHandleSize, DSCheckHandle, DisposeHandle,
                                 MoveBlock};
  return memory;
}

int32 LiveHandles() { return static_cast<int32>(gLive.size()); }

void FailRequest(int32 index) {
  gFailAt = index;
  gRequests = 0;
}

int32 RequestCount() { return gRequests; }

}  // namespace numora::testing
