// Fault injection and the open-file count of the file manager's platform layer.
#include <atomic>
#include <mutex>

#include "files/osfiles.h"

namespace dk::osfiles {

namespace {

// One failure plan for a kind of call: the first skip calls go through, then count calls fail,
// each setting error as the thread's Windows error.
struct Fault {
  testing::Call call;
  int32 skip = 0;
  int32 count = 0;
  uint32 error = 0;
};

std::mutex gFaultMutex;
Fault gFault{testing::Call::kOpen};
// Read without the mutex so that calls made while nothing is armed never lock; Injected reads it
// again under the lock, since another thread may disarm in between.
std::atomic<bool> gFaultArmed{false};
std::atomic<int32> gOpenFiles{0};

}  // namespace

namespace testing {

void FailCalls(Call call, int32 skip, int32 count, uint32 error) {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFault = {call, skip, count, error};
  gFaultArmed = count > 0;
}

void StopFailing() {
  std::lock_guard<std::mutex> lock(gFaultMutex);
  gFaultArmed = false;
}

int32 OpenFileCount() { return gOpenFiles.load(); }

}  // namespace testing

namespace detail {

bool Injected(testing::Call call) {
  if (!gFaultArmed.load(std::memory_order_relaxed)) return false;
  std::lock_guard<std::mutex> lock(gFaultMutex);
  if (!gFaultArmed || gFault.call != call) return false;
  if (gFault.skip > 0) {
    --gFault.skip;
    return false;
  }
  // With skip 1 and count 2, the first call goes through and the next two fail, the second of them
  // disarming the plan.
  if (--gFault.count <= 0) gFaultArmed = false;
  SetLastError(gFault.error);
  return true;
}

void NoteOpened() { gOpenFiles.fetch_add(1); }
void NoteClosed() { gOpenFiles.fetch_sub(1); }

}  // namespace detail

}  // namespace dk::osfiles
