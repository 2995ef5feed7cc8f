// PointerArray: a resizable array of 32-bit values held in a data-zone handle.
#pragma once

#include "base/dktypes.h"

class PointerArray {
 public:
  PointerArray() = default;
  ~PointerArray() { Free(); }
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;

  // Frees the values; the array is empty afterwards.
  void Free();
  int32 Count() const { return count_; }
  // 0 for an index outside 0 to Count() - 1.
  uint32 Get(int32 index) const;
  // 1 for an index outside 0 to Count() - 1.
  MgErr Set(int32 index, uint32 value);
  // Keeps the first min(count, Count()) values and zeroes the rest. 0 frees the values;
  // a negative count gives 1; a failure leaves the array empty and gives the memory code.
  MgErr Resize(int32 count);

 private:
  int32 count_ = 0;
  DSHandle values_ = nullptr;
};
