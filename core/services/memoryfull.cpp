// The memory-full recorder that the start-up sequence installs before anything else.
#include "services/memoryfull.h"

#include <atomic>

#include "memory/memory.h"
#include "threads/thmutex.h"

namespace {

// MemoryFullInfo: an unnamed lock (none: the recorder runs unlocked) and the recorded size.
// The size is atomic only so that readers outside the lock see a whole value.
constinit ThMutex gRecorderLock = nullptr;
constinit std::atomic<uint32> gRecordedSize{0};

}  // namespace

void InstallMemoryFullRecorder() {
  if (!gRecorderLock) ThMutexCreate(&gRecorderLock, nullptr);
  SetMemoryFullProc(&RecordMemoryFull);
}

void RecordMemoryFull(uint32 size) {
  ThMutexLock lock(gRecorderLock);
  if (gRecordedSize.load(std::memory_order_relaxed) == 0)
    gRecordedSize.store(size, std::memory_order_relaxed);
}

uint32 RecordedMemoryFullSize() { return gRecordedSize.load(std::memory_order_relaxed); }

namespace dk::services::testing {
void ForgetRecordedMemoryFull() {
  ThMutexLock lock(gRecorderLock);
  gRecordedSize.store(0, std::memory_order_relaxed);
}
}  // namespace dk::services::testing
