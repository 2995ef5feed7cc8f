// AbsTime: construction, 128-bit arithmetic, unit and epoch conversions with their statuses.
#include "time/absolutetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kv::hbq {
namespace {

// As a fraction, 2^63 of 2^64 is half a second.
constexpr uint64_t kHalf = uint64_t(1) << 63;
// 9561628800 seconds from 1601 to AbsTime's zero, at 10^7 ticks per second.
constexpr uint64_t kTicksAt1904 = 95616288000000000ULL;

// Negative values keep floor seconds and a positive fraction: -3.25 is -4 plus 3 * 2^62 / 2^64 =
// 0.75. Magnitudes of 2^63 or more, infinities and NaNs saturate, with the sign choosing Maximum
// or Minimum.
TEST(AbsTime, DoublesConvertExactlyAndSaturateBeyondTheRange) {
  struct Case {
    double value;
    AbsTime expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {0.0, AbsTime::FromParts(0, 0)},
      {0.5, AbsTime::FromParts(0, kHalf)},
      {-0.5, AbsTime::FromParts(-1, kHalf)},
      {-3.25, AbsTime::FromParts(-4, 3 * (kHalf >> 1))},
      {0x1p-64, AbsTime::FromParts(0, 1)},
      {0x1p-65, AbsTime::FromParts(0, 0)},
      {0x1p62, AbsTime::FromParts(int64_t(1) << 62, 0)},
      {-0x1p63, AbsTime::Minimum},
      {0x1p63, AbsTime::Maximum},
      {1e300, AbsTime::Maximum},
      {-1e300, AbsTime::Minimum},
      {inf, AbsTime::Maximum},
      {-inf, AbsTime::Minimum},
      {std::numeric_limits<double>::quiet_NaN(), AbsTime::Maximum},
      {-std::numeric_limits<double>::quiet_NaN(), AbsTime::Minimum},
  };
  for (const Case& c : cases) {
    AbsTime t(c.value);
    EXPECT_EQ(t.seconds, c.expected.seconds) << c.value;
    EXPECT_EQ(t.fraction, c.expected.fraction) << c.value;
  }
  // The two-part constructor adds its parts, so 2.0 and 0.25 make 2.25.
  AbsTime sum(2.0, 0.25);
  EXPECT_EQ(sum, AbsTime(2.25));
  // 2^62 + 2^62 reaches 2^63, which saturates to Maximum.
  EXPECT_EQ(AbsTime(0x1p62, 0x1p62), AbsTime::Maximum);
}

TEST(AbsTime, FileTimesCountFrom1601) {
  AbsTime epoch = AbsTime::FromFileTime(kTicksAt1904);
  EXPECT_EQ(epoch, AbsTime::FromParts(0, 0));
  EXPECT_EQ(AbsTime::FromFileTime(0), AbsTime::FromParts(-9561628800LL, 0));
  // One tick of 100 ns is 1e-7 s on either side of zero.
  EXPECT_EQ(AbsTime::FromFileTime(kTicksAt1904 + 1), AbsTime(1e-7));
  EXPECT_EQ(AbsTime::FromFileTime(kTicksAt1904 - 1), AbsTime(-1e-7));
  struct Record {
    uint32_t dwLowDateTime;
    uint32_t dwHighDateTime;
  };
  // A record with FILETIME's low and high halves; 25000000 ticks are 2.5 s.
  Record r{uint32_t(kTicksAt1904 + 25000000), uint32_t((kTicksAt1904 + 25000000) >> 32)};
  EXPECT_EQ(AbsTime::FromFileTime(r), AbsTime(2.5));
  int32_t status = 0;
  // Counting back since 1601 in 100-nanosecond units gives the same ticks with status 0.
  EXPECT_EQ(AbsTime(2.5).ToCountSinceEpoch(1601, kUnit100Nanoseconds, kRoundToNearestEven,
                                           &status),
            int64_t(kTicksAt1904 + 25000000));
  EXPECT_EQ(status, 0);
}

TEST(AbsTime, ReadsBackAsFloatAndFraction) {
  EXPECT_EQ(AbsTime(-3.25).ToLongDouble(), -3.25L);
  EXPECT_EQ(AbsTime(1e9 + 0.5).ToLongDouble(), 1e9L + 0.5L);
  // 64 significant bits, beyond a double; and rounding of what an 80-bit float cannot hold.
  EXPECT_EQ(AbsTime::FromParts(0x7FFFFFFF, 0xFFFFFFFF00000000ULL).ToLongDouble(),
            0x1p31L - 0x1p-32L);
  // 1 + 2^-64 needs 65 bits and rounds down to 1.
  EXPECT_EQ(AbsTime::FromParts(1, 0x0000000000000001ULL).ToLongDouble(), 1.0L);
  // 3 * 2^-64 lies halfway between 2^-63 and 2^-62, and the tie goes to the even neighbour, 2^-62.
  EXPECT_EQ(AbsTime::FromParts(1, 0x0000000000000003ULL).ToLongDouble(), 1.0L + 0x1p-62L);
  EXPECT_EQ(AbsTime::FromParts(1, 0x8000000000000000ULL).ToLongDouble(), 1.5L);
  EXPECT_EQ(AbsTime::FromParts(0, 1).ToLongDouble(), 0x1p-64L);
  // Maximum, 2^63 - 2^-64, rounds up to 2^63.
  EXPECT_EQ(AbsTime::Maximum.ToLongDouble(), 0x1p63L);
  EXPECT_EQ(AbsTime::Minimum.ToLongDouble(), -0x1p63L);
  EXPECT_EQ(AbsTime().ToLongDouble(), 0.0L);
  // The fraction is measured from the floor second: -3.25 is -4 + 0.75.
  EXPECT_EQ(AbsTime(-3.25).FractionOfSecond(), 0.75);
  // A fraction that a double rounds to 1 is the next whole second, not a fraction.
  EXPECT_EQ(AbsTime::FromParts(5, UINT64_MAX).FractionOfSecond(), 0.0);
}

// Seconds and fraction compare as one signed 128-bit number, with integer operands on either side.
TEST(AbsTime, ComparesAndAddsAsOneSignedNumber) {
  EXPECT_LT(AbsTime::Minimum, AbsTime(-1));
  EXPECT_LT(AbsTime(-1), AbsTime(-0.5));
  EXPECT_LT(AbsTime(0.25), AbsTime::Maximum);
  EXPECT_GT(AbsTime(2), AbsTime(1.75));
  EXPECT_TRUE(AbsTime(7) == 7);
  EXPECT_TRUE(AbsTime(7) != uint32_t(8));
  AbsTime t(0.75);
  t += AbsTime(0.5);
  EXPECT_EQ(t, AbsTime(1.25));
  t -= AbsTime(2);
  EXPECT_EQ(t, AbsTime(-0.75));
  // 3 - 0.5 with the integer on the left.
  EXPECT_EQ(int32_t(3) - AbsTime(0.5), AbsTime(2.5));
}

// Signs follow the usual rules: -0.5 * -0.5 is 0.25 and -0.5 / -0.5 is 1.
TEST(AbsTime, MultipliesAndDividesAsFixedPoint) {
  struct Case {
    double a, b, product, quotient;
  };
  const Case cases[] = {
      {1.5, -2, -3, -0.75},
      {-0.5, -0.5, 0.25, 1},
      {1024, 0.125, 128, 8192},
      {-7, 2, -14, -3.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AbsTime(c.a) * AbsTime(c.b), AbsTime(c.product)) << c.a << " * " << c.b;
    EXPECT_EQ(AbsTime(c.a) / AbsTime(c.b), AbsTime(c.quotient)) << c.a << " / " << c.b;
  }
  // 2^-64 squared rounds to 0; a half unit rounds up.
  EXPECT_EQ(AbsTime::FromParts(0, 1) * AbsTime::FromParts(0, 1), AbsTime());
  EXPECT_EQ(AbsTime::FromParts(0, 1) * AbsTime(0.5), AbsTime::FromParts(0, 1));
  // Quotients truncate on their magnitude: 1/3 and -1/3 differ only in sign.
  AbsTime third = AbsTime(1) / AbsTime(3);
  // 2^64 / 3 is 0x5555555555555555.33..., truncated.
  EXPECT_EQ(third.fraction, 0x5555555555555555ULL);
  // -1/3 is the exact negative of 1/3 rather than its floor.
  EXPECT_EQ(AbsTime(-1) / AbsTime(3), AbsTime() - third);
}

// Positive counts shift right over all 128 bits, negative counts shift left; signFill chooses an
// arithmetic or a logical right shift.
TEST(AbsTime, ShiftsWithAndWithoutSignFill) {
  struct Case {
    AbsTime value;
    int32_t bits;
    bool signFill;
    AbsTime expected;
  };
  // Every one of the 128 bits is set.
  const AbsTime minusOne = AbsTime::FromParts(-1, UINT64_MAX);  // -2^-64
  const Case cases[] = {
      {AbsTime::FromParts(0, 0x1234), -64, false, AbsTime::FromParts(0x1234, 0)},
      {AbsTime::FromParts(3, 0), 1, false, AbsTime::FromParts(1, kHalf)},
      {AbsTime::FromParts(-2, 0), 64, true, AbsTime::FromParts(-1, uint64_t(-2))},
      {AbsTime::FromParts(-2, 0), 64, false, AbsTime::FromParts(0, uint64_t(-2))},
      {AbsTime::FromParts(-2, 0), 65, true, AbsTime::FromParts(-1, UINT64_MAX)},
      {AbsTime::FromParts(INT64_MIN, 0), 127, false, AbsTime::FromParts(0, 1)},
      {minusOne, 200, true, minusOne},
      {minusOne, 128, false, AbsTime()},
      {minusOne, -128, true, AbsTime()},
      {AbsTime::FromParts(1, 1), -1, false, AbsTime::FromParts(2, 2)},
      {AbsTime::FromParts(5, 5), 0, true, AbsTime::FromParts(5, 5)},
  };
  // From the table: -2 s shifted right 64 with sign fill becomes seconds -1, fraction -2; counts
  // of 128 or more leave all sign bits or zero.
  for (const Case& c : cases) {
    AbsTime t = c.value;
    t.Shift(c.bits, c.signFill);
    EXPECT_EQ(t.seconds, c.expected.seconds) << c.bits;
    EXPECT_EQ(t.fraction, c.expected.fraction) << c.bits;
  }
}

// By the table, mode 1 rounds half to even, 2 toward zero, 3 toward plus infinity and 4 toward
// minus infinity.
TEST(AbsTime, CountsRoundByMode) {
  struct Case {
    double seconds;
    int32_t mode;
    int64_t count;
  };
  const Case cases[] = {
      {2.5, 1, 2},   {2.5, 2, 2},   {2.5, 3, 3},   {2.5, 4, 2},   {-2.5, 1, -2},
      {-2.5, 2, -2}, {-2.5, 3, -2}, {-2.5, 4, -3}, {3.5, 1, 4},   {2.75, 1, 3},
      {-2.25, 1, -2}, {7, 3, 7},    {-7, 4, -7},
  };
  // ToCount64 and ToCount32 must agree, and neither changes status for counts that fit.
  for (const Case& c : cases) {
    int32_t status = 0;
    EXPECT_EQ(AbsTime(c.seconds).ToCount64(kUnitSecond, c.mode, &status), c.count)
        << c.seconds << " mode " << c.mode;
    EXPECT_EQ(AbsTime(c.seconds).ToCount32(kUnitSecond, c.mode, &status), c.count);
    EXPECT_EQ(status, 0);
  }
  int32_t status = 0;
  // Mode 5 and an unknown unit code are each refused with InvalidArgument.
  AbsTime(2.5).ToCount64(kUnitSecond, 5, &status);
  EXPECT_EQ(status, kAbsTimeInvalidArgument);
  status = 0;
  AbsTime(2.5).ToCount64(0x12345678, 1, &status);
  EXPECT_EQ(status, kAbsTimeInvalidArgument);
  // A null status is accepted, and 2.5 still rounds to even, 2.
  EXPECT_EQ(AbsTime(2.5).ToCount64(kUnitSecond, 1, nullptr), 2);
}

// Counts toward zero in each unit: 150 s are 2 minutes, -259200 s are -3 days.
TEST(AbsTime, CountsInEveryUnit) {
  struct Case {
    uint32_t unit;
    double seconds;
    int64_t count;
  };
  const Case cases[] = {
      {kUnitAttosecond, 1.5, 1500000000000000000LL},
      {kUnitFemtosecond, -2, -2000000000000000LL},
      {kUnitPicosecond, 0.25, 250000000000LL},
      {kUnitNanosecond, 3, 3000000000LL},
      {kUnit100Nanoseconds, 1, 10000000},
      {kUnitMicrosecond, 0.5, 500000},
      {kUnitMillisecond, -1.5, -1500},
      {kUnitSecond, 42, 42},
      {kUnitMinute, 150, 2},
      {kUnitHour, 7200, 2},
      {kUnitDay, -86400 * 3, -3},
  };
  for (const Case& c : cases) {
    int32_t status = 0;
    EXPECT_EQ(AbsTime(c.seconds).ToCount64(c.unit, kRoundTowardZero, &status), c.count)
        << std::hex << c.unit;
    EXPECT_EQ(status, 0);
    // And back: the count in units is that many seconds' worth.
    AbsTime back = AbsTime(double(c.count));
    ConvertAbsTimeUnits(kTowardSeconds, c.unit, back, &status);
    AbsTime there = back;
    ConvertAbsTimeUnits(kFromSeconds, c.unit, there, &status);
    EXPECT_EQ(there.ToCount64(kUnitSecond, kRoundToNearestEven, &status), c.count);
    EXPECT_EQ(status, 0);
  }
  AbsTime unchanged(5);
  int32_t status = 0;
  // Unit code 7 is unknown: the status becomes InvalidArgument and the time is left as it was.
  ConvertAbsTimeUnits(kFromSeconds, 7, unchanged, &status);
  EXPECT_EQ(status, kAbsTimeInvalidArgument);
  EXPECT_EQ(unchanged, AbsTime(5));
}

TEST(AbsTime, OverflowIsDetectedWhateverTheSignOfTheWrappedResult) {
  struct Case {
    AbsTime time;
    uint32_t unit;
  };
  // 2^62 s in attoseconds wraps 128 bits to exactly 0: no sign change, still an overflow.
  const Case cases[] = {
      {AbsTime::FromParts(int64_t(1) << 62, 0), kUnitAttosecond},
      {AbsTime::FromParts(-(int64_t(1) << 62), 0), kUnitAttosecond},
      {AbsTime::FromParts(int64_t(1) << 40, 0), kUnitNanosecond},
      {AbsTime::Maximum, kUnitMillisecond},
  };
  for (const Case& c : cases) {
    int32_t status = 0;
    AbsTime t = c.time;
    ConvertAbsTimeUnits(kFromSeconds, c.unit, t, &status);
    // Only the attosecond cases are checked for a 128-bit overflow; the 64-bit count must overflow
    // for every case.
    bool fits128 = status == 0;
    status = 0;
    // 2^40 s is about 1.1e21 ns, and Maximum in milliseconds is about 9.2e21, both beyond
    // INT64_MAX.
    c.time.ToCount64(c.unit, kRoundToNearestEven, &status);
    EXPECT_EQ(status, kAbsTimeOutOfRange) << c.time.seconds;
    if (c.unit == kUnitAttosecond) {
      EXPECT_FALSE(fits128);
    }
  }
  struct CountCase {
    double seconds;
    bool fits32;
  };
  const CountCase counts[] = {
      {0x1p31, false}, {0x1p31 - 1, true}, {-0x1p31, true}, {-0x1p31 - 1, false},
      {0x1p31 - 0.5, false},  // rounds up to 2^31
  };
  for (const CountCase& c : counts) {
    int32_t status = 0;
    AbsTime(c.seconds).ToCount32(kUnitSecond, kRoundToNearestEven, &status);
    EXPECT_EQ(status, c.fits32 ? 0 : kAbsTimeOutOfRange) << c.seconds;
  }
  int32_t status = 0;
  // -2^63 is exactly INT64_MIN and fits.
  EXPECT_EQ(AbsTime(-0x1p63).ToCount64(kUnitSecond, kRoundTowardZero, &status), INT64_MIN);
  EXPECT_EQ(status, 0);
  // Rounded toward plus infinity, Maximum becomes 2^63, one past INT64_MAX.
  AbsTime::Maximum.ToCount64(kUnitSecond, kRoundTowardPlusInfinity, &status);
  EXPECT_EQ(status, kAbsTimeOutOfRange);
}

// Shifting toward seconds adds the seconds from AbsTime's zero to the epoch year's start, for
// example 2082844800 for 1970; shifting from seconds subtracts them.
TEST(AbsTime, EpochsShiftWithOverflowAndUnknownYears) {
  struct Case {
    int32_t year;
    int64_t offset;
  };
  const Case cases[] = {{1, -60052752000LL}, {1601, -9561628800LL}, {1970, 2082844800LL}};
  for (const Case& c : cases) {
    int32_t status = 0;
    AbsTime t(0.5);
    ShiftEpoch(kTowardSeconds, c.year, t, &status);
    EXPECT_EQ(t, AbsTime::FromParts(c.offset, kHalf));
    ShiftEpoch(kFromSeconds, c.year, t, &status);
    EXPECT_EQ(t, AbsTime(0.5));
    EXPECT_EQ(status, 0);
  }
  int32_t status = 0;
  AbsTime t(10);
  // 2000 is not a known epoch year: InvalidArgument, and the time is left unchanged.
  ShiftEpoch(kTowardSeconds, 2000, t, &status);
  EXPECT_EQ(status, kAbsTimeInvalidArgument);
  EXPECT_EQ(t, AbsTime(10));

  status = 0;
  AbsTime late = AbsTime::FromParts(INT64_MAX - 100, 0);
  // INT64_MAX - 100 + 2082844800 exceeds INT64_MAX.
  ShiftEpoch(kTowardSeconds, 1970, late, &status);
  EXPECT_EQ(status, kAbsTimeOutOfRange);
  status = 0;
  AbsTime early = AbsTime::FromParts(INT64_MIN + 100, 0);
  ShiftEpoch(kFromSeconds, 1970, early, &status);
  EXPECT_EQ(status, kAbsTimeOutOfRange);
  // The first error stays.
  ShiftEpoch(kFromSeconds, 2000, early, &status);
  EXPECT_EQ(status, kAbsTimeOutOfRange);
}

}  // namespace
}  // namespace kv::hbq
