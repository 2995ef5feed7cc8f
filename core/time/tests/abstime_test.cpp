// AbsTime arithmetic, file times, the current time, and date and time texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics_testing.h"
#include "time/abstime.h"
#include "time/timetext.h"

namespace {

using Words = std::vector<uint32>;
Words W(const AbsTime& t) { return {t.w[0], t.w[1], t.w[2], t.w[3]}; }
AbsTime T(uint32 w0, uint32 w1, uint32 w2, uint32 w3) { return {{w0, w1, w2, w3}}; }

const Words kLargest = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x7FFFFFFF};
const Words kSmallest = {0, 0, 0, 0x80000000};

TEST(AbsTime, FromDoubleTable) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double x;
    Words words;
  };
  const std::vector<Case> cases = {
      {0.0, {0, 0, 0, 0}},
      {0.5, {0, 0x80000000, 0, 0}},
      {-0.5, {0, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF}},
      {1.0, {0, 0, 1, 0}},
      {-1.0, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF}},
      {4294967296.0, {0, 0, 0, 1}},
      {std::ldexp(1.0, 62), {0, 0, 0, 0x40000000}},
      {inf, kLargest},
      {-inf, kSmallest},
      // Finite values beyond the range saturate as the infinities do.
      {std::ldexp(1.0, 63), kLargest},
      {1e30, kLargest},
      {-1e30, kSmallest},
      {std::numeric_limits<double>::max(), kLargest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(W(AbsTimeFromDouble(c.x)), c.words);
  }
}

TEST(AbsTime, ToDoubleAndBack) {
  for (double x : {0.0, 0.5, -0.5, -1.0, 0.0078125, 3.75e9, -2.5e9, 123456789.125}) {
    EXPECT_DOUBLE_EQ(AbsTimeToDouble(AbsTimeFromDouble(x)), x) << x;
  }
  EXPECT_EQ(AbsTimeToDouble(AbsTimeFromInt32(-1)), -1.0);
  EXPECT_EQ(W(AbsTimeFromInt32(-1)), (Words{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
  EXPECT_EQ(AbsTimeToDouble(T(0, 0, 0, 0x80000000)), -std::ldexp(1.0, 63));
}

TEST(AbsTime, ShiftNotNegateSubtract) {
  AbsTime t = T(0x89ABCDEF, 0x01234567, 0, 0);
  AbsTimeShift(t, -64, false);
  EXPECT_EQ(W(t), (Words{0, 0, 0x89ABCDEF, 0x01234567}));
  AbsTimeShift(t, 4, false);
  EXPECT_EQ(W(t), (Words{0, 0xF0000000, 0x789ABCDE, 0x00123456}));
  AbsTime n = AbsTimeFromInt32(-2);
  AbsTimeShift(n, 64, true);
  EXPECT_EQ(W(n), (Words{0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  AbsTime logical = AbsTimeFromInt32(-2);
  AbsTimeShift(logical, 64, false);
  EXPECT_EQ(W(logical), (Words{0xFFFFFFFE, 0xFFFFFFFF, 0, 0}));
  AbsTime all = AbsTimeFromInt32(-1);
  AbsTimeShift(all, 200, true);
  EXPECT_EQ(W(all), (Words{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  AbsTimeShift(all, -128, false);
  EXPECT_EQ(W(all), (Words{0, 0, 0, 0}));

  AbsTime carry = T(0xFFFFFFFF, 0xFFFFFFFF, 7, 0);
  AbsTimeIncrement(carry);
  EXPECT_EQ(W(carry), (Words{0, 0, 8, 0}));
  AbsTime borrow = T(0, 0, 8, 0);
  AbsTimeSubtract(borrow, T(1, 0, 0, 0));
  EXPECT_EQ(W(borrow), (Words{0xFFFFFFFF, 0xFFFFFFFF, 7, 0}));
  AbsTime half = AbsTimeFromDouble(0.5);
  AbsTimeNegate(half);
  EXPECT_EQ(W(half), W(AbsTimeFromDouble(-0.5)));
}

TEST(AbsTime, FileTimesAndSeconds) {
  EXPECT_EQ(W(AbsTimeFromFileTime(kTicks1601To1904)), (Words{0, 0, 0, 0}));
  EXPECT_NEAR(AbsTimeToDouble(AbsTimeFromFileTime(kTicks1601To1904 + 1)), 1e-7, 1e-15);
  EXPECT_LT(AbsTimeToDouble(AbsTimeFromFileTime(0)), 0);
  const uint64 ticks1970 = kTicks1601To1904 + uint64{kSeconds1904To1970} * 10000000;
  const FileTime ft = {static_cast<uint32>(ticks1970), static_cast<uint32>(ticks1970 >> 32)};
  uint32 out = 0;
  EXPECT_EQ(FileTimeToSeconds32(&ft, &out), kSeconds1904To1970);
  EXPECT_EQ(out, kSeconds1904To1970);

  EXPECT_EQ(AbsTimeToSeconds32(AbsTimeFromDouble(2.5)), 2u);
  EXPECT_EQ(AbsTimeToSeconds32(AbsTimeFromDouble(3.5)), 4u);
  EXPECT_EQ(AbsTimeToSeconds32(AbsTimeFromDouble(-3.5)), 0u);
}

TEST(AbsTime, NowIsTheSystemClock) {
  double now = 0;
  GetFloat64Time(&now);
  const double expected = static_cast<double>(std::time(nullptr)) + kSeconds1904To1970;
  EXPECT_NEAR(now, expected, 2.0);
  EXPECT_NEAR(static_cast<double>(SecondsNow()), expected, 2.0);
}

// Seconds since 1904 of a UTC date, by the civil calendar.
uint32 SecondsOf(int year, int month, int day, int hour) {
  auto daysFromCivil = [](int64 y, int64 m, int64 d) {
    y -= m <= 2;
    const int64 era = (y >= 0 ? y : y - 399) / 400;
    const int64 yoe = y - era * 400;
    const int64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  return static_cast<uint32>(daysFromCivil(year, month, day) * 86400 + hour * 3600 + kSeconds1904To1970);
}

TEST(TimeText, DatesAndTimesFollowLocalTime) {
  StartTimeSupport();
  // Mid-June noon UTC: the same local date in every time zone; the second lies past 2038.
  for (int year : {1999, 2039}) {
    SCOPED_TRACE(year);
    const uint32 s = SecondsOf(year, 6, 15, 12);
    std::tm local{};
    ASSERT_EQ(LocalTimeOf(s, &local), &local);
    EXPECT_EQ(local.tm_year + 1900, year);
    char expected[64];
    char text[kDateTimeTextSize];
    std::snprintf(expected, sizeof expected, "6/15/%d", year);
    EXPECT_STREQ(DateText(s, 3, text), expected);
    std::snprintf(expected, sizeof expected, "6/15/%02d", year % 100);
    EXPECT_STREQ(DateText(s, 0, text), expected);
    DateText(s, 1, text);
    EXPECT_NE(std::string(text).find(", June 15, " + std::to_string(year)), std::string::npos) << text;
    EXPECT_NE(std::string(DateText(s, 2, text)).find(", Jun 15, " + std::to_string(year)), std::string::npos)
        << text;
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::snprintf(expected, sizeof expected, "%d:%02d:%02d %s", hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    EXPECT_STREQ(TimeText(s, 1, text), expected);
    const std::string withSeconds = expected;
    std::snprintf(expected, sizeof expected, "%d:%02d %s", hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    EXPECT_STREQ(TimeText(s, 0, text), expected);
    char date[kTimeTextSize];
    EXPECT_EQ(std::string(DateTimeText(s, text)), std::string(DateText(s, 2, date)) + " " + withSeconds);
  }
  StopTimeSupport();
}

TEST(TimeText, InvalidModeIsReportedAndLeavesTheBuffer) {
  CapturedDebugOutput out;
  char text[kTimeTextSize] = "unchanged";
  EXPECT_EQ(DateText(SecondsOf(2000, 1, 1, 12), 4, text), text);
  EXPECT_STREQ(text, "unchanged");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_NE(out.lines[0].find("Invalid mode"), std::string::npos);
}

TEST(HRTime, UnitsAndClear) {
  HRTime t = {1, 0};
  EXPECT_DOUBLE_EQ(HRTimeToSeconds(&t), IsWindowsNT() ? 429.4967296 : 4294967.296);
  HRTimeClear(&t);
  EXPECT_EQ(HRTimeToSeconds(&t), 0.0);
  double perCount = 0;
  SecondsPerCount(&perCount);
  EXPECT_GT(perCount, 0.0);
  EXPECT_LT(perCount, 1e-3);
}

}  // namespace
