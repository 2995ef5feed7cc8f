// Local time, locale texts and strftime on Windows: FileTimeToLocalFileTime, the run time's
// localtime, GetLocaleInfoA and the run time's strftime, which reads "%#" as "no leading zeros".
#include "time/localclock.h"

#include <windows.h>

#include <cstring>

namespace kv::hbq::time_detail {

// The 64-bit tick count is split into the FILETIME halves, low 32 bits first; the local result is
// joined back the same way.
bool UtcToLocalFileTime(uint64_t utcTicks, uint64_t* localTicks) {
  FILETIME utc{DWORD(utcTicks), DWORD(utcTicks >> 32)};
  FILETIME local{};
  if (!FileTimeToLocalFileTime(&utc, &local)) return false;
  *localTicks = (uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return true;
}

// std::localtime returns a pointer to storage the run time shares, so the tm is copied out while
// the caller still holds the local-time lock.
bool RunTimeLocalTime(int32_t secondsSince1970, std::tm* out) {
  time_t seconds = secondsSince1970;
  const std::tm* shared = std::localtime(&seconds);
  if (!shared) return false;
  *out = *shared;
  return true;
}

bool ReadLocaleItem(LocaleItem item, String* text, int32_t* error) {
  char buffer[512];
  LCTYPE type = LOCALE_SDECIMAL;
  // Five bytes for the separator, terminator included; the pictures get the whole 512-byte buffer.
  int room = 5;
  if (item != LocaleItem::kDecimalSeparator) {
    type = item == LocaleItem::kShortDatePicture ? LOCALE_SSHORTDATE : LOCALE_STIMEFORMAT;
    room = int(sizeof buffer);
  }
  int written = GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, room);
  if (written <= 0) {
    *error = int32_t(GetLastError());
    return false;
  }
  *text = String(buffer, strnlen(buffer, size_t(written)));
  return true;
}

// strftime returns 0 both when the text does not fit and when it is empty, so an empty format
// alone counts as success.
bool FormatCalendarTime(const char* format, const std::tm& time, String* out) {
  char buffer[512];
  size_t written = std::strftime(buffer, sizeof buffer, format, &time);
  *out = String(buffer, written);
  return written != 0 || *format == 0;
}

}  // namespace kv::hbq::time_detail
