// The portable side of the platform events: the count of blocking system waits.
#include "threads/platformevent.h"

#include <atomic>

namespace {
constinit std::atomic<uint32> gSystemWaits{0};
}

uint32 PlatformEventSystemWaits() { return gSystemWaits.load(std::memory_order_relaxed); }

namespace dk::threads::detail {
void CountSystemWait() { gSystemWaits.fetch_add(1, std::memory_order_relaxed); }
}  // namespace dk::threads::detail
