// Time on Windows: GetSystemTimeAsFileTime, the performance counter, the version test, and
// the run time's 64-bit local time and strftime.
#include <windows.h>

#include <time.h>

#include "time/abstime.h"
#include "time/timetext.h"

uint64 SystemTimeAsFileTime() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  return uint64{ft.dwLowDateTime} | uint64{ft.dwHighDateTime} << 32;
}

namespace dk::timeplatform {

bool LocalTime64(int64 unixSeconds, std::tm* out) {
  // The run time refuses instants before 1970. The Gregorian calendar repeats every 400 years
  // in whole weeks, so such an instant is converted 400 years later and the year set back.
  constexpr int64 kSecondsPer400Years = int64{146097} * 86400;
  const int64 shiftedYears = unixSeconds < 0 ? 400 : 0;
  // The run time's one shared result record: the caller holds gLocalTimeRights.
  const __time64_t t = unixSeconds + (shiftedYears ? kSecondsPer400Years : 0);
  const std::tm* local = _localtime64(&t);
  if (!local) return false;
  *out = *local;
  out->tm_year -= static_cast<int>(shiftedYears);
  return true;
}

size_t FormatTime(char* buffer, size_t size, const char* format, const std::tm* tm) {
  return strftime(buffer, size, format, tm);
}

bool PlatformIsWindowsNT() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExA(&info)) return false;
#pragma GCC diagnostic pop
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

double PerformanceFrequency() {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0) return 1.0;
  return static_cast<double>(frequency.QuadPart);
}

}  // namespace dk::timeplatform
