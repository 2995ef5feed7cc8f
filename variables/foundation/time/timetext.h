// AbsTime as text: the user's date and time formats from the locale's pictures, fractional
// seconds with the locale's decimal separator, and strftime of the combined format.
#pragma once

#include <cstddef>
#include <cstdint>

#include "coretypes/stringbase.h"
#include "time/absolutetime.h"

namespace kv::hbq {

// Zone modes of AbsTimeToString.
enum : int32_t {
  kZoneUtc = 0,
  kZoneLocalRunTime = 1,  // the C run time's local time, and any other value
  kZoneLocalSystem = 2,
};

// The strftime formats of the user's short date and time pictures; WinError when the locale
// cannot be read.
WString GetSystemDateFormat();
WString GetSystemTimeFormat();
WString GetDecimalSeparator();

// A locale picture (ANSI code page; length counts its terminator) as a strftime format. The
// picture's literal text is widened with the ANSI code page and every "%" in it doubled, so
// that it stays literal.
WString LocalePictureToStrftime(const char* picture, size_t lengthWithTerminator);

// Writes the time's fraction of a second, rounded to digits (at most 19) digits after the
// locale's decimal separator, after every seconds conversion of format; when the rounding
// reaches the next second, the time is moved to it and the digits are zeros.
void InsertFractionalSeconds(WString& format, AbsTime& time, uint32_t digits);

// The time as text. Null formats are the system's, empty ones stay empty; digits above 3
// raise InvalidArgument; Minimum gives the empty text; a suffix is written as literal text
// after the time; a format with a conversion strftime does not know raises InvalidArgument.
WString AbsTimeToString(const AbsTime& time, const char16_t* dateFormat,
                        const char16_t* timeFormat, uint32_t digits, int32_t zoneMode,
                        bool timeFirst, const char16_t* suffix);

}  // namespace kv::hbq
