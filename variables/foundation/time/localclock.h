// The system services beneath AbsTime's calendar and text forms, one implementation per
// platform: local time, the user's locale pictures and decimal separator, and strftime.
#pragma once

#include <cstdint>
#include <ctime>

#include "coretypes/stringbase.h"

namespace kv::hbq::time_detail {

// The local file time of a UTC file time (100-nanosecond ticks since 1601); false when the
// system cannot convert it.
bool UtcToLocalFileTime(uint64_t utcTicks, uint64_t* localTicks);

// The C run time's localtime of a count of seconds since 1970, copied out; false when it
// gives nothing (as for times before 1970). The caller holds the local-time lock.
bool RunTimeLocalTime(int32_t secondsSince1970, std::tm* out);

enum class LocaleItem { kShortDatePicture, kTimePicture, kDecimalSeparator };

// The user's locale text in the ANSI code page (a picture in the Windows locale notation, or
// the separator); false with the system's error when it cannot be read.
bool ReadLocaleItem(LocaleItem item, String* text, int32_t* error);

// strftime of a format whose conversions FormatIsSafe has checked, into at most 512 bytes;
// false when the text does not fit.
bool FormatCalendarTime(const char* format, const std::tm& time, String* out);

}  // namespace kv::hbq::time_detail
