// Date and time texts through the run time's strftime on local time, which is read through
// 64-bit time under gLocalTimeRights; and the high-resolution timer routines.
#undef DK_UNIT
#define DK_UNIT "TimeText"

#include "time/timetext.h"

#include <cstring>

#include "diagnostics/debugstream.h"
#include "threads/thmutexrec.h"
#include "time/abstime.h"

namespace {

// Null until StartTimeSupport makes it and again after StopTimeSupport; LocalTimeOf locks it
// around each local-time conversion.
ThMutex gLocalTimeRights = nullptr;

// The text is empty when the instant has no local time, or when strftime returns 0 because the
// text would not fit in kTimeTextSize bytes.
char* Format(uint32 seconds, const char* format, char* buffer) {
  std::tm local;
  if (!LocalTimeOf(seconds, &local) || dk::timeplatform::FormatTime(buffer, kTimeTextSize, format, &local) == 0) {
    buffer[0] = '\0';
  }
  return buffer;
}

// Computed once during static initialisation.
const double gSecondsPerCount = 1.0 / dk::timeplatform::PerformanceFrequency();

}  // namespace

std::tm* LocalTimeOf(uint32 seconds, std::tm* out) {
  if (!out) return nullptr;
  // Seconds since 1904 become Unix seconds, so any instant before 1970 is negative; for example, 0
  // gives -2082844800.
  const int64 unixSeconds = int64{seconds} - int64{kSeconds1904To1970};
  dk::threads::CoreLock lock(gLocalTimeRights);
  return dk::timeplatform::LocalTime64(unixSeconds, out) ? out : nullptr;
}

char* DateText(uint32 seconds, int32 mode, char* buffer) {
  static constexpr const char* kFormats[] = {"%#m/%#d/%y", "%A, %B %#d, %Y", "%a, %b %#d, %Y", "%#m/%#d/%Y"};
  // An invalid mode only warns and returns the buffer as it was.
  if (mode < 0 || mode > 3) {
    DK_DEBUG(kDbgSevWarn) << "Invalid mode";
    return buffer;
  }
  return Format(seconds, kFormats[mode], buffer);
}

char* TimeText(uint32 seconds, int32 withSeconds, char* buffer) {
  return Format(seconds, withSeconds ? "%#I:%M:%S %p" : "%#I:%M %p", buffer);
}

char* DateTimeText(uint32 seconds, char* buffer) {
  // The blank overwrites the date's terminator, and the time text starts just after it and ends
  // the whole text, so the buffer needs room for both (kDateTimeTextSize).
  DateText(seconds, 2, buffer);
  const size_t n = std::strlen(buffer);
  buffer[n] = ' ';
  TimeText(seconds, 1, buffer + n + 1);
  return buffer;
}

void StartTimeSupport() {
  if (gLocalTimeRights) return;
  if (ThMutexCreate(&gLocalTimeRights, "gLocalTimeRights") != kNoErr) {
    gLocalTimeRights = nullptr;
    DK_DEBUG(kDbgSevWarn) << "Couldn't create gLocalTimeRights";
  }
}

void StopTimeSupport() {
  // The global is cleared before the mutex is destroyed, so later lookups no longer see it.
  ThMutex lock = gLocalTimeRights;
  gLocalTimeRights = nullptr;
  if (lock) ThMutexDestroy(lock);
}

bool IsWindowsNT() {
  static const bool nt = dk::timeplatform::PlatformIsWindowsNT();
  return nt;
}

double HRTimeToSeconds(const HRTime* t) {
  if (!t) return 0;
  // The two words form one 64-bit count, hi times 2^32 plus lo. For example, {1, 0} is 4294967296
  // counts, or 429.4967296 seconds on the NT family.
  const double counts = t->hi * 4294967296.0 + t->lo;
  return counts * (IsWindowsNT() ? 1e-7 : 0.001);
}

void HRTimeClear(HRTime* t) {
  if (t) *t = {0, 0};
}

void SecondsPerCount(double* out) {
  if (out) *out = gSecondsPerCount;
}
