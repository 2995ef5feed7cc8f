// What the memory manager's tests may see and steer: the zone's size and heap fault injection.
#pragma once

#include "base/dktypes.h"

namespace dk::memory::testing {

// The number of master-pointer blocks, and of free master pointers: those of the zone's free
// list and those the calling thread keeps for itself (0 without a zone).
int32 MasterPointerBlockCount();
int32 FreeMasterPointerCount();

// From now on, the next `skip` heap requests of the memory manager succeed and the `count`
// after them fail as if the heap were exhausted; then requests succeed again.
void FailHeapRequests(int32 skip, int32 count);
void StopFailingHeapRequests();

// Called with each block the memory manager gives back to the heap, just before it is freed
// (nullptr: none).
using HeapFreeObserver = void (*)(const void* block);
void SetHeapFreeObserver(HeapFreeObserver observer);

}  // namespace dk::memory::testing
