// The user's locale as the C library's locale data gives it. POSIX keeps no Windows
// pictures, so the time and date formats keep their defaults.
#include "format/localeplatform.h"

#include <langinfo.h>
#include <locale.h>
#include <time.h>

namespace dk::platform::locale {

namespace {

bool FromLangInfo(nl_item item, int32 room, std::string* text) {
  const char* value = nl_langinfo(item);
  if (!value || !*value) return false;
  *text = std::string(value).substr(0, static_cast<size_t>(room > 0 ? room - 1 : 0));
  return true;
}

}  // namespace

bool ReadItem(Item item, int32 index, int32 room, std::string* text) {
  // Windows lists days from Monday; the C library from Sunday.
  const int32 day = (index + 1) % 7;
  switch (item) {
    case Item::kMorning:
      return FromLangInfo(AM_STR, room, text);
    case Item::kAfternoon:
      return FromLangInfo(PM_STR, room, text);
    case Item::kMonthAbbreviation:
      return FromLangInfo(static_cast<nl_item>(ABMON_1 + index), room, text);
    case Item::kMonthName:
      return FromLangInfo(static_cast<nl_item>(MON_1 + index), room, text);
    case Item::kDayAbbreviation:
      return FromLangInfo(static_cast<nl_item>(ABDAY_1 + day), room, text);
    case Item::kDayName:
      return FromLangInfo(static_cast<nl_item>(DAY_1 + day), room, text);
    default:
      return false;
  }
}

bool ReadTimeZone(TimeZone* zone) {
  tzset();
  const time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local)) return false;
  zone->bias = static_cast<int32>(timezone / 60);
  zone->standardBias = 0;
  zone->daylightBias = daylight ? -60 : 0;
  zone->daylightInEffect = local.tm_isdst > 0;
  zone->standardName = tzname[0] ? tzname[0] : "";
  zone->daylightName = tzname[1] ? tzname[1] : "";
  return true;
}

std::string LocaleDecimalSeparator() {
  const lconv* conv = localeconv();
  return conv && conv->decimal_point ? conv->decimal_point : "";
}

}  // namespace dk::platform::locale
