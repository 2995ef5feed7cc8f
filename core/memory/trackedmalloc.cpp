// Tracked allocation: heap blocks recorded in a tracker while TrackedMallocFreeService runs,
// and the core's object allocation over them.
#include <algorithm>
#include <atomic>

#include "diagnostics/alloctracker.h"
#include "memory/datazone.h"
#include "memory/heap.h"
#include "memory/memory.h"
#include "memory/objectalloc.h"
#include "diagnostics/leakinfo.h"

namespace {
// The tracker in effect, or null while tracking is off. The allocation paths load it with acquire,
// so a tracker installed by the exchange in StartTrackedAllocation is fully built before they use
// it.
constinit std::atomic<AllocTracker*> gTrackedTracker{nullptr};
}

void* TrackedMalloc(size_t size, const char* file, int32 line) {
  // A zero-size request still gets a one-byte heap block, so it returns a real pointer. The
  // tracker is given the size the caller asked for, not the rounded one.
  void* block = dk::memory::HeapAllocate(std::max<size_t>(size, 1));
  if (block) {
    if (AllocTracker* tracker = gTrackedTracker.load(std::memory_order_acquire))
      tracker->Record(block, size, file, line);
  }
  return block;
}

void TrackedFree(void* block) {
  if (!block) return;
  // The block leaves the tracker before it goes back to the heap. The other order would let a new
  // allocation at the same address be recorded first and then wrongly forgotten.
  if (AllocTracker* tracker = gTrackedTracker.load(std::memory_order_acquire)) tracker->Forget(block);
  dk::memory::HeapFree(block);
}

const char* DKBadAlloc::what() const noexcept { return "bad allocation"; }

void* DKAllocObject(size_t size, const char* file, int32 line) {
  void* p = TrackedMalloc(size ? size : 1, file, line);
  // This is the throwing path. DKAllocObjectNoThrow returns null on the same failure instead.
  if (!p) throw DKBadAlloc();
  return p;
}

void* DKAllocObjectNoThrow(size_t size, const char* file, int32 line) noexcept {
  return TrackedMalloc(size ? size : 1, file, line);
}

void DKFreeObject(void* p) noexcept { TrackedFree(p); }

namespace dk::memory {

void StartTrackedAllocation() {
  AllocTracker* tracker = NewAllocTracker(4);
  // A second start keeps the tracker already installed, with its records, and deletes the new one.
  if (AllocTracker* old = gTrackedTracker.exchange(tracker)) {
    gTrackedTracker.store(old);
    DeleteAllocTracker(tracker);
  }
}

}  // namespace dk::memory

void dk::memory::StopTrackedAllocation() {
  // Swapping in null first means later allocations stop recording before the tracker is dumped and
  // deleted.
  AllocTracker* tracker = gTrackedTracker.exchange(nullptr);
  if (!tracker) return;
  DumpLeakInfo(tracker, 330, "new/delete leaks -- 330 is arbitrary to avoid known reported leaks.",
                   "dknewdelleaks.txt");
  DeleteAllocTracker(tracker);
}
