// What the system tells of the user's locale: names, pictures, separators, time zone.
#pragma once

#include <string>

#include "base/dktypes.h"

namespace dk::platform::locale {

enum class Item {
  kMorning,
  kAfternoon,
  kMonthAbbreviation,  // index 0 to 11, January first
  kMonthName,
  kDayAbbreviation,  // index 0 to 6, Monday first, as Windows lists them
  kDayName,
  kFirstDayOfWeek,  // "0" Monday to "6" Sunday
  kTimeSeparator,
  kDateSeparator,
  kTimePicture,  // Windows date and time pictures, e.g. "h:mm:ss tt"
  kShortDatePicture,
  kLongDatePicture,
};

// The item for the user's default locale in at most `room` - 1 bytes (ANSI); false when the
// system gives none.
bool ReadItem(Item item, int32 index, int32 room, std::string* text);

struct TimeZone {
  int32 bias;  // minutes, universal time less local time
  int32 standardBias;
  int32 daylightBias;
  bool daylightInEffect;
  std::string standardName;  // ANSI
  std::string daylightName;
};
// False when the system cannot say.
bool ReadTimeZone(TimeZone* zone);

// The decimal separator of the user's settings; empty when there is none.
std::string LocaleDecimalSeparator();

}  // namespace dk::platform::locale
