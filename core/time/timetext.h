// Dates and times as text, the local-time conversion and its lock, and the high-resolution
// timer routines.
#pragma once

#include <cstddef>
#include <ctime>

#include "base/dktypes.h"

// Room for DateText or TimeText (128 bytes each), and for DateTimeText.
constexpr size_t kTimeTextSize = 128;
constexpr size_t kDateTimeTextSize = 128 + 1 + 128;

// Modes of DateText: 0 "1/2/05", 1 "Sunday, January 2, 2005", 2 "Sun, Jan 2, 2005",
// 3 "1/2/2005". Any other mode is reported and leaves the buffer as it was. When the
// instant has no local time the text is empty.
char* DateText(uint32 seconds, int32 mode, char* buffer);
// "3:04:05 PM" with seconds, "3:04 PM" without.
char* TimeText(uint32 seconds, int32 withSeconds, char* buffer);
// DateText mode 2, a blank, and TimeText with seconds.
char* DateTimeText(uint32 seconds, char* buffer);
// The local time of a seconds value (since 1904), through 64-bit time; out, or nullptr when
// there is none.
std::tm* LocalTimeOf(uint32 seconds, std::tm* out);

// The support manager's hooks: the local-time lock "gLocalTimeRights".
void StartTimeSupport();
void StopTimeSupport();

// High-resolution time: two words, the high word first.
struct HRTime {
  uint32 hi;
  uint32 lo;
};
static_assert(sizeof(HRTime) == 8 && offsetof(HRTime, lo) == 4);
bool IsWindowsNT();
// 100-nanosecond units on the Windows NT family, milliseconds otherwise.
double HRTimeToSeconds(const HRTime* t);
void HRTimeClear(HRTime* t);
// Seconds per count of the performance counter.
void SecondsPerCount(double* out);

// The platform's side.
namespace dk::timeplatform {
// The local time of a 64-bit time value (seconds since 1970); false when there is none.
// Called under gLocalTimeRights when the lock exists.
bool LocalTime64(int64 unixSeconds, std::tm* out);
// strftime with the "#" flag (no leading zeros) of the Windows run time.
size_t FormatTime(char* buffer, size_t size, const char* format, const std::tm* tm);
bool PlatformIsWindowsNT();
// Counts per second of the performance counter.
double PerformanceFrequency();
}  // namespace dk::timeplatform
