// The user's locale as Windows gives it.
#include "format/localeplatform.h"

#include <windows.h>

#include <vector>

namespace dk::platform::locale {

namespace {

// Maps an item to the GetLocaleInfo type to ask for. For month and day names, index is added to
// the type of the first name, so index 0 asks for the first name of that list.
LCTYPE TypeOf(Item item, int32 index) {
  switch (item) {
    case Item::kMorning:
      return LOCALE_S1159;
    case Item::kAfternoon:
      return LOCALE_S2359;
    case Item::kMonthAbbreviation:
      return LOCALE_SABBREVMONTHNAME1 + index;
    case Item::kMonthName:
      return LOCALE_SMONTHNAME1 + index;
    case Item::kDayAbbreviation:
      return LOCALE_SABBREVDAYNAME1 + index;
    case Item::kDayName:
      return LOCALE_SDAYNAME1 + index;
    case Item::kFirstDayOfWeek:
      return LOCALE_IFIRSTDAYOFWEEK;
    case Item::kTimeSeparator:
      return LOCALE_STIME;
    case Item::kDateSeparator:
      return LOCALE_SDATE;
    case Item::kTimePicture:
      return LOCALE_STIMEFORMAT;
    case Item::kShortDatePicture:
      return LOCALE_SSHORTDATE;
    case Item::kLongDatePicture:
      return LOCALE_SLONGDATE;
  }
  // Any item outside the cases gives 0, which ReadItem passes on to GetLocaleInfoA as it is.
  return 0;
}

// The first call has no output buffer and only returns the size needed, terminator included. A
// result of 1 is an empty string and 0 is a failed conversion; both give an empty result.
std::string Narrow(const WCHAR* wide) {
  const int n = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  // The string holds n - 1 characters. The second call writes n bytes, so its terminator lands on
  // the null character std::string keeps after its last character.
  std::string s(static_cast<size_t>(n - 1), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide, -1, s.data(), n, nullptr, nullptr);
  return s;
}

}  // namespace

bool ReadItem(Item item, int32 index, int32 room, std::string* text) {
  std::vector<char> buffer(static_cast<size_t>(room));
  // GetLocaleInfoA returns 0 on any failure, including a buffer too small for the item; *text is
  // then left as it was. room must be above zero, because the last byte of the buffer is written
  // below.
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, TypeOf(item, index), buffer.data(), room) == 0) return false;
  // Forcing the last byte to NUL bounds the copy into *text even if the call filled the whole
  // buffer.
  buffer.back() = '\0';
  *text = buffer.data();
  return true;
}

bool ReadTimeZone(TimeZone* zone) {
  TIME_ZONE_INFORMATION info;
  const DWORD r = GetTimeZoneInformation(&info);
  if (r == TIME_ZONE_ID_INVALID) return false;
  zone->bias = info.Bias;
  zone->standardBias = info.StandardBias;
  zone->daylightBias = info.DaylightBias;
  // Only a reported daylight period sets the flag; standard time and TIME_ZONE_ID_UNKNOWN both
  // leave it false.
  zone->daylightInEffect = r == TIME_ZONE_ID_DAYLIGHT;
  zone->standardName = Narrow(info.StandardName);
  zone->daylightName = Narrow(info.DaylightName);
  return true;
}

std::string LocaleDecimalSeparator() {
  char buffer[8] = {};
  // Reads the sDecimal key of the intl section. An absent key gives the empty default, and a
  // longer value is cut to seven characters to fit the 8-byte buffer with its terminator.
  GetProfileStringA("intl", "sDecimal", "", buffer, sizeof buffer);
  return buffer;
}

}  // namespace dk::platform::locale
