// Floating-point support: the unit's set-up, special values, polar form, constants, powers of ten.
#include "numeric/floatsupport.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "numeric/unaligned.h"

namespace {

using dk::numeric::ReadAs;

Extended gPowersOfTen[kPowersOfTenCount];
FloatingPointConstants gConstants;

// Builds an extended value from a 64-bit mantissa with its integer bit set and an unbiased
// exponent of that bit, from its bits, so no unit mode plays a part.
Extended ExtendedFromBits(uint64 mantissa, int32 unbiasedExponent) {
  uint8 bytes[kExtendedBytes];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8>(mantissa >> (8 * i));
  const int32 field = unbiasedExponent + 16383;
  bytes[8] = static_cast<uint8>(field);
  bytes[9] = static_cast<uint8>(field >> 8);
  return ReadExtended(bytes);
}

struct Mantissa {
  uint64 bits;
  int32 exponent;  // of the integer bit
};

Mantissa MantissaOf(Extended x) {
  uint8 bytes[kExtendedBytes];
  WriteExtended(x, bytes);
  Mantissa m{0, ((bytes[8] | (bytes[9] << 8)) & 0x7FFF) - 16383};
  for (int i = 7; i >= 0; --i) m.bits = (m.bits << 8) | bytes[i];
  return m;
}

// The square of a normal extended value, rounded to 64 bits, nearest with ties to even.
Extended SquareRounded(Extended x) {
  const Mantissa m = MantissaOf(x);
  const uint64 lo = m.bits & 0xFFFFFFFFu, hi = m.bits >> 32;
  // The 128-bit product from the 32-bit halves: hi*hi*2^64 + 2*hi*lo*2^32 + lo*lo.
  const uint64 ll = lo * lo, lh = lo * hi, hh = hi * hi;
  uint64 productLo = ll + (lh << 33);
  uint64 productHi = hh + (lh >> 31) + (productLo < ll ? 1 : 0);
  // Two mantissas with their top bits set give 127 or 128 bits.
  int32 exponent = 2 * m.exponent;
  if ((productHi >> 63) != 0) {
    ++exponent;
  } else {
    productHi = (productHi << 1) | (productLo >> 63);
    productLo <<= 1;
  }
  const bool half = (productLo >> 63) != 0;
  const bool sticky = (productLo << 1) != 0;
  if (half && (sticky || (productHi & 1) != 0) && ++productHi == 0) {
    productHi = uint64{1} << 63;
    ++exponent;
  }
  return ExtendedFromBits(productHi, exponent);
}

// Runs a piece of x87 arithmetic at 64-bit precision with rounding to nearest, whatever the
// thread's control word (Windows starts the threads a host makes at 53 bits), and puts the
// caller's control word back.
class ExtendedPrecisionScope {
 public:
  ExtendedPrecisionScope() {
    asm volatile("fnstcw %0" : "=m"(saved_));
    const uint16 wanted = static_cast<uint16>((saved_ & ~0x0F00u) | 0x0300u);
    asm volatile("fldcw %0" : : "m"(wanted));
  }
  ~ExtendedPrecisionScope() { asm volatile("fldcw %0" : : "m"(saved_)); }
  ExtendedPrecisionScope(const ExtendedPrecisionScope&) = delete;
  ExtendedPrecisionScope& operator=(const ExtendedPrecisionScope&) = delete;

 private:
  uint16 saved_ = 0;
};

}  // namespace

void InitFloatingPointUnit() {
  const uint16 controlWord = 0x037F;
  asm volatile("fninit\n\tfldcw %0" : : "m"(controlWord));
}

void FillPowersOfTen() {
  gPowersOfTen[0] = 1;
  gPowersOfTen[1] = 10;
  for (int32 i = 2; i < kPowersOfTenCount; ++i) gPowersOfTen[i] = SquareRounded(gPowersOfTen[i - 1]);
}

Extended PowerOfTenEntry(int32 index) {
  return (index >= 0 && index < kPowersOfTenCount) ? gPowersOfTen[index] : 0;
}

int32 ClassifySpecialFloat(const void* value, int32 typeCode) {
  if (!value) return kFloatOrdinary;
  Extended x;
  switch (typeCode) {
    case 9:
      x = ReadAs<float>(value);
      break;
    case 10:
      x = ReadAs<double>(value);
      break;
    case 11:
      x = ReadExtended(value);
      break;
    default:
      return kFloatOrdinary;
  }
  if (std::isnan(x)) return kFloatNaN;
  if (std::isinf(x)) return x < 0 ? kFloatNegInfinity : kFloatPosInfinity;
  return kFloatOrdinary;
}

int32 IsNegativeSingle(const void* value) { return value && ReadAs<float>(value) < 0 ? 1 : 0; }

int32 IsNegativeDouble(const void* value) { return value && ReadAs<double>(value) < 0 ? 1 : 0; }

int32 IsNegativeExtended(const void* value) {
  return value && (static_cast<const uint8*>(value)[9] & 0x80) != 0 ? 1 : 0;
}

PolarValue ComplexToPolar(Extended re, Extended im) {
  const ExtendedPrecisionScope precision;
  if (std::isnan(re)) return {re, re};
  if (re == 0) {
    if (im == 0) return {0, 0};
    if (std::isnan(im)) return {im, im};
    const Extended halfPi = std::numbers::pi_v<Extended> / 2;
    return {std::fabs(im), im < 0 ? -halfPi : halfPi};
  }
  const Extended angle = std::atan2(im, re);
  if (std::isnan(angle)) return {angle, angle};
  return {std::sqrt(re * re + im * im), angle};
}

const FloatingPointConstants& CurrentFloatingPointConstants() { return gConstants; }

void SetFloatingPointConstants() {
  std::memset(gConstants.nan, 0xFF, sizeof gConstants.nan);
  gConstants.singlePosInfinity = 0x7F800000u;
  gConstants.singleNegInfinity = 0xFF800000u;
  gConstants.doublePosInfinity = uint64{0x7FF00000u} << 32;
  gConstants.doubleNegInfinity = uint64{0xFFF00000u} << 32;
}
