// Master pointers for the data zone: per-thread caches in front of the zone's free list.
#pragma once

#include "base/dktypes.h"
#include "memory/datazone.h"

namespace dk::memory {

// The zone's side (memory.cpp), each under the zone lock.
// The zone while it exists, else nullptr.
DSZone* CurrentZone();
// One master pointer off the zone's free list, adding a block when it is empty; nullptr
// when no block can be had.
UPtr* TakeFromZone(DSZone* zone);
// Cuts up to `most` master pointers off the front of the zone's free list (adding a block
// when it is empty) and gives the chain's ends; the number taken, 0 when no block can be had.
int32 TakeChainFromZone(DSZone* zone, int32 most, UPtr** first, UPtr** last);
// Puts the chain first..last back in front of the zone's free list.
void GiveBack(DSZone* zone, UPtr* first, UPtr* last);

// The cache's side (masterpointercache.cpp).
// A master pointer for a new handle, set to 0; nullptr when none can be had.
UPtr* TakeMasterPointer(DSZone* zone);
// Gives the master pointer of a released handle back.
void ReturnMasterPointer(DSZone* zone, UPtr* mp);
// Forgets the caches of every thread: the zone they came from was made or is gone.
void DropThreadCaches();
// The free master pointers the calling thread keeps.
int32 ThreadCachedMasterPointers();

}  // namespace dk::memory
