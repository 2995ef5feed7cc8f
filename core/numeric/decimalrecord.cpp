// Exact conversion of extended values to decimal records.
#include "numeric/decimalrecord.h"

#include <cstring>

#include "numeric/bignum.h"

namespace {

using dk::numeric::BigNum;

constexpr int32 kExponentBias = 16383;
constexpr int32 kMantissaBits = 64;

struct Unpacked {
  bool negative;
  int32 exponentField;
  uint64 mantissa;
};

Unpacked Unpack(Extended x) {
  uint8 bytes[kExtendedBytes];
  WriteExtended(x, bytes);
  Unpacked u{};
  for (int i = 7; i >= 0; --i) u.mantissa = (u.mantissa << 8) | bytes[i];
  const int32 se = bytes[8] | (bytes[9] << 8);
  u.negative = (se & 0x8000) != 0;
  u.exponentField = se & 0x7FFF;
  return u;
}

// floor(2 * m * 2^b * 10^k), whether that floor dropped anything, and whether the result
// needs more than 64 bits.
struct Scaled {
  bool tooBig;
  uint64 twice;
  bool sticky;
};

Scaled ScaleTwice(uint64 m, int32 b, int32 k) {
  BigNum n(m);
  bool sticky = false;
  if (k > 0) n.MulPow10(k);
  const int32 shift = b + 1;
  if (shift > 0)
    n.ShiftLeft(shift);
  else
    sticky |= n.ShiftRightSticky(-shift);
  if (k < 0) sticky |= n.DivPow10Sticky(-k);
  if (n.BitLength() > 64) return {true, 0, sticky};
  return {false, n.Low64(), sticky};
}

uint64 Rounded(const Scaled& s) {
  uint64 q = s.twice >> 1;
  if ((s.twice & 1) != 0 && (s.sticky || (q & 1) != 0)) ++q;
  return q;
}

// m * 2^b * 10^k rounded to nearest, ties to even.
uint64 RoundScaled(uint64 m, int32 b, int32 k) { return Rounded(ScaleTwice(m, b, k)); }

// floor(log10(m * 2^b)) for m > 0, or one less or more.
int32 EstimatedDecimalExponent(uint64 m, int32 b) {
  const int32 bits = 64 - __builtin_clzll(m);
  // log10(2) is about 78913 / 2^18.
  const int64 binary = int64{bits} - 1 + b;
  return static_cast<int32>((binary * 78913) >> 18);
}

// floor(log10(m * 2^b)) for m > 0.
int32 DecimalExponent(uint64 m, int32 b) {
  int32 e = EstimatedDecimalExponent(m, b);
  for (;;) {
    const Scaled s = ScaleTwice(m, b, -e);
    if (s.tooBig || s.twice >= 20)
      ++e;
    else if (s.twice < 2)
      --e;
    else
      return e;
  }
}

uint64 PowerOfTen(int32 n) {
  uint64 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

void Fill(DecimalRecord* r, bool negative, uint64 digits, int32 exponent, int32 lastIndex) {
  std::memset(r->digits, 0, sizeof r->digits);
  for (int32 i = 0; i < kDecimalRecordDigits && digits != 0; ++i, digits /= 10) {
    const auto d = static_cast<uint8>(digits % 10);
    r->digits[i / 2] |= (i % 2 == 0) ? d : static_cast<uint8>(d << 4);
  }
  r->sign = negative ? 0x80 : 0;
  r->exponent = static_cast<int16>(exponent);
  r->lastDigitIndex = static_cast<int16>(lastIndex);
}

// Fills the record from m + 1 rounded digits whose first has exponent e. A carry into a new
// leading digit (the value rounded up to a power of ten) gives 1 and m zeros, a place higher.
void FillRounded(DecimalRecord* r, bool negative, uint64 q, int32 e, int32 m) {
  if (q == PowerOfTen(m + 1)) {
    q = PowerOfTen(m);
    ++e;
  }
  Fill(r, negative, q, e - m, m);
}

}  // namespace

void ExtendedToDecimalRecord(int32 digitRequest, Extended x, DecimalRecord* record) {
  if (!record) return;
  if (digitRequest > kDecimalRecordDigits) digitRequest = kDecimalRecordDigits;
  const Unpacked u = Unpack(x);
  if (u.exponentField == 0x7FFF) {
    // An all-ones exponent is an infinity when no fraction bit is set, else a NaN.
    if ((u.mantissa << 1) == 0)
      Fill(record, u.negative, 0, kDecimalExponentInfinity, 0);
    else
      Fill(record, false, 0, kDecimalExponentNaN, 0);
    return;
  }
  if (u.mantissa == 0) {
    const int32 m = digitRequest > 0 ? digitRequest - 1 : -digitRequest;
    Fill(record, u.negative, 0, -m, m);
    return;
  }
  // The value is mantissa * 2^b; a zero exponent field scales as the smallest normal one.
  const int32 b = (u.exponentField == 0 ? 1 : u.exponentField) - kExponentBias - (kMantissaBits - 1);
  if (digitRequest >= 1) {
    const int32 m = digitRequest - 1;
    // The digit count does not depend on the exponent: one scaling both checks the estimate
    // of the exponent and gives the digits.
    const uint64 low = 2 * PowerOfTen(m), high = 2 * PowerOfTen(m + 1);
    int32 e = EstimatedDecimalExponent(u.mantissa, b);
    for (;;) {
      const Scaled s = ScaleTwice(u.mantissa, b, m - e);
      if (s.tooBig || s.twice >= high) {
        ++e;
      } else if (s.twice < low) {
        --e;
      } else {
        FillRounded(record, u.negative, Rounded(s), e, m);
        return;
      }
    }
  }
  // A count of places after the decimal point: the digit count follows from the exponent.
  const int32 e = DecimalExponent(u.mantissa, b);
  const int32 t = e - digitRequest;
  if (t < -1) {
    Fill(record, u.negative, 0, digitRequest, -digitRequest);
    return;
  }
  if (t == -1) {
    // Below a unit of the last requested place: that place rounds to 0 or 1.
    Fill(record, u.negative, RoundScaled(u.mantissa, b, -digitRequest), digitRequest, 0);
    return;
  }
  const int32 m = t < kDecimalRecordDigits - 1 ? t : kDecimalRecordDigits - 1;
  FillRounded(record, u.negative, RoundScaled(u.mantissa, b, m - e), e, m);
}
