// The fixed-capacity big integer of the decimal conversion.
#include "numeric/bignum.h"

namespace dk::numeric {

namespace {
// The largest power of ten below 2^32, so it fits in one factor for MulSmall and DivSmall.
constexpr uint32 kTenToThe9 = 1000000000u;
constexpr uint32 kPow10[10] = {1,      10,      100,      1000,      10000,
                               100000, 1000000, 10000000, 100000000, 1000000000};
}  // namespace

BigNum::BigNum(uint64 v) {
  // Limbs are stored low first. Trim then drops zero high limbs, so a value of 0 ends with used_ 0
  // and IsZero holds.
  limbs_[0] = static_cast<uint32>(v);
  limbs_[1] = static_cast<uint32>(v >> 32);
  used_ = 2;
  Trim();
}

void BigNum::Trim() {
  while (used_ > 0 && limbs_[used_ - 1] == 0) --used_;
}

uint64 BigNum::Low64() const {
  uint64 v = used_ > 0 ? limbs_[0] : 0;
  if (used_ > 1) v |= uint64{limbs_[1]} << 32;
  return v;
}

int32 BigNum::BitLength() const {
  if (used_ == 0) return 0;
  // Trim keeps the top limb non-zero, so __builtin_clz is defined here. For example, limbs {x, 1}
  // give 32 + (32 - 31) = 33 bits.
  return (used_ - 1) * 32 + (32 - __builtin_clz(limbs_[used_ - 1]));
}

void BigNum::MulSmall(uint32 factor) {
  uint64 carry = 0;
  for (int32 i = 0; i < used_; ++i) {
    // This cannot overflow: (2^32-1)^2 + (2^32-1) is less than 2^64.
    const uint64 p = uint64{limbs_[i]} * factor + carry;
    limbs_[i] = static_cast<uint32>(p);
    carry = p >> 32;
  }
  // A carry beyond kLimbs limbs is dropped.
  if (carry != 0 && used_ < kLimbs) limbs_[used_++] = static_cast<uint32>(carry);
}

void BigNum::MulPow10(int32 power) {
  for (; power >= 9; power -= 9) MulSmall(kTenToThe9);
  if (power > 0) MulSmall(kPow10[power]);
}

void BigNum::ShiftLeft(int32 bits) {
  if (used_ == 0 || bits <= 0) return;
  const int32 words = bits / 32;
  const int32 rest = bits % 32;
  // One extra limb catches the bits pushed out of the top word. The cap at kLimbs discards
  // anything above it.
  int32 newUsed = used_ + words + 1;
  if (newUsed > kLimbs) newUsed = kLimbs;
  // The loop runs top down and reads only limbs at or below i, so each source limb is read before
  // it is overwritten.
  for (int32 i = newUsed - 1; i >= 0; --i) {
    const int32 src = i - words;
    uint32 hi = (src >= 0 && src < used_) ? limbs_[src] : 0;
    uint32 lo = (src - 1 >= 0 && src - 1 < used_) ? limbs_[src - 1] : 0;
    limbs_[i] = rest == 0 ? hi : (hi << rest) | (lo >> (32 - rest));
  }
  used_ = newUsed;
  Trim();
}

uint32 BigNum::DivSmall(uint32 divisor) {
  uint64 rem = 0;
  for (int32 i = used_ - 1; i >= 0; --i) {
    // rem is always below divisor, so the quotient of cur fits in 32 bits.
    const uint64 cur = (rem << 32) | limbs_[i];
    limbs_[i] = static_cast<uint32>(cur / divisor);
    rem = cur % divisor;
  }
  Trim();
  return static_cast<uint32>(rem);
}

bool BigNum::ShiftRightSticky(int32 bits) {
  if (bits <= 0 || used_ == 0) return false;
  const int32 words = bits / 32;
  const int32 rest = bits % 32;
  bool sticky = false;
  for (int32 i = 0; i < words && i < used_; ++i) sticky |= limbs_[i] != 0;
  // Sticky collects the dropped whole words plus the low `rest` bits of the first limb that is
  // kept.
  if (words < used_ && rest != 0) sticky |= (limbs_[words] & ((uint32{1} << rest) - 1)) != 0;
  // Every limb is shifted out, so the value becomes zero.
  if (words >= used_) {
    used_ = 0;
    return sticky;
  }
  const int32 newUsed = used_ - words;
  for (int32 i = 0; i < newUsed; ++i) {
    const uint32 lo = limbs_[i + words];
    const uint32 hi = i + words + 1 < used_ ? limbs_[i + words + 1] : 0;
    limbs_[i] = rest == 0 ? lo : (lo >> rest) | (hi << (32 - rest));
  }
  used_ = newUsed;
  Trim();
  return sticky;
}

bool BigNum::DivPow10Sticky(int32 power) {
  // Dividing by each factor in turn floors exactly as one division by their product, and
  // the product divides evenly only when every step does.
  bool sticky = false;
  for (; power >= 9; power -= 9) sticky |= DivSmall(kTenToThe9) != 0;
  if (power > 0) sticky |= DivSmall(kPow10[power]) != 0;
  return sticky;
}

int Compare(const BigNum& a, const BigNum& b) {
  // Trim leaves no zero high limbs, so a longer value is always the larger one. Equal lengths are
  // compared from the top limb down.
  if (a.used_ != b.used_) return a.used_ < b.used_ ? -1 : 1;
  for (int32 i = a.used_ - 1; i >= 0; --i)
    if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
  return 0;
}

}  // namespace dk::numeric
