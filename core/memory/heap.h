// The process heap as the memory manager uses it, with fault injection for tests. The common
// path is inline: one relaxed load in front of malloc, realloc or free.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdlib>

#include "memory/memory_testing.h"

namespace dk::memory {

namespace detail {
extern constinit std::atomic<bool> gHeapFaultsArmed;
extern constinit std::atomic<testing::HeapFreeObserver> gHeapFreeObserver;
// Whether an armed fault injection fails this request.
bool InjectedHeapFailure();
}  // namespace detail

inline void* HeapAllocate(size_t bytes) {
  if (detail::gHeapFaultsArmed.load(std::memory_order_relaxed) && detail::InjectedHeapFailure())
    return nullptr;
  return std::malloc(bytes);
}

inline void* HeapReallocate(void* block, size_t bytes) {
  if (detail::gHeapFaultsArmed.load(std::memory_order_relaxed) && detail::InjectedHeapFailure())
    return nullptr;
  return std::realloc(block, bytes);
}

// Handle blocks from this size up are prepared for being filled (PrepareLargeBlock).
constexpr size_t kLargeBlockBytes = size_t{4} << 20;

// Readies a large handle block, just allocated or grown, that its owner is about to fill,
// keeping every byte it holds: natively its pages are advised for huge pages and made present
// in one step; on Windows nothing is done.
void PrepareLargeBlock(void* block, size_t bytes);

inline void PrepareIfLarge(void* block, size_t bytes) {
  if (bytes >= kLargeBlockBytes) PrepareLargeBlock(block, bytes);
}

inline void HeapFree(void* block) {
  if (auto observer = detail::gHeapFreeObserver.load(std::memory_order_relaxed); observer && block)
    observer(block);
  std::free(block);
}

}  // namespace dk::memory
