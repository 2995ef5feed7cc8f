// Time on POSIX: clock_gettime for the system time and the counter, localtime_r, and
// strftime with the Windows "#" flag said as glibc's "-".
#include <time.h>

#include <string>

#include "time/abstime.h"
#include "time/timetext.h"

uint64 SystemTimeAsFileTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  constexpr int64 kSeconds1601To1970 = 11644473600;
  return static_cast<uint64>((int64{now.tv_sec} + kSeconds1601To1970) * 10000000 + now.tv_nsec / 100);
}

namespace dk::timeplatform {

bool LocalTime64(int64 unixSeconds, std::tm* out) {
  const time_t t = static_cast<time_t>(unixSeconds);
  if (static_cast<int64>(t) != unixSeconds) return false;
  return localtime_r(&t, out) != nullptr;
}

size_t FormatTime(char* buffer, size_t size, const char* format, const std::tm* tm) {
  std::string posixFormat = format;
  for (size_t i = 0; i + 1 < posixFormat.size(); ++i) {
    if (posixFormat[i] == '%' && posixFormat[i + 1] == '#') posixFormat[i + 1] = '-';
    if (posixFormat[i] == '%') ++i;
  }
  return strftime(buffer, size, posixFormat.c_str(), tm);
}

// The POSIX clocks count in units finer than a millisecond: the high-resolution times are
// read as the Windows NT family's 100-nanosecond units.
bool PlatformIsWindowsNT() { return true; }

double PerformanceFrequency() { return 1e9; }  // CLOCK_MONOTONIC counts nanoseconds

}  // namespace dk::timeplatform
