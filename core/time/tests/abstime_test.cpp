// AbsTime arithmetic, file times, the current time, and date and time texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "diagnostics_testing.h"
#include "time/abstime.h"
#include "time/timetext.h"

namespace {

using Words = std::vector<uint32>;
// The four words come back as a vector so that EXPECT_EQ compares and prints all of them at once.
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
  // Negative values are two's complement over all 128 bits. -0.5 is -2^63 in units of 2^-64, so
  // word 1 keeps 0x80000000 and both seconds words are all ones.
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
  // Each value is exact in binary with no fraction finer than 2^-64, so the round trip must return
  // it unchanged.
  for (double x : {0.0, 0.5, -0.5, -1.0, 0.0078125, 3.75e9, -2.5e9, 123456789.125}) {
    EXPECT_DOUBLE_EQ(AbsTimeToDouble(AbsTimeFromDouble(x)), x) << x;
  }
  EXPECT_EQ(AbsTimeToDouble(AbsTimeFromInt32(-1)), -1.0);
  EXPECT_EQ(W(AbsTimeFromInt32(-1)), (Words{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}));
  // The smallest value is its own negation and must give -2^63 seconds.
  EXPECT_EQ(AbsTimeToDouble(T(0, 0, 0, 0x80000000)), -std::ldexp(1.0, 63));
}

TEST(AbsTime, ShiftNotNegateSubtract) {
  AbsTime t = T(0x89ABCDEF, 0x01234567, 0, 0);
  AbsTimeShift(t, -64, false);
  EXPECT_EQ(W(t), (Words{0, 0, 0x89ABCDEF, 0x01234567}));
  // Shifting right by 4 moves the low hex digit F of word 2 into the top of word 1.
  AbsTimeShift(t, 4, false);
  EXPECT_EQ(W(t), (Words{0, 0xF0000000, 0x789ABCDE, 0x00123456}));
  AbsTime n = AbsTimeFromInt32(-2);
  // An arithmetic shift of -2 seconds by 64 fills the high half with the sign, leaving the value
  // -2 in units of 2^-64, so only the lowest word is not all ones.
  AbsTimeShift(n, 64, true);
  EXPECT_EQ(W(n), (Words{0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  AbsTime logical = AbsTimeFromInt32(-2);
  // The same shift without arithmetic fills the high half with zeros.
  AbsTimeShift(logical, 64, false);
  EXPECT_EQ(W(logical), (Words{0xFFFFFFFE, 0xFFFFFFFF, 0, 0}));
  AbsTime all = AbsTimeFromInt32(-1);
  // A shift of 128 or more leaves only the fill, all ones here; the left shift of 128 that follows
  // clears every word.
  AbsTimeShift(all, 200, true);
  EXPECT_EQ(W(all), (Words{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
  AbsTimeShift(all, -128, false);
  EXPECT_EQ(W(all), (Words{0, 0, 0, 0}));

  // The carry out of the all-ones low half reaches the seconds, so 7 becomes 8.
  AbsTime carry = T(0xFFFFFFFF, 0xFFFFFFFF, 7, 0);
  AbsTimeIncrement(carry);
  EXPECT_EQ(W(carry), (Words{0, 0, 8, 0}));
  AbsTime borrow = T(0, 0, 8, 0);
  // Subtracting the smallest step, 2^-64 seconds, borrows from the seconds.
  AbsTimeSubtract(borrow, T(1, 0, 0, 0));
  EXPECT_EQ(W(borrow), (Words{0xFFFFFFFF, 0xFFFFFFFF, 7, 0}));
  AbsTime half = AbsTimeFromDouble(0.5);
  AbsTimeNegate(half);
  EXPECT_EQ(W(half), W(AbsTimeFromDouble(-0.5)));
}

TEST(AbsTime, FileTimesAndSeconds) {
  // The 1904 epoch in ticks is time zero, one tick more is 1e-7 seconds, and tick 0 (1601) lies
  // before the epoch.
  EXPECT_EQ(W(AbsTimeFromFileTime(kTicks1601To1904)), (Words{0, 0, 0, 0}));
  EXPECT_NEAR(AbsTimeToDouble(AbsTimeFromFileTime(kTicks1601To1904 + 1)), 1e-7, 1e-15);
  EXPECT_LT(AbsTimeToDouble(AbsTimeFromFileTime(0)), 0);
  // The 1970 epoch as a file time, split into low and high words, must give exactly the
  // 1904-to-1970 seconds.
  const uint64 ticks1970 = kTicks1601To1904 + uint64{kSeconds1904To1970} * 10000000;
  const FileTime ft = {static_cast<uint32>(ticks1970), static_cast<uint32>(ticks1970 >> 32)};
  uint32 out = 0;
  EXPECT_EQ(FileTimeToSeconds32(&ft, &out), kSeconds1904To1970);
  EXPECT_EQ(out, kSeconds1904To1970);

  // 2.5 gives 2 and 3.5 gives 4, so ties go to the even second; a negative time gives 0.
  EXPECT_EQ(AbsTimeToSeconds32(AbsTimeFromDouble(2.5)), 2u);
  EXPECT_EQ(AbsTimeToSeconds32(AbsTimeFromDouble(3.5)), 4u);
  EXPECT_EQ(AbsTimeToSeconds32(AbsTimeFromDouble(-3.5)), 0u);
}

TEST(AbsTime, NowIsTheSystemClock) {
  double now = 0;
  GetFloat64Time(&now);
  // std::time counts from 1970, so the 1904 offset is added. The two-second margin allows for the
  // clock moving between the reads.
  const double expected = static_cast<double>(std::time(nullptr)) + kSeconds1904To1970;
  EXPECT_NEAR(now, expected, 2.0);
  EXPECT_NEAR(static_cast<double>(SecondsNow()), expected, 2.0);
}

// Seconds since 1904 of a UTC date, by the civil calendar.
uint32 SecondsOf(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  // Computes days from 1970-01-01 to a civil date. The year is counted from March so that a leap
  // day falls last, and it is split into 400-year eras of 146097 days; 719468 is the day number of
  // 1970-01-01 in that count. Example: 1970-01-01 becomes year 1969 with month index 10, giving
  // day of year 306 and day of era 135080. Era 4 adds 584388, and the total of 719468 minus 719468
  // is 0.
  auto daysFromCivil = [](int64 y, int64 m, int64 d) {
    y -= m <= 2;
    const int64 era = (y >= 0 ? y : y - 399) / 400;
    const int64 yoe = y - era * 400;
    const int64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
  };
  // Dates before 1970 give a negative day count, which the 1904-to-1970 seconds bring back to 0 or
  // more; 1904-01-01 midnight gives 0.
  return static_cast<uint32>(daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second +
                             kSeconds1904To1970);
}

// While alive, the run time's local time is Greenwich time without summer time; the zone in
// force before is put back.
class GreenwichLocalTime {
 public:
  GreenwichLocalTime() {
    // The old zone is kept only when TZ was set, so the destructor can tell an unset TZ from a set
    // one.
    if (const char* old = std::getenv("TZ")) {
      old_ = old;
      hadOld_ = true;
    }
    Set("GMT0");
  }
  ~GreenwichLocalTime() { Set(hadOld_ ? old_.c_str() : nullptr); }
  GreenwichLocalTime(const GreenwichLocalTime&) = delete;
  GreenwichLocalTime& operator=(const GreenwichLocalTime&) = delete;

 private:
  static void Set(const char* zone) {
#ifdef _WIN32
    // On the Windows run time, "TZ=" with nothing after it removes the variable, which is how a
    // null zone unsets it.
    _putenv(("TZ=" + std::string(zone ? zone : "")).c_str());
    _tzset();
#else
    if (zone) setenv("TZ", zone, 1);
    else unsetenv("TZ");
    // tzset makes the run time read TZ again; without it the change would not reach local time.
    tzset();
#endif
  }
  std::string old_;
  bool hadOld_ = false;
};

TEST(TimeText, DatesFrom1904OnAreWrittenInFull) {
  GreenwichLocalTime zone;
  struct Case {
    uint32 seconds;
    const char* modes[4];
    const char* withSeconds;
    const char* withoutSeconds;
  };
  // Seconds 0 is 1904-01-01 at midnight. The cases cover the 1904 and 1912 leap days and the last
  // second before 1970, whose Unix time is negative.
  const Case cases[] = {
      {0, {"1/1/04", "Friday, January 1, 1904", "Fri, Jan 1, 1904", "1/1/1904"}, "12:00:00 AM", "12:00 AM"},
      {SecondsOf(1904, 2, 29, 12),
       {"2/29/04", "Monday, February 29, 1904", "Mon, Feb 29, 1904", "2/29/1904"},
       "12:00:00 PM",
       "12:00 PM"},
      {SecondsOf(1912, 2, 29, 13, 5, 9),
       {"2/29/12", "Thursday, February 29, 1912", "Thu, Feb 29, 1912", "2/29/1912"},
       "1:05:09 PM",
       "1:05 PM"},
      {SecondsOf(1941, 12, 7, 7, 48),
       {"12/7/41", "Sunday, December 7, 1941", "Sun, Dec 7, 1941", "12/7/1941"},
       "7:48:00 AM",
       "7:48 AM"},
      {SecondsOf(1969, 12, 31, 23, 59, 59),
       {"12/31/69", "Wednesday, December 31, 1969", "Wed, Dec 31, 1969", "12/31/1969"},
       "11:59:59 PM",
       "11:59 PM"},
      {SecondsOf(1970, 1, 1, 0),
       {"1/1/70", "Thursday, January 1, 1970", "Thu, Jan 1, 1970", "1/1/1970"},
       "12:00:00 AM",
       "12:00 AM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modes[1]);
    char text[kDateTimeTextSize];
    // All four modes are checked against their texts, which have no leading zeros on month, day or
    // hour.
    for (int32 mode = 0; mode < 4; ++mode) EXPECT_STREQ(DateText(c.seconds, mode, text), c.modes[mode]);
    EXPECT_STREQ(TimeText(c.seconds, 1, text), c.withSeconds);
    EXPECT_STREQ(TimeText(c.seconds, 0, text), c.withoutSeconds);
    // DateTimeText must be mode 2, a blank, and the time with seconds.
    EXPECT_EQ(std::string(DateTimeText(c.seconds, text)), std::string(c.modes[2]) + " " + c.withSeconds);
  }
}

TEST(TimeText, DatesAndTimesFollowLocalTime) {
  // StartTimeSupport makes the local-time lock, and StopTimeSupport at the end removes it.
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
    // The 12-hour clock writes hour 0 as 12 and hour 13 as 1, with AM before noon.
    const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::snprintf(expected, sizeof expected, "%d:%02d:%02d %s", hour12, local.tm_min, local.tm_sec,
                  local.tm_hour < 12 ? "AM" : "PM");
    EXPECT_STREQ(TimeText(s, 1, text), expected);
    const std::string withSeconds = expected;
    std::snprintf(expected, sizeof expected, "%d:%02d %s", hour12, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    EXPECT_STREQ(TimeText(s, 0, text), expected);
    char date[kTimeTextSize];
    // A second buffer is needed because DateTimeText writes into text.
    EXPECT_EQ(std::string(DateTimeText(s, text)), std::string(DateText(s, 2, date)) + " " + withSeconds);
  }
  StopTimeSupport();
}

TEST(TimeText, InvalidModeIsReportedAndLeavesTheBuffer) {
  CapturedDebugOutput out;
  char text[kTimeTextSize] = "unchanged";
  // Mode 4 lies outside 0..3, so the same buffer comes back with its text untouched and exactly
  // one warning line is written.
  EXPECT_EQ(DateText(SecondsOf(2000, 1, 1, 12), 4, text), text);
  EXPECT_STREQ(text, "unchanged");
  ASSERT_EQ(out.lines.size(), 1u);
  EXPECT_NE(out.lines[0].find("Invalid mode"), std::string::npos);
}

TEST(HRTime, UnitsAndClear) {
  HRTime t = {1, 0};
  // {1, 0} is 2^32 counts: 429.4967296 seconds in 100-nanosecond units, or 4294967.296 in
  // milliseconds.
  EXPECT_DOUBLE_EQ(HRTimeToSeconds(&t), IsWindowsNT() ? 429.4967296 : 4294967.296);
  HRTimeClear(&t);
  EXPECT_EQ(HRTimeToSeconds(&t), 0.0);
  double perCount = 0;
  SecondsPerCount(&perCount);
  // The counter must tick more than a thousand times per second.
  EXPECT_GT(perCount, 0.0);
  EXPECT_LT(perCount, 1e-3);
}

}  // namespace
