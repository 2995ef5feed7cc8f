// AbsTime's calendar time and text forms: Gregorian dates and their limits, local time on both
// sides of the 32-bit range, locale pictures, fractional seconds and the combined format.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "coretypes/codepage.h"
#include "exceptions/exceptions.h"
#include "time/calendartime.h"
#include "time/timetext.h"
#include "coretypes/tests/wstring_testing.h"

namespace kv::hbq {
namespace {

// 66 years of 365 days plus 17 leap days (1904 to 1968) are 24107 days, times 86400 s.
constexpr int64_t kUnixEpochIn1904 = 2082844800;

AbsTime FromUnix(int64_t seconds, uint64_t fraction = 0) {
  return AbsTime::FromParts(seconds + kUnixEpochIn1904, fraction);
}

// Converted through the ANSI code page, so the text can be compared with narrow literals.
std::string Narrow(const WString& text) {
  String narrow = WideToAnsi(text.c_str(), text.c_str() + text.length());
  return std::string(narrow.c_str(), narrow.length());
}

TEST(CalendarTime, UtcFieldsFollowTheGregorianCalendar) {
  struct Case {
    int64_t unixSeconds;
    int year, month, day, hour, minute, second, weekday, yearDay;
  };
  const Case cases[] = {
      {-kUnixEpochIn1904, 1904, 1, 1, 0, 0, 0, 5, 0},
      {0, 1970, 1, 1, 0, 0, 0, 4, 0},
      {951782400 + 3723, 2000, 2, 29, 1, 2, 3, 2, 59},
      {4102444800LL, 2100, 1, 1, 0, 0, 0, 5, 0},
      {4102444800LL + 59 * 86400, 2100, 3, 1, 0, 0, 0, 1, 59},  // 2100 is no leap year
      {253402300799LL, 9999, 12, 31, 23, 59, 59, 5, 364},
      {-315619200, 1960, 1, 1, 0, 0, 0, 5, 0},
  };
  for (const Case& c : cases) {
    // Each time carries half a second, and the seconds field must still show the whole second.
    std::tm tm = AbsTimeToUtcTm(FromUnix(c.unixSeconds, uint64_t(1) << 63));
    EXPECT_EQ(tm.tm_year, c.year - 1900) << c.unixSeconds;
    EXPECT_EQ(tm.tm_mon, c.month - 1) << c.unixSeconds;
    EXPECT_EQ(tm.tm_mday, c.day) << c.unixSeconds;
    EXPECT_EQ(tm.tm_hour, c.hour) << c.unixSeconds;
    EXPECT_EQ(tm.tm_min, c.minute) << c.unixSeconds;
    EXPECT_EQ(tm.tm_sec, c.second) << c.unixSeconds;
    EXPECT_EQ(tm.tm_wday, c.weekday) << c.unixSeconds;
    EXPECT_EQ(tm.tm_yday, c.yearDay) << c.unixSeconds;
    EXPECT_EQ(tm.tm_isdst, -1);
  }
}

// All four fall outside a 32-bit second count, so AbsTimeToLocalTm goes to the system path, which
// throws.
TEST(CalendarTime, TimesOutsideTheSystemsRangeAreRefused) {
  const AbsTime refused[] = {
      FromUnix(253402300800LL),  // the year 10000
      AbsTime::FromParts(-9561628800LL - 1, 0),  // before 1601
      AbsTime::Maximum,
      AbsTime::Minimum,
  };
  for (const AbsTime& t : refused) {
    EXPECT_THROW(AbsTimeToUtcTm(t), exception::OutOfRange) << t.seconds;
    EXPECT_THROW(AbsTimeToLocalTmViaSystem(t), exception::OutOfRange) << t.seconds;
    EXPECT_THROW(AbsTimeToLocalTm(t, true), exception::OutOfRange) << t.seconds;
  }
}

// 1960 is a negative count, which RunTimeLocalTime refuses, and 2040 and 2^31 are beyond int32;
// all three must reach the system path.
TEST(CalendarTime, LocalTimeOutsideTheRunTimesRangeGoesThroughTheSystem) {
  // Before 1970 and after 2038 the run time's 32-bit local time cannot answer.
  const AbsTime times[] = {FromUnix(-315619200 + 43200), FromUnix(2224785600LL),
                           FromUnix(int64_t(1) << 31)};
  for (const AbsTime& t : times) {
    std::tm viaRunTime = AbsTimeToLocalTm(t, false);
    std::tm viaSystem = AbsTimeToLocalTmViaSystem(t);
    EXPECT_EQ(viaRunTime.tm_year, viaSystem.tm_year);
    EXPECT_EQ(viaRunTime.tm_yday, viaSystem.tm_yday);
    EXPECT_EQ(viaRunTime.tm_hour, viaSystem.tm_hour);
    EXPECT_EQ(viaRunTime.tm_min, viaSystem.tm_min);
    EXPECT_EQ(viaRunTime.tm_sec, viaSystem.tm_sec);
  }
  // 2040-07-01 12:00 UTC is 2040 in every time zone.
  std::tm late = AbsTimeToLocalTm(FromUnix(2224785600LL), true);
  EXPECT_EQ(late.tm_year, 140);
  EXPECT_TRUE(late.tm_mon == 5 || late.tm_mon == 6);
}

// .9375 s rounds to the next second but truncates to this one; the modulo keeps the check valid if
// rounding crosses a minute.
TEST(CalendarTime, LocalTimeRoundsToTheNearestSecondOnRequest) {
  AbsTime t = FromUnix(1000000000, 0xF000000000000000ULL);  // .9375 s
  std::tm rounded = AbsTimeToLocalTm(t, true);
  std::tm truncated = AbsTimeToLocalTm(t, false);
  EXPECT_EQ((rounded.tm_sec + 60 - truncated.tm_sec) % 60, 1);
}

// From the table: one-letter fields drop leading zeros with "%#", "gg" and unsupported lengths
// vanish, quoted text stays literal, and a doubled apostrophe is dropped.
TEST(TimeText, LocalePicturesBecomeStrftimeFormats) {
  struct Case {
    const char* picture;
    const char16_t* format;
  };
  const Case cases[] = {
      {"h:mm:ss tt", u"%#I:%M:%S %p"},
      {"HH:m:s t", u"%H:%#M:%#S %p"},
      {"gg yyyy", u" %Y"},
      {"dddd, MMMM d, yyyy", u"%A, %B %#d, %Y"},
      {"ddd MMM dd MM M y yy", u"%a %b %d %m %#m %#y %y"},
      {"yyy HHH ddddd MMMMM sss ttt", u"     "},
      {"'at' H 'o''clock'", u"at %#H oclock"},
      {"''d", u"%#d"},
      // Literal text stays literal: its "%" is doubled.
      {"100% h", u"100%% %#I"},
      {"'%d%n' d", u"%%d%%n %#d"},
  };
  for (const Case& c : cases) {
    // The length passed includes the terminator.
    EXPECT_EQ(U16(LocalePictureToStrftime(c.picture, std::strlen(c.picture) + 1)), c.format)
        << c.picture;
  }
  // The length bounds the picture: a picture without its terminator stops there.
  EXPECT_EQ(U16(LocalePictureToStrftime("HH:mmXYZ", 6)), u"%H:%M");
}

TEST(TimeText, SystemFormatsAreUsableFormats) {
  WString date = GetSystemDateFormat();
  WString clock = GetSystemTimeFormat();
  EXPECT_FALSE(date.empty());
  EXPECT_FALSE(clock.empty());
  EXPECT_FALSE(GetDecimalSeparator().empty());
  // 45296 s is 12:34:56, so the minute 34 appears whatever order the locale picture puts its
  // fields in.
  WString text = AbsTimeToString(FromUnix(951782400 + 45296), nullptr, nullptr, 3, kZoneUtc,
                                 false, nullptr);
  EXPECT_NE(Narrow(text).find("34"), std::string::npos) << Narrow(text);
}

struct TextCase {
  AbsTime time;
  const char16_t* date;
  const char16_t* clock;
  uint32_t digits;
  bool timeFirst;
  const char16_t* suffix;
  // The expected text, with "," standing for the locale's decimal separator.
  const char* expected;  // "," stands for the locale's decimal separator
};

TEST(TimeText, CombinedFormatsWithFractionsAndSuffixes) {
  // A fraction of 2^62 / 2^64 is 0.25 s; with one digit it is written as 3, rounding half up.
  const AbsTime leapDay = FromUnix(951782400 + 45296, uint64_t(1) << 62);  // 12:34:56.25
  const TextCase cases[] = {
      {leapDay, u"%Y-%m-%d", u"%H:%M:%S", 0, false, nullptr, "2000-02-29 12:34:56"},
      {leapDay, u"%Y-%m-%d", u"%H:%M:%S", 2, false, nullptr, "2000-02-29 12:34:56,25"},
      {leapDay, u"%Y-%m-%d", u"%H:%M:%S", 3, true, nullptr, "12:34:56,250 2000-02-29"},
      {leapDay, u"", u"%H:%M:%#S", 1, false, nullptr, "12:34:56,3"},
      {leapDay, u"%#d.%#m.", u"", 3, false, nullptr, "29.2."},
      {leapDay, u"%Y", u"%H:%M:%S", 1, false, u"UTC", "2000 12:34:56,3 UTC"},
      {leapDay, u"%Y", u"", 1, false, u"UTC", "2000"},
      // A suffix and a literal "%%S" are text, not conversions.
      {leapDay, u"%Y", u"%H", 0, false, u"%d 100%", "2000 12 %d 100%"},
      {leapDay, u"", u"%%S %S", 1, false, nullptr, "%S 56,3"},
      // 0.9996 s with three digits is the next second.
      {FromUnix(59, 0xFFE5C91D14E3BCD3ULL), u"", u"%M:%S", 3, false, nullptr, "01:00,000"},
      // A fraction a double would round to one whole second is the next second too, and the
      // calendar does not round it up once more.
      {FromUnix(59, UINT64_MAX), u"", u"%M:%S", 3, false, nullptr, "01:00,000"},
      {FromUnix(5 * 86400), u"%#d/%#m/%Y", u"", 0, false, nullptr, "6/1/1970"},
  };
  std::string separator = Narrow(GetDecimalSeparator());
  for (const TextCase& c : cases) {
    std::string expected = c.expected;
    // Stepping past the inserted separator keeps a separator that is itself a comma from being
    // matched again.
    for (size_t at = expected.find(','); at != std::string::npos; at = expected.find(',', at)) {
      expected.replace(at, 1, separator);
      at += separator.length();
    }
    WString text = AbsTimeToString(c.time, c.date, c.clock, c.digits, kZoneUtc, c.timeFirst,
                                   c.suffix);
    EXPECT_EQ(Narrow(text), expected);
  }
}

TEST(TimeText, RefusalsAndEmptyTexts) {
  AbsTime t = FromUnix(0);
  // Minimum gives an empty text rather than an exception, unlike the year-10000 cases below.
  EXPECT_TRUE(AbsTimeToString(AbsTime::Minimum, u"%Y", u"%H", 3, kZoneUtc, false, nullptr)
                  .empty());
  // The fraction digits run from 0 to 3; 4 is refused.
  EXPECT_THROW(AbsTimeToString(t, u"%Y", u"%H", 4, kZoneUtc, false, nullptr),
               exception::InvalidArgument);
  // Conversions the run time does not know would end the process on Windows.
  for (const char16_t* bad : {u"%Q", u"%", u"%#", u"%Y %"}) {
    EXPECT_THROW(AbsTimeToString(t, bad, u"", 0, kZoneUtc, false, nullptr),
                 exception::InvalidArgument);
  }
  // A text beyond the 512-byte buffer gives the empty text.
  WString longFormat;
  // 200 years of four digits need 800 bytes.
  for (int i = 0; i < 200; ++i) longFormat += u"%Y";
  EXPECT_TRUE(AbsTimeToString(t, longFormat.c_str(), u"", 0, kZoneUtc, false, nullptr).empty());
  EXPECT_TRUE(AbsTimeToString(t, u"", u"", 0, kZoneUtc, false, nullptr).empty());
  EXPECT_THROW(AbsTimeToString(FromUnix(253402300800LL), u"%Y", u"", 0, kZoneUtc, false,
                               nullptr),
               exception::OutOfRange);
  // The local-system zone refuses the year 10000 as well.
  EXPECT_THROW(AbsTimeToString(FromUnix(253402300800LL), u"%Y", u"", 0, kZoneLocalSystem,
                               false, nullptr),
               exception::OutOfRange);
}

TEST(TimeText, ZoneModesBeforeAndAfterTheRunTimesRange) {
  // 1960 and 2040 lie outside the run time's range, so zone modes 1 and 2 must give the same text.
  for (int64_t unix : {int64_t(-315619200), int64_t(2224785600LL)}) {
    WString runTime =
        AbsTimeToString(FromUnix(unix), u"%Y-%m-%d", u"%H:%M:%S", 0, 1, false, nullptr);
    WString system =
        AbsTimeToString(FromUnix(unix), u"%Y-%m-%d", u"%H:%M:%S", 0, 2, false, nullptr);
    EXPECT_EQ(Narrow(runTime), Narrow(system));
    // "YYYY-MM-DD HH:MM:SS" is 19 characters.
    EXPECT_EQ(Narrow(runTime).size(), 19u);
  }
}

}  // namespace
}  // namespace kv::hbq
