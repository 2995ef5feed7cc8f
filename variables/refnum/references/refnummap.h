// RefnumMap: the table that hands out reference numbers for objects and finds them again.
// Slot i holds refnum i + 1; free slots form a chain through their tags, last freed first.
#pragma once

#include <cstdint>
#include <utility>

#include "coretypes/refcounted.h"
#include "coretypes/taskmem.h"
#include "coretypes/vector.h"
#include "exceptions/exceptions.h"

namespace kv::dkhbq::refnum {

template <class T>
class RefnumMap {
 public:
  explicit RefnumMap(uint32_t capacity = 0) {
    if (capacity == 0) return;
    Tables tables(capacity);
    for (uint32_t i = 0; i + 1 < capacity; ++i) tables.tags[i] = static_cast<int32_t>(i + 2);
    tables.tags[capacity - 1] = 0;
    Adopt(tables);
    freeHead_ = 1;
  }
  RefnumMap(const RefnumMap&) = delete;
  RefnumMap& operator=(const RefnumMap&) = delete;
  ~RefnumMap() {
    for (uint32_t i = 0; i < capacity_; ++i) {
      if (InUse(i)) Drop(objects_[i]);
    }
    kv::hbq::TaskMemFree(objects_);
    kv::hbq::TaskMemFree(tags_);
  }

  bool HasFreeSlot() const { return freeHead_ != 0; }
  uint32_t Capacity() const { return capacity_; }

  // The caller makes sure a slot is free (Grow first otherwise).
  int32_t Add(T* object) {
    int32_t slot = freeHead_;
    object->count.Increment();
    objects_[slot - 1] = object;
    freeHead_ = tags_[slot - 1];
    tags_[slot - 1] = slot;
    return slot;
  }

  // A table of 2 * capacity + 1 slots holding the same objects under the same refnums.
  void Grow() {
    uint32_t oldCapacity = capacity_;
    uint32_t newCapacity = oldCapacity * 2 + 1;
    RefnumMap grown(newCapacity);
    for (uint32_t i = 0; i < oldCapacity; ++i) {
      grown.tags_[i] = tags_[i];
      if (InUse(i)) {
        objects_[i]->count.Increment();
        grown.objects_[i] = objects_[i];
      }
    }
    grown.freeHead_ = static_cast<int32_t>(oldCapacity + 1);
    // The old free chain, if any, continues into the new slots.
    if (freeHead_ != 0) {
      int32_t last = freeHead_;
      while (grown.tags_[last - 1] != 0) last = grown.tags_[last - 1];
      grown.tags_[last - 1] = grown.freeHead_;
      grown.freeHead_ = freeHead_;
    }
    Swap(grown);
  }

  // NullRefnum for 0, InvalidRefnum for a refnum out of range or of a free slot.
  uint32_t IndexOf(int32_t refnum) const {
    if (refnum == 0) KV_THROW(kv::hbq::exception::NullRefnum());
    uint32_t index = static_cast<uint32_t>(refnum) - 1;
    if (refnum < 0 || index >= capacity_ || tags_[index] != refnum) {
      KV_THROW(kv::hbq::exception::InvalidRefnum());
    }
    return index;
  }

  kv::hbq::RefPtr<T> Lookup(int32_t refnum) const {
    return kv::hbq::RefPtr<T>(objects_[IndexOf(refnum)]);
  }

  // The slot is cleared, so nothing ever releases its object twice.
  void Remove(int32_t refnum) {
    uint32_t index = IndexOf(refnum);
    T* object = std::exchange(objects_[index], nullptr);
    tags_[index] = freeHead_;
    freeHead_ = static_cast<int32_t>(index + 1);
    Drop(object);
  }

 private:
  struct Tables {
    explicit Tables(uint32_t n) : capacity(n) {
      objects = static_cast<T**>(
          kv::hbq::TaskMemAlloc(kv::hbq::CheckedBlockSize(n, sizeof(T*))));
      try {
        tags = static_cast<int32_t*>(
            kv::hbq::TaskMemAlloc(kv::hbq::CheckedBlockSize(n, sizeof(int32_t))));
      } catch (...) {
        kv::hbq::TaskMemFree(objects);
        throw;
      }
      for (uint32_t i = 0; i < n; ++i) objects[i] = nullptr;
    }
    T** objects = nullptr;
    int32_t* tags = nullptr;
    uint32_t capacity;
  };

  void Adopt(const Tables& tables) {
    objects_ = tables.objects;
    tags_ = tables.tags;
    capacity_ = tables.capacity;
  }
  bool InUse(uint32_t index) const { return tags_[index] == static_cast<int32_t>(index + 1); }
  static void Drop(T* object) {
    if (object && object->count.Decrement() == 0) delete object;
  }
  void Swap(RefnumMap& other) noexcept {
    std::swap(capacity_, other.capacity_);
    std::swap(freeHead_, other.freeHead_);
    std::swap(objects_, other.objects_);
    std::swap(tags_, other.tags_);
  }

  uint32_t capacity_ = 0;
  int32_t freeHead_ = 0;
  T** objects_ = nullptr;
  int32_t* tags_ = nullptr;
};

}  // namespace kv::dkhbq::refnum
