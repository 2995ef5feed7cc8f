// Vector: the foundation's growable array in a task-allocator block, growing to twice its
// capacity plus one.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "coretypes/taskmem.h"
#include "exceptions/exceptions.h"

namespace kv::hbq {

template <typename T>
class Vector {
 public:
  using value_type = T;
  using size_type = std::size_t;

  Vector() = default;
  // Capacity exactly last - first; no storage for an empty range.
  Vector(const T* first, const T* last) { CopyFrom(first, last); }
  Vector(const Vector& other) { CopyFrom(other.begin_, other.end_); }
  Vector& operator=(const Vector& other) {
    if (this != &other) {
      Vector copy(other);
      swap(copy);
    }
    return *this;
  }
  ~Vector() { Release(begin_, end_); }

  // A full vector moves to a block of 2c + 1 slots; a failure leaves it as it was.
  void push_back(const T& value) {
    if (end_ != capacityEnd_) {
      ::new (static_cast<void*>(end_)) T(value);
      ++end_;
      return;
    }
    size_type oldCapacity = capacity();
    size_type newCapacity = CheckedBlockSize(oldCapacity, 2, 1);
    T* block = static_cast<T*>(TaskMemAlloc(CheckedBlockSize(newCapacity, sizeof(T))));
    T* built = block;
    try {
      for (T* p = begin_; p != end_; ++p, ++built) ::new (static_cast<void*>(built)) T(*p);
      ::new (static_cast<void*>(built)) T(value);
      ++built;
    } catch (...) {
      Release(block, built);
      throw;
    }
    T* oldBegin = std::exchange(begin_, block);
    T* oldEnd = std::exchange(end_, built);
    capacityEnd_ = block + newCapacity;
    Release(oldBegin, oldEnd);
  }

  // OutOfRange for an index at or past the size.
  T& at(size_type i) {
    if (i >= size()) KV_THROW(exception::OutOfRange());
    return begin_[i];
  }
  const T& at(size_type i) const {
    if (i >= size()) KV_THROW(exception::OutOfRange());
    return begin_[i];
  }
  T& operator[](size_type i) { return begin_[i]; }
  const T& operator[](size_type i) const { return begin_[i]; }

  // Takes the storage out of the vector first, then destroys the elements and frees it.
  void clear() {
    T* oldBegin = std::exchange(begin_, nullptr);
    T* oldEnd = std::exchange(end_, nullptr);
    capacityEnd_ = nullptr;
    Release(oldBegin, oldEnd);
  }

  size_type size() const { return static_cast<size_type>(end_ - begin_); }
  size_type capacity() const { return static_cast<size_type>(capacityEnd_ - begin_); }
  bool empty() const { return end_ == begin_; }
  T* begin() { return begin_; }
  T* end() { return end_; }
  const T* begin() const { return begin_; }
  const T* end() const { return end_; }

  void swap(Vector& other) noexcept {
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
    std::swap(capacityEnd_, other.capacityEnd_);
  }

 private:
  void CopyFrom(const T* first, const T* last) {
    if (first == last) return;
    size_type count = static_cast<size_type>(last - first);
    T* block = static_cast<T*>(TaskMemAlloc(CheckedBlockSize(count, sizeof(T))));
    T* built = block;
    try {
      for (; first != last; ++first, ++built) ::new (static_cast<void*>(built)) T(*first);
    } catch (...) {
      Release(block, built);
      throw;
    }
    begin_ = block;
    end_ = built;
    capacityEnd_ = block + count;
  }
  // Destroys [first, last) in order and frees the block that starts at first.
  static void Release(T* first, T* last) noexcept {
    for (T* p = first; p != last; ++p) p->~T();
    TaskMemFree(first);
  }

  T* begin_ = nullptr;
  T* end_ = nullptr;
  T* capacityEnd_ = nullptr;
};

}  // namespace kv::hbq
