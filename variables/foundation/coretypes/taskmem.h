// The foundation's four allocation functions over the COM task allocator, and the
// bad-allocation exception they raise.
#pragma once

#include <cstddef>
#include <new>

namespace kv::hbq {

// The standard bad-allocation exception, describing itself as "bad allocation".
class BadAllocation : public std::bad_alloc {
 public:
  const char* what() const noexcept override;
};

// A new block; BadAllocation when the allocator gives none.
void* TaskMemAlloc(std::size_t size);
// Resizes block, moving it when needed; BadAllocation (the block left as it was) when the
// allocator gives none for a nonzero size. Size 0 may answer nullptr without raising.
void* TaskMemRealloc(void* block, std::size_t size);
// The plain resize: nullptr on failure, nothing raised.
void* TaskMemTryRealloc(void* block, std::size_t size) noexcept;
// Frees block; nothing for nullptr.
void TaskMemFree(void* block) noexcept;

// count * unitSize + extra bytes; BadAllocation when that does not fit in size_t.
std::size_t CheckedBlockSize(std::size_t count, std::size_t unitSize, std::size_t extra = 0);

// The allocator calls the four functions make, replaceable so that a test can make any
// allocation fail.
struct TaskAllocatorCalls {
  void* (*alloc)(std::size_t size) noexcept;
  void* (*realloc)(void* block, std::size_t size) noexcept;
  void (*free)(void* block) noexcept;
};
// The COM task allocator's calls.
const TaskAllocatorCalls& DefaultTaskAllocatorCalls();
// Installs calls and answers the previous set. Change it only while no other thread allocates.
TaskAllocatorCalls SetTaskAllocatorCalls(const TaskAllocatorCalls& calls);

}  // namespace kv::hbq
