// AbsTime arithmetic over 64-bit halves (32-bit targets have no 128-bit integer type), and the
// unit and epoch conversions with their overflow detection.
#include "time/absolutetime.h"

#include <cstring>
#include <limits>

namespace kv::hbq {
namespace {

// An unsigned 128-bit magnitude.
struct U128 {
  uint64_t lo = 0;
  uint64_t hi = 0;
};

constexpr uint64_t kHalfUnit = uint64_t(1) << 63;
constexpr U128 kMagnitudeOfMinimum = {0, kHalfUnit};  // 2^127

bool IsNegative(const AbsTime& t) { return t.seconds < 0; }

U128 Bits(const AbsTime& t) { return {t.fraction, uint64_t(t.seconds)}; }

AbsTime FromBits(const U128& v) { return AbsTime::FromParts(int64_t(v.hi), v.lo); }

U128 Add(const U128& a, const U128& b) {
  U128 r;
  r.lo = a.lo + b.lo;
  r.hi = a.hi + b.hi + (r.lo < a.lo ? 1 : 0);
  return r;
}

U128 Negate(const U128& a) { return Add({~a.lo, ~a.hi}, {1, 0}); }

bool Less(const U128& a, const U128& b) { return a.hi < b.hi || (a.hi == b.hi && a.lo < b.lo); }

// |t|; the magnitude of Minimum is 2^127, which an unsigned 128-bit value holds.
U128 Magnitude(const AbsTime& t) { return IsNegative(t) ? Negate(Bits(t)) : Bits(t); }

// A magnitude with a sign back to a time; overflow tells whether the true value lies outside
// the signed 128-bit range (the low 128 bits are returned either way).
AbsTime WithSign(const U128& magnitude, bool negative, bool beyond128, bool* overflow) {
  bool fits = !beyond128 && (Less(magnitude, kMagnitudeOfMinimum) ||
                             (negative && magnitude.hi == kHalfUnit && magnitude.lo == 0));
  if (overflow) *overflow = !fits;
  return FromBits(negative ? Negate(magnitude) : magnitude);
}

// A 256-bit unsigned number as eight 32-bit limbs, least significant first.
struct U256 {
  uint32_t w[8] = {};
};

U256 Widen(const U128& a) {
  U256 r;
  r.w[0] = uint32_t(a.lo);
  r.w[1] = uint32_t(a.lo >> 32);
  r.w[2] = uint32_t(a.hi);
  r.w[3] = uint32_t(a.hi >> 32);
  return r;
}

U256 Multiply(const U128& a, const U128& b) {
  U256 x = Widen(a), y = Widen(b), r;
  for (int i = 0; i < 4; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 4; ++j) {
      uint64_t cur = uint64_t(x.w[i]) * y.w[j] + r.w[i + j] + carry;
      r.w[i + j] = uint32_t(cur);
      carry = cur >> 32;
    }
    r.w[i + 4] = uint32_t(carry);
  }
  return r;
}

// 128 bits of a 256-bit number starting at limb `first`.
U128 Slice(const U256& v, int first) {
  return {uint64_t(v.w[first]) | (uint64_t(v.w[first + 1]) << 32),
          uint64_t(v.w[first + 2]) | (uint64_t(v.w[first + 3]) << 32)};
}

// Fixed-point product of magnitudes: the 256-bit product shifted right by 64, rounded to the
// nearest unit of 2^-64 with halves up. beyond128 reports a product of 2^128 or more.
U128 FixedProduct(const U128& a, const U128& b, bool* beyond128) {
  U256 p = Multiply(a, b);
  U128 r = Slice(p, 2);
  bool high = p.w[6] != 0 || p.w[7] != 0;
  if (p.w[1] & 0x80000000u) {
    r = Add(r, {1, 0});
    if (r.lo == 0 && r.hi == 0) high = true;
  }
  *beyond128 = high;
  return r;
}

// Fixed-point quotient of magnitudes, (a * 2^64) / b truncated, by binary long division.
// beyond128 reports a quotient of 2^128 or more.
U128 FixedQuotient(const U128& a, const U128& b, bool* beyond128) {
  // Dividend a * 2^64 is 192 bits: limbs 2..7 of a U256.
  U256 dividend;
  dividend.w[2] = uint32_t(a.lo);
  dividend.w[3] = uint32_t(a.lo >> 32);
  dividend.w[4] = uint32_t(a.hi);
  dividend.w[5] = uint32_t(a.hi >> 32);
  // The remainder stays below 2b < 2^129: three 64-bit words are enough.
  uint64_t rem[3] = {0, 0, 0};
  uint64_t quotient[3] = {0, 0, 0};
  for (int bit = 191; bit >= 0; --bit) {
    rem[2] = (rem[2] << 1) | (rem[1] >> 63);
    rem[1] = (rem[1] << 1) | (rem[0] >> 63);
    rem[0] = (rem[0] << 1) | ((dividend.w[bit / 32] >> (bit % 32)) & 1u);
    bool geq = rem[2] != 0 || rem[1] > b.hi || (rem[1] == b.hi && rem[0] >= b.lo);
    if (geq) {
      uint64_t borrow0 = rem[0] < b.lo ? 1 : 0;
      rem[0] -= b.lo;
      uint64_t borrow1 = rem[1] < b.hi ? 1 : 0;
      rem[1] -= b.hi;
      if (rem[1] < borrow0) borrow1 = 1;
      rem[1] -= borrow0;
      rem[2] -= borrow1;
      quotient[bit / 64] |= uint64_t(1) << (bit % 64);
    }
  }
  *beyond128 = quotient[2] != 0;
  return {quotient[0], quotient[1]};
}

AbsTime SignedProduct(const AbsTime& a, const AbsTime& b, bool* overflow) {
  bool beyond = false;
  U128 m = FixedProduct(Magnitude(a), Magnitude(b), &beyond);
  return WithSign(m, IsNegative(a) != IsNegative(b), beyond, overflow);
}

AbsTime SignedQuotient(const AbsTime& a, const AbsTime& b, bool* overflow) {
  bool beyond = false;
  U128 m = FixedQuotient(Magnitude(a), Magnitude(b), &beyond);
  return WithSign(m, IsNegative(a) != IsNegative(b), beyond, overflow);
}

void SetStatus(int32_t* status, int32_t value) {
  if (*status >= 0) *status = value;
}

struct UnitFactor {
  uint32_t code;
  uint32_t factorHigh;  // the factor is factorHigh * 10^9 + factorLow
  uint32_t factorLow;
  bool perSecond;  // units per second, else seconds per unit
};

constexpr UnitFactor kUnits[] = {
    {kUnitAttosecond, 1000000000u, 0, true},  {kUnitFemtosecond, 1000000u, 0, true},
    {kUnitPicosecond, 1000u, 0, true},        {kUnitNanosecond, 1u, 0, true},
    {kUnit100Nanoseconds, 0, 10000000u, true}, {kUnitMicrosecond, 0, 1000000u, true},
    {kUnitMillisecond, 0, 1000u, true},       {kUnitSecond, 0, 1u, true},
    {kUnitMinute, 0, 60u, false},             {kUnitHour, 0, 3600u, false},
    {kUnitDay, 0, 86400u, false},
};

const UnitFactor* FindUnit(uint32_t code) {
  for (const UnitFactor& u : kUnits) {
    if (u.code == code) return &u;
  }
  return nullptr;
}

struct EpochOffset {
  int32_t year;
  int64_t secondsFrom1904;
};

constexpr EpochOffset kEpochs[] = {
    {1, -60052752000LL},
    {1601, -9561628800LL},
    {1970, 2082844800LL},
};

// The count after dropping the fraction and rounding, as a magnitude and a sign; the range
// test against [-limitNegative, limitPositive] sets the out-of-range status.
uint64_t RoundedCount(const AbsTime& time, uint32_t unit, int32_t rounding, int32_t* status,
                      uint64_t limitPositive, uint64_t limitNegative, bool* negative) {
  AbsTime units = time;
  ConvertAbsTimeUnits(kFromSeconds, unit, units, status);
  U128 m = Magnitude(units);
  *negative = IsNegative(units);
  uint64_t count = m.hi;
  uint64_t dropped = m.lo;
  switch (rounding) {
    case kRoundToNearestEven:
      if (dropped > kHalfUnit || (dropped == kHalfUnit && (count & 1))) ++count;
      break;
    case kRoundTowardZero:
      break;
    case kRoundTowardPlusInfinity:
      if (!*negative && dropped != 0) ++count;
      break;
    case kRoundTowardMinusInfinity:
      if (*negative && dropped != 0) ++count;
      break;
    default:
      SetStatus(status, kAbsTimeInvalidArgument);
      break;
  }
  // A magnitude with a fraction is below 2^127, so count + 1 cannot wrap.
  if (count > (*negative ? limitNegative : limitPositive)) SetStatus(status, kAbsTimeOutOfRange);
  return count;
}

}  // namespace

AbsTime::AbsTime(double secondsSinceEpoch) : fraction(0), seconds(0) {
  uint64_t bits;
  std::memcpy(&bits, &secondsSinceEpoch, sizeof bits);
  bool negative = (bits >> 63) != 0;
  int exponent = int((bits >> 52) & 0x7FF);
  if (exponent == 0x7FF) {
    *this = negative ? Minimum : Maximum;
    return;
  }
  if (exponent == 0) return;  // zero or subnormal: below 2^-64
  uint64_t mantissa = (bits & ((uint64_t(1) << 52) - 1)) | (uint64_t(1) << 52);
  // value = mantissa * 2^(exponent - 1075); in units of 2^-64 that is a shift by exponent - 1011.
  int shift = exponent - 1011;
  if (shift > 74) {  // |value| >= 2^63 s: saturate
    *this = negative ? Minimum : Maximum;
    return;
  }
  U128 m;
  if (shift >= 64) {
    m.hi = mantissa << (shift - 64);
  } else if (shift > 0) {
    m.lo = mantissa << shift;
    m.hi = mantissa >> (64 - shift);
  } else if (shift > -64) {
    m.lo = mantissa >> -shift;
  }
  *this = FromBits(negative ? Negate(m) : m);
}

AbsTime::AbsTime(double wholePart, double fractionPart) : AbsTime(wholePart) {
  AbsTime other(fractionPart);
  bool bothSameSign = IsNegative(*this) == IsNegative(other);
  bool negative = IsNegative(*this);
  *this += other;
  if (bothSameSign && IsNegative(*this) != negative) *this = negative ? Minimum : Maximum;
}

AbsTime AbsTime::FromFileTime(uint64_t ticks) {
  int64_t d = int64_t(ticks - 95616288000000000ULL);
  AbsTime t(int32_t(0));
  t.seconds = d / 10000000;
  return t + AbsTime(double(d % 10000000) / 1e7);
}

long double AbsTime::ToLongDouble() const {
  // Built from its bits: x87 arithmetic would round to the thread's precision control, which
  // a host's threads set to 53 bits.
  static_assert(std::numeric_limits<long double>::digits == 64 && sizeof(long double) >= 10);
  U128 m = Magnitude(*this);
  if (m.hi == 0 && m.lo == 0) return 0.0L;
  int top = m.hi ? 127 - __builtin_clzll(m.hi) : 63 - __builtin_clzll(m.lo);
  // The 64 bits from the top one down, rounded to nearest with ties to even.
  uint64_t mantissa;
  bool roundUp = false;
  if (top <= 63) {
    mantissa = m.lo << (63 - top);
  } else {
    int drop = top - 63;  // 1 to 64 bits below the mantissa
    mantissa = drop == 64 ? m.hi : (m.hi << (64 - drop)) | (m.lo >> drop);
    uint64_t half = drop == 64 ? kHalfUnit : uint64_t(1) << (drop - 1);
    uint64_t rest = drop == 64 ? m.lo : m.lo & ((uint64_t(1) << drop) - 1);
    roundUp = rest > half || (rest == half && (mantissa & 1));
  }
  int exponent = top - 64;  // value = mantissa * 2^(exponent - 63) in units of 2^0
  if (roundUp && ++mantissa == 0) {
    mantissa = kHalfUnit;
    ++exponent;
  }
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &mantissa, 8);
  uint16_t signAndExponent = uint16_t(16383 + exponent) | (IsNegative(*this) ? 0x8000 : 0);
  std::memcpy(bytes + 8, &signAndExponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

double AbsTime::FractionOfSecond() const {
  double v = double(fraction) * 0x1p-64;
  // The conversion of 64 fraction bits may round up to 1: within a double's precision the
  // value is then the next whole second.
  return (1.0 - v <= 0x1p-52) ? 0.0 : v;
}

AbsTime& AbsTime::operator+=(const AbsTime& other) {
  *this = FromBits(Add(Bits(*this), Bits(other)));
  return *this;
}

AbsTime& AbsTime::operator-=(const AbsTime& other) {
  *this = FromBits(Add(Bits(*this), Negate(Bits(other))));
  return *this;
}

AbsTime& AbsTime::operator*=(const AbsTime& other) {
  *this = SignedProduct(*this, other, nullptr);
  return *this;
}

AbsTime& AbsTime::operator/=(const AbsTime& divisor) {
  *this = SignedQuotient(*this, divisor, nullptr);
  return *this;
}

void AbsTime::Shift(int32_t bits, bool signFill) {
  uint64_t fill = (signFill && IsNegative(*this)) ? UINT64_MAX : 0;
  U128 v = Bits(*this);
  if (bits <= -128) {
    v = {0, 0};
  } else if (bits >= 128) {
    v = {fill, fill};
  } else if (bits < 0) {
    int n = -bits;
    if (n >= 64) {
      v = {0, v.lo << (n - 64)};
    } else {
      v = {v.lo << n, (v.hi << n) | (v.lo >> (64 - n))};
    }
  } else if (bits > 0) {
    int n = bits;
    if (n >= 64) {
      v = {n == 64 ? v.hi : (v.hi >> (n - 64)) | (fill << (128 - n)), fill};
    } else {
      v = {(v.lo >> n) | (v.hi << (64 - n)), (v.hi >> n) | (fill << (64 - n))};
    }
  }
  *this = FromBits(v);
}

int64_t AbsTime::ToCount64(uint32_t unit, int32_t rounding, int32_t* status) const {
  int32_t ownStatus = 0;
  if (!status) status = &ownStatus;
  bool negative = false;
  uint64_t count =
      RoundedCount(*this, unit, rounding, status, uint64_t(INT64_MAX), kHalfUnit, &negative);
  return int64_t(negative ? 0 - count : count);
}

int32_t AbsTime::ToCount32(uint32_t unit, int32_t rounding, int32_t* status) const {
  int32_t ownStatus = 0;
  if (!status) status = &ownStatus;
  bool negative = false;
  uint64_t count = RoundedCount(*this, unit, rounding, status, uint64_t(INT32_MAX),
                                uint64_t(1) << 31, &negative);
  return int32_t(uint32_t(negative ? 0 - count : count));
}

int64_t AbsTime::ToCountSinceEpoch(int32_t epochYear, uint32_t unit, int32_t rounding,
                                   int32_t* status) const {
  int32_t ownStatus = 0;
  if (!status) status = &ownStatus;
  AbsTime shifted = *this;
  ShiftEpoch(kFromSeconds, epochYear, shifted, status);
  return shifted.ToCount64(unit, rounding, status);
}

void ConvertAbsTimeUnits(int32_t direction, uint32_t unit, AbsTime& time, int32_t* status) {
  int32_t ownStatus = 0;
  if (!status) status = &ownStatus;
  const UnitFactor* u = FindUnit(unit);
  if (!u) {
    SetStatus(status, kAbsTimeInvalidArgument);
    return;
  }
  AbsTime factor = AbsTime::FromParts(int64_t(u->factorHigh) * 1000000000 + u->factorLow, 0);
  bool multiply = (direction == kFromSeconds) == u->perSecond;
  bool overflow = false;
  time = multiply ? SignedProduct(time, factor, &overflow)
                  : SignedQuotient(time, factor, &overflow);
  if (overflow) SetStatus(status, kAbsTimeOutOfRange);
}

void ShiftEpoch(int32_t direction, int32_t epochYear, AbsTime& time, int32_t* status) {
  int32_t ownStatus = 0;
  if (!status) status = &ownStatus;
  for (const EpochOffset& e : kEpochs) {
    if (e.year != epochYear) continue;
    int64_t result = 0;
    bool overflow = direction == kTowardSeconds
                        ? __builtin_add_overflow(time.seconds, e.secondsFrom1904, &result)
                        : __builtin_sub_overflow(time.seconds, e.secondsFrom1904, &result);
    time.seconds = result;
    if (overflow) SetStatus(status, kAbsTimeOutOfRange);
    return;
  }
  SetStatus(status, kAbsTimeInvalidArgument);
}

}  // namespace kv::hbq
