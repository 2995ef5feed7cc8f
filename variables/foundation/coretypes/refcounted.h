// Reference counting: the interface, the task-allocated thread-safe policy, the
// implementation template that joins them, and RefPtr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "coretypes/atomiccounter.h"
#include "coretypes/taskmem.h"

namespace kv::hbq {

// AddRef and Release answer the count after the change.
class IRefCounted {
 public:
  virtual std::int32_t AddRef() = 0;
  virtual std::int32_t Release() = 0;

 protected:
  ~IRefCounted() = default;
};

// The base of an interface I that begins with AddRef and Release and adds its own operations.
template <class I>
class RefCountedInterface : public IRefCounted {
 protected:
  ~RefCountedInterface() = default;
};

// Objects of a derived class live in task-allocator blocks.
class DLLAlloced {
 public:
  static void* operator new(std::size_t size) { return TaskMemAlloc(size); }
  static void operator delete(void* block) noexcept { TaskMemFree(block); }
};

// The reference count and the virtual destructor through which the last release destroys
// and frees the whole object.
class RefCountedThreadSafePolicy : public DLLAlloced {
 public:
  RefCountedThreadSafePolicy() = default;
  RefCountedThreadSafePolicy(const RefCountedThreadSafePolicy&) = delete;
  RefCountedThreadSafePolicy& operator=(const RefCountedThreadSafePolicy&) = delete;
  virtual ~RefCountedThreadSafePolicy() = default;

  AtomicCounter count{0};
};

// I's reference counting over Policy. The object is destroyed on the thread whose Release
// brings the count to 0.
template <class I, class Policy = RefCountedThreadSafePolicy>
class RefCountedImplementation : public I, public Policy {
 public:
  std::int32_t AddRef() override { return this->count.Increment(); }
  std::int32_t Release() override {
    std::int32_t remaining = this->count.Decrement();
    if (remaining == 0) delete this;
    return remaining;
  }
};

// A counted reference to T, which derives from RefCountedThreadSafePolicy.
template <class T>
class RefPtr {
 public:
  RefPtr() = default;
  explicit RefPtr(T* object) : object_(object) { Retain(); }
  RefPtr(const RefPtr& other) : object_(other.object_) { Retain(); }
  RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~RefPtr() { Drop(); }

  RefPtr& operator=(RefPtr other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  void Retain() {
    if (object_) object_->count.Increment();
  }
  void Drop() {
    if (object_ && object_->count.Decrement() == 0) delete object_;
  }

  T* object_ = nullptr;
};

}  // namespace kv::hbq
