// AbsTime: the 16-byte timestamp, its 128-bit fixed-point arithmetic and its conversions to
// counts of time units and between epochs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::hbq {

// Conversion status values. A status that already holds a negative value keeps it.
constexpr int32_t kAbsTimeInvalidArgument = -50003;  // unit code, epoch or rounding mode unknown
constexpr int32_t kAbsTimeOutOfRange = -50175;       // the result does not fit its target

// Time units by their 32-bit code.
enum AbsTimeUnit : uint32_t {
  kUnitAttosecond = 0x36CAD7B7,
  kUnitFemtosecond = 0x36CAD7BA,
  kUnitPicosecond = 0x36CAD7BD,
  kUnitNanosecond = 0x36CAD7C0,
  kUnit100Nanoseconds = 0x36CAD7C2,
  kUnitMicrosecond = 0x36CAD7C3,
  kUnitMillisecond = 0x36CAD7C6,
  kUnitSecond = 0x36CAD7C9,
  kUnitMinute = 0x36CAD7CB,
  kUnitHour = 0x36CAD7CD,
  kUnitDay = 0x36CAD7CF,
};

// Rounding modes of the conversions to whole counts.
enum AbsTimeRounding : int32_t {
  kRoundToNearestEven = 1,
  kRoundTowardZero = 2,
  kRoundTowardPlusInfinity = 3,
  kRoundTowardMinusInfinity = 4,
};

// Directions of ConvertAbsTimeUnits and ShiftEpoch.
constexpr int32_t kTowardSeconds = 1;  // units to seconds; a count since an epoch to one since 1904
constexpr int32_t kFromSeconds = 2;    // seconds to units; a count since 1904 to one since an epoch

// One signed 128-bit two's-complement number of seconds since 1904-01-01 00:00 UTC with 64
// fraction bits, little-endian: a negative time has its seconds rounded down and a
// non-negative fraction.
class AbsTime {
 public:
  uint64_t fraction;  // units of 2^-64 s
  int64_t seconds;

  static const AbsTime Maximum;
  static const AbsTime Minimum;  // also stands for "no time"

  constexpr AbsTime() : fraction(0), seconds(0) {}
  constexpr AbsTime(int32_t wholeSeconds) : fraction(0), seconds(wholeSeconds) {}
  constexpr AbsTime(uint32_t wholeSeconds) : fraction(0), seconds(wholeSeconds) {}
  // Exact below 2^-64 s; infinities, NaNs and finite values beyond the range saturate to
  // Maximum or Minimum by their sign.
  AbsTime(double secondsSinceEpoch);
  // The sum of the two conversions, saturated like a single one.
  AbsTime(double wholePart, double fractionPart);
  static constexpr AbsTime FromParts(int64_t secondsPart, uint64_t fractionPart) {
    AbsTime t;
    t.seconds = secondsPart;
    t.fraction = fractionPart;
    return t;
  }

  AbsTime& operator=(double secondsSinceEpoch) { return *this = AbsTime(secondsSinceEpoch); }

  // A count of 100-nanosecond ticks since 1601-01-01 (a Windows file time).
  static AbsTime FromFileTime(uint64_t ticks);
  template <class FileTimeRecord>
    requires requires(const FileTimeRecord& f) {
      f.dwLowDateTime;
      f.dwHighDateTime;
    }
  static AbsTime FromFileTime(const FileTimeRecord& f) {
    return FromFileTime((uint64_t(f.dwHighDateTime) << 32) | uint64_t(f.dwLowDateTime));
  }

  long double ToLongDouble() const;
  // The part below the whole second, from 0 up to (not including) 1.
  double FractionOfSecond() const;

  AbsTime& operator+=(const AbsTime& other);
  AbsTime& operator-=(const AbsTime& other);
  AbsTime& operator*=(const AbsTime& other);
  AbsTime& operator/=(const AbsTime& divisor);  // divisor must not be zero

  // A negative count shifts left, a positive one right; fill bits are ones when signFill is
  // set and the value is negative.
  void Shift(int32_t bits, bool signFill);

  int64_t ToCount64(uint32_t unit, int32_t rounding, int32_t* status) const;
  int32_t ToCount32(uint32_t unit, int32_t rounding, int32_t* status) const;
  int64_t ToCountSinceEpoch(int32_t epochYear, uint32_t unit, int32_t rounding,
                            int32_t* status) const;

  friend bool operator==(const AbsTime& a, const AbsTime& b) {
    return a.fraction == b.fraction && a.seconds == b.seconds;
  }
  friend bool operator<(const AbsTime& a, const AbsTime& b) {
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.fraction < b.fraction);
  }
  friend bool operator>(const AbsTime& a, const AbsTime& b) { return b < a; }
  friend bool operator<=(const AbsTime& a, const AbsTime& b) { return !(b < a); }
  friend bool operator>=(const AbsTime& a, const AbsTime& b) { return !(a < b); }
  friend AbsTime operator+(AbsTime a, const AbsTime& b) { return a += b; }
  friend AbsTime operator-(AbsTime a, const AbsTime& b) { return a -= b; }
  friend AbsTime operator*(AbsTime a, const AbsTime& b) { return a *= b; }
  friend AbsTime operator/(AbsTime a, const AbsTime& b) { return a /= b; }
};

static_assert(sizeof(AbsTime) == 16 && offsetof(AbsTime, fraction) == 0 &&
              offsetof(AbsTime, seconds) == 8);

inline constexpr AbsTime AbsTime::Maximum = AbsTime::FromParts(INT64_MAX, UINT64_MAX);
inline constexpr AbsTime AbsTime::Minimum = AbsTime::FromParts(INT64_MIN, 0);

// Seconds to units (kFromSeconds) or units to seconds (any other direction), in place.
void ConvertAbsTimeUnits(int32_t direction, uint32_t unit, AbsTime& time, int32_t* status);
// Moves a time between the 1904 epoch and the epoch of year 1, 1601 or 1970, in place:
// kTowardSeconds adds the epoch's offset, any other direction subtracts it.
void ShiftEpoch(int32_t direction, int32_t epochYear, AbsTime& time, int32_t* status);

}  // namespace kv::hbq
