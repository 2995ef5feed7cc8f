// The core's object allocation: objects come from TrackedMalloc and go back to TrackedFree.
// The global operator new stays the C++ library's; core classes opt in by deriving from
// DKTrackedObject or by using DKNew and DKDelete.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "base/dktypes.h"

// The allocation failure of the core's object allocation.
class DKBadAlloc : public std::bad_alloc {
 public:
  const char* what() const noexcept override;
};

// size bytes (1 for 0) from TrackedMalloc; DKBadAlloc when there are none.
void* DKAllocObject(size_t size, const char* file = nullptr, int32 line = 0);
// The same, with nullptr for failure.
void* DKAllocObjectNoThrow(size_t size, const char* file = nullptr, int32 line = 0) noexcept;
void DKFreeObject(void* p) noexcept;

template <class T, class... Args>
T* DKNew(Args&&... args) {
  static_assert(alignof(T) <= alignof(std::max_align_t), "the heap aligns to max_align_t only");
  void* block = DKAllocObject(sizeof(T));
  try {
    return ::new (block) T(std::forward<Args>(args)...);
  } catch (...) {
    DKFreeObject(block);
    throw;
  }
}

template <class T>
void DKDelete(T* object) noexcept {
  if (!object) return;
  void* block;
  if constexpr (std::is_polymorphic_v<T>)
    block = dynamic_cast<void*>(object);
  else
    block = object;
  object->~T();
  DKFreeObject(block);
}

// A base whose class-level operator new and delete follow the core's allocation rule.
class DKTrackedObject {
 public:
  static void* operator new(size_t size) { return DKAllocObject(size); }
  static void* operator new[](size_t size) { return DKAllocObject(size); }
  static void* operator new(size_t size, const std::nothrow_t&) noexcept { return DKAllocObjectNoThrow(size); }
  static void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return DKAllocObjectNoThrow(size);
  }
  static void operator delete(void* p) noexcept { DKFreeObject(p); }
  static void operator delete[](void* p) noexcept { DKFreeObject(p); }
  static void operator delete(void* p, const std::nothrow_t&) noexcept { DKFreeObject(p); }
  static void operator delete[](void* p, const std::nothrow_t&) noexcept { DKFreeObject(p); }
};
