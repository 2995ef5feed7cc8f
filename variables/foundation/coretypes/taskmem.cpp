// The foundation's allocation functions over the COM task allocator.
#include "coretypes/taskmem.h"

#include <limits>

#include "com/taskallocator.h"

namespace kv::hbq {
namespace {

// The COM task allocator's three calls. DefaultTaskAllocatorCalls answers this set, so a
// replacement set can still forward to the real allocator while it is installed.
constexpr TaskAllocatorCalls kDefaultCalls = {
    .alloc = &dk::com::CoTaskAlloc,
    .realloc = &dk::com::CoTaskRealloc,
    .free = &dk::com::CoTaskFree,
};
// constinit sets this up before any dynamic initializer runs, so allocations made during static
// initialization already go through it.
constinit TaskAllocatorCalls gCalls = kDefaultCalls;

}  // namespace

const char* BadAllocation::what() const noexcept { return "bad allocation"; }

void* TaskMemAlloc(std::size_t size) {
  void* block = gCalls.alloc(size);
  if (!block) throw BadAllocation();
  return block;
}

void* TaskMemRealloc(void* block, std::size_t size) {
  void* moved = gCalls.realloc(block, size);
  // For size 0 a null answer is not a failure, so nothing is raised.
  if (!moved && size != 0) throw BadAllocation();
  return moved;
}

void* TaskMemTryRealloc(void* block, std::size_t size) noexcept {
  return gCalls.realloc(block, size);
}

void TaskMemFree(void* block) noexcept {
  if (block) gCalls.free(block);
}

std::size_t CheckedBlockSize(std::size_t count, std::size_t unitSize, std::size_t extra) {
  constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
  // Dividing instead of multiplying keeps the test itself from overflowing. For example, count 3,
  // unitSize 2 and extra 1 give 7. With unitSize 0 the result is just extra.
  if (unitSize != 0 && count > (kMax - extra) / unitSize) throw BadAllocation();
  return count * unitSize + extra;
}

const TaskAllocatorCalls& DefaultTaskAllocatorCalls() { return kDefaultCalls; }

TaskAllocatorCalls SetTaskAllocatorCalls(const TaskAllocatorCalls& calls) {
  // The previous set is handed back so that the caller can reinstall it.
  TaskAllocatorCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

}  // namespace kv::hbq
