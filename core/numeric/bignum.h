// A fixed-capacity unsigned big integer for exact decimal conversion of extended values.
#pragma once

#include "base/dktypes.h"

namespace dk::numeric {

// Enough 32-bit limbs for the largest extended value times the largest power of ten that
// a conversion applies (about 16600 bits), with room to spare.
class BigNum {
 public:
  static constexpr int32 kLimbs = 560;

  BigNum() = default;
  explicit BigNum(uint64 v);

  bool IsZero() const { return used_ == 0; }
  // Only valid when the value fits in 64 bits.
  uint64 Low64() const;
  int32 BitLength() const;

  void MulSmall(uint32 factor);
  void MulPow10(int32 power);
  void ShiftLeft(int32 bits);
  // Divides in place; the remainder is returned.
  uint32 DivSmall(uint32 divisor);
  // Shifts right; answers whether any bit shifted out was set.
  bool ShiftRightSticky(int32 bits);
  // Divides in place by ten to `power`; answers whether the division left a remainder.
  bool DivPow10Sticky(int32 power);

  friend int Compare(const BigNum& a, const BigNum& b);

 private:
  void Trim();
  // Only the first used_ limbs hold the value; the rest are never read.
  uint32 limbs_[kLimbs];
  int32 used_ = 0;
};

}  // namespace dk::numeric
