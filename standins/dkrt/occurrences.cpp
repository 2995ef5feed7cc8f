// The engine's occurrences: Occur fires one; a test waits on it as the host's programs do.
// A firing is kept until a wait takes it, so a firing between a caller's registration and
// its wait is not lost.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <type_traits>

#include "dkrt_testing.h"
#include "recorder.h"
#include "shell/runtimecalls.h"

namespace rt = dk::codeshell::rt;

namespace {

constexpr MgErr kOccurrenceGone = 1;

struct Occurrences {
  std::mutex lock;
  std::condition_variable fired;
  std::map<rt::Occurrence, bool> pending;
  rt::Occurrence next = 1;
};

Occurrences& All() {
  static Occurrences all;
  return all;
}

}  // namespace

extern "C" {

MgErr Occur(rt::Occurrence occurrence) {
  if (auto failure = dkrt::RecordCall("Occur")) return *failure;
  Occurrences& all = All();
  std::lock_guard<std::mutex> guard(all.lock);
  auto found = all.pending.find(occurrence);
  if (found == all.pending.end()) return kOccurrenceGone;
  found->second = true;
  all.fired.notify_all();
  return kNoErr;
}

rt::Occurrence DkrtTest_NewOccurrence() {
  Occurrences& all = All();
  std::lock_guard<std::mutex> guard(all.lock);
  const rt::Occurrence made = all.next++;
  all.pending[made] = false;
  return made;
}

void DkrtTest_DisposeOccurrence(rt::Occurrence occurrence) {
  Occurrences& all = All();
  std::lock_guard<std::mutex> guard(all.lock);
  all.pending.erase(occurrence);
  all.fired.notify_all();
}

int32 DkrtTest_WaitOccurrence(rt::Occurrence occurrence, int32 milliseconds) {
  Occurrences& all = All();
  std::unique_lock<std::mutex> hold(all.lock);
  auto settled = [&] {
    auto found = all.pending.find(occurrence);
    return found == all.pending.end() || found->second;
  };
  all.fired.wait_for(hold, std::chrono::milliseconds(milliseconds), settled);
  auto found = all.pending.find(occurrence);
  if (found == all.pending.end()) return -1;
  if (!found->second) return 0;
  found->second = false;
  return 1;
}

}  // extern "C"

static_assert(std::is_same_v<decltype(Occur), rt::OccurFn>);
