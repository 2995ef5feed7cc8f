// Calendar time of an AbsTime: the Gregorian date of its file time, in UTC or moved to local
// time, and the C run time's local time under the process-wide local-time lock.
#include "time/calendartime.h"

#include "coretypes/criticalsection.h"
#include "exceptions/exceptions.h"
#include "time/localclock.h"

namespace kv::hbq {
namespace {

// Serialises the run time's localtime and the copying of its shared result. A leaf lock:
// nothing else is taken while it is held.
CriticalSection gLocalTimeLock;

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;
constexpr int64_t kDaysFrom1601To1970 = 134774;

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DayOfYear(int64_t year, int month, int day) {
  static constexpr int kBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return kBeforeMonth[month - 1] + day - 1 + (month > 2 && IsLeapYear(year) ? 1 : 0);
}

// The file time of the time, refused when the system's conversion would refuse it (before
// 1601 or beyond the signed 64-bit tick count).
int64_t FileTimeOf(const AbsTime& time) {
  int32_t status = 0;
  int64_t ticks = time.ToCountSinceEpoch(1601, kUnit100Nanoseconds, kRoundToNearestEven, &status);
  if (status < 0 || ticks < 0) KV_THROW(exception::OutOfRange());
  return ticks;
}

// The calendar fields of a file time; milliseconds are dropped.
std::tm CalendarOfFileTime(int64_t ticks) {
  int64_t days = ticks / kTicksPerDay;
  int64_t secondOfDay = (ticks % kTicksPerDay) / kTicksPerSecond;
  // Civil date from a day count (days since 0000-03-01 in a proleptic Gregorian calendar).
  int64_t z = days - kDaysFrom1601To1970 + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t dayOfEra = z - era * 146097;
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfMarchYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthIndex = (5 * dayOfMarchYear + 2) / 153;
  int day = int(dayOfMarchYear - (153 * monthIndex + 2) / 5 + 1);
  int month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  if (year >= 10000) KV_THROW(exception::OutOfRange());

  std::tm result{};
  result.tm_sec = int(secondOfDay % 60);
  result.tm_min = int(secondOfDay / 60 % 60);
  result.tm_hour = int(secondOfDay / 3600);
  result.tm_mday = day;
  result.tm_mon = month - 1;
  result.tm_year = int(year - 1900);
  result.tm_wday = int((days + 1) % 7);  // 1601-01-01 was a Monday
  result.tm_yday = DayOfYear(year, month, day);
  result.tm_isdst = -1;
  return result;
}

}  // namespace

std::tm AbsTimeToUtcTm(const AbsTime& time) { return CalendarOfFileTime(FileTimeOf(time)); }

std::tm AbsTimeToLocalTmViaSystem(const AbsTime& time) {
  uint64_t local = 0;
  if (!time_detail::UtcToLocalFileTime(uint64_t(FileTimeOf(time)), &local) ||
      local > uint64_t(INT64_MAX)) {
    KV_THROW(exception::OutOfRange());
  }
  return CalendarOfFileTime(int64_t(local));
}

std::tm AbsTimeToLocalTm(const AbsTime& time, bool roundToNearest) {
  {
    ScopedLock hold(gLocalTimeLock);
    int32_t status = 0;
    AbsTime since1970 = time;
    ShiftEpoch(kFromSeconds, 1970, since1970, &status);
    int32_t count = since1970.ToCount32(
        kUnitSecond, roundToNearest ? kRoundToNearestEven : kRoundTowardZero, &status);
    std::tm result{};
    if (status >= 0 && time_detail::RunTimeLocalTime(count, &result)) return result;
  }
  return AbsTimeToLocalTmViaSystem(time);
}

}  // namespace kv::hbq
