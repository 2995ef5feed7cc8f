// The counting, failing task allocator of the tests.
#include "coretypes/tests/taskmem_faults.h"

#include <atomic>
#include <limits>

namespace kv::hbq::testing {
namespace {

// The maximum means no size limit.
std::atomic<std::size_t> gMaxBytes{std::numeric_limits<std::size_t>::max()};
// 0 never matches, because request numbers start at 1 after a reset.
std::atomic<int> gFailAt{0};
std::atomic<int> gRequests{0};
std::atomic<int> gFrees{0};
TaskAllocatorCalls gSaved;

bool Fails(std::size_t size) {
  // Every checked request is counted, refused or not, so the numbers FailRequest counts include
  // earlier failures.
  int number = ++gRequests;
  return size > gMaxBytes || number == gFailAt;
}

void* Alloc(std::size_t size) noexcept {
  return Fails(size) ? nullptr : DefaultTaskAllocatorCalls().alloc(size);
}

void* Realloc(void* block, std::size_t size) noexcept {
  // A resize to size 0 is neither counted nor refused.
  if (size != 0 && Fails(size)) return nullptr;
  return DefaultTaskAllocatorCalls().realloc(block, size);
}

void Free(void* block) noexcept {
  ++gFrees;
  DefaultTaskAllocatorCalls().free(block);
}

}  // namespace

TaskMemFaults::TaskMemFaults() {
  gMaxBytes = std::numeric_limits<std::size_t>::max();
  gFailAt = 0;
  gRequests = 0;
  gFrees = 0;
  // The counters are reset before the hooks go in. The displaced set is kept in one global for the
  // destructor, so only one instance should be alive at a time.
  gSaved = SetTaskAllocatorCalls({&Alloc, &Realloc, &Free});
}

TaskMemFaults::~TaskMemFaults() { SetTaskAllocatorCalls(gSaved); }

void TaskMemFaults::FailAbove(std::size_t maxBytes) { gMaxBytes = maxBytes; }
// Relative to the requests made so far: FailRequest(1) fails the very next request.
void TaskMemFaults::FailRequest(int number) { gFailAt = gRequests + number; }
int TaskMemFaults::Requests() const { return gRequests; }
int TaskMemFaults::Frees() const { return gFrees; }

}  // namespace kv::hbq::testing
