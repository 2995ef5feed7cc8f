// Fault injection into the memory manager's heap requests: a test can make chosen requests fail.
#include "memory/heap.h"

#include "base/dktypes.h"

namespace {

// While armed, requests are counted down through the ones that succeed and then the ones
// that fail.
constinit std::atomic<int32> gSkip{0};
constinit std::atomic<int32> gFail{0};

}  // namespace

namespace dk::memory::detail {

constinit std::atomic<bool> gHeapFaultsArmed{false};
constinit std::atomic<testing::HeapFreeObserver> gHeapFreeObserver{nullptr};

bool InjectedHeapFailure() {
  if (gSkip.fetch_sub(1) > 0) return false;
  if (gFail.fetch_sub(1) > 0) return true;
  gHeapFaultsArmed.store(false);
  return false;
}

}  // namespace dk::memory::detail

namespace dk::memory::testing {

void FailHeapRequests(int32 skip, int32 count) {
  detail::gHeapFaultsArmed.store(false);
  gSkip.store(skip);
  gFail.store(count);
  detail::gHeapFaultsArmed.store(count > 0);
}

void StopFailingHeapRequests() { detail::gHeapFaultsArmed.store(false); }

void SetHeapFreeObserver(HeapFreeObserver observer) { detail::gHeapFreeObserver.store(observer); }

}  // namespace dk::memory::testing
