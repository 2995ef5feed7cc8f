// AbsTime's text form. Outside text (the locale's pictures and decimal separator, a suffix)
// enters the strftime format only with its "%" doubled, and the digits are written here, not
// by a printf format built from the separator.
#include "time/timetext.h"

#include "coretypes/codepage.h"
#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "time/calendartime.h"
#include "time/localclock.h"

namespace kv::hbq {
namespace {

// Reads one locale item as narrow text; a failed read raises WinError with the error code the
// reader reported, instead of returning an empty picture.
String ReadLocale(time_detail::LocaleItem item) {
  String text;
  int32_t error = 0;
  if (!time_detail::ReadLocaleItem(item, &text, &error)) KV_THROW(osdep::WinError(error));
  return text;
}

// The length plus one is passed because LocalePictureToStrftime counts the terminator in its
// length.
WString SystemFormat(time_detail::LocaleItem item) {
  String picture = ReadLocale(item);
  return LocalePictureToStrftime(picture.c_str(), picture.length() + 1);
}

// Literal text for a strftime format.
void AppendLiteral(WString& format, const char16_t* first, const char16_t* last) {
  // Each "%" is written twice so that strftime prints one literal "%" and does not start a
  // conversion; for example "50%" becomes "50%%".
  for (const char16_t* p = first; p != last; ++p) {
    if (*p == u'%') format += u'%';
    format += *p;
  }
}

void AppendLiteral(WString& format, const WString& text) {
  AppendLiteral(format, text.c_str(), text.c_str() + text.length());
}

// The strftime conversion that a picture run stands for, or null for a run of another length.
const char16_t* ConversionOfRun(char16_t letter, size_t run) {
  // A run of one letter gives the unpadded "#" form and a run of two the padded one; "yy" gives
  // "%y", "yyyy" gives "%Y", and "yyy" gives null, so that run is dropped from the format.
  switch (letter) {
    case u'H': return run == 1 ? u"%#H" : run == 2 ? u"%H" : nullptr;
    case u'h': return run == 1 ? u"%#I" : run == 2 ? u"%I" : nullptr;
    case u'm': return run == 1 ? u"%#M" : run == 2 ? u"%M" : nullptr;
    case u's': return run == 1 ? u"%#S" : run == 2 ? u"%S" : nullptr;
    case u't': return run <= 2 ? u"%p" : nullptr;
    case u'd':
      return run == 1 ? u"%#d" : run == 2 ? u"%d" : run == 3 ? u"%a" : run == 4 ? u"%A" : nullptr;
    case u'M':
      return run == 1 ? u"%#m" : run == 2 ? u"%m" : run == 3 ? u"%b" : run == 4 ? u"%B" : nullptr;
    case u'y': return run == 1 ? u"%#y" : run == 2 ? u"%y" : run == 4 ? u"%Y" : nullptr;
    default: return nullptr;
  }
}

bool IsPictureLetter(char16_t c) {
  return c == u'H' || c == u'h' || c == u'm' || c == u's' || c == u't' || c == u'd' ||
         c == u'M' || c == u'y';
}

bool IsKnownConversion(char16_t c) {
  // The loop also visits the array's terminating zero, so zero is skipped and never counts as
  // known.
  static constexpr char16_t kKnown[] = u"aAbBcdHIjmMpSUwWxXyYzZ%";
  for (char16_t k : kKnown) {
    if (k != 0 && k == c) return true;
  }
  return false;
}

// Whether every "%" of the format starts a conversion that the run time's strftime knows:
// an unknown one makes the Windows run time end the process.
bool FormatIsSafe(const WString& format) {
  // After a "%", an optional "#" is stepped over and the next character must be known; "%%" passes
  // because "%" is in the list, and a "%" or "%#" at the very end fails.
  for (size_t i = 0; i < format.length(); ++i) {
    if (format[i] != u'%') continue;
    ++i;
    if (i < format.length() && format[i] == u'#') ++i;
    if (i >= format.length() || !IsKnownConversion(format[i])) return false;
  }
  return true;
}

// fraction * 10^digits / 2^64, rounded to the nearest with halves up, computed exactly.
uint64_t ScaledFraction(uint64_t fraction, uint64_t scale) {
  // The 128-bit product is built from four 32 by 32 bit partial products; its high 64 bits are the
  // quotient by 2^64, and bit 63 of the low half adds one for a remainder of at least half. A
  // fraction of 2^63 with scale 1000 gives high 500 and low 0, so 500.
  uint64_t aLow = uint32_t(fraction), aHigh = fraction >> 32;
  uint64_t bLow = uint32_t(scale), bHigh = scale >> 32;
  uint64_t low = aLow * bLow;
  uint64_t mid1 = aHigh * bLow;
  uint64_t mid2 = aLow * bHigh;
  uint64_t high = aHigh * bHigh;
  uint64_t carry = ((low >> 32) + uint32_t(mid1) + uint32_t(mid2)) >> 32;
  uint64_t productLow = low + (mid1 << 32) + (mid2 << 32);
  uint64_t productHigh = high + (mid1 >> 32) + (mid2 >> 32) + carry;
  return productHigh + (productLow >> 63);
}

}  // namespace

WString GetSystemDateFormat() { return SystemFormat(time_detail::LocaleItem::kShortDatePicture); }

WString GetSystemTimeFormat() { return SystemFormat(time_detail::LocaleItem::kTimePicture); }

WString GetDecimalSeparator() {
  String separator = ReadLocale(time_detail::LocaleItem::kDecimalSeparator);
  return AnsiToWide(separator.c_str(), separator.c_str() + separator.length());
}

WString LocalePictureToStrftime(const char* picture, size_t lengthWithTerminator) {
  // The picture ends at its first zero or after lengthWithTerminator minus one characters,
  // whichever comes first, so a length of 0 or 1 gives an empty format.
  const char* last = picture;
  while (size_t(last - picture) + 1 < lengthWithTerminator && *last != 0) ++last;
  WString wide = AnsiToWide(picture, last);
  const char16_t* p = wide.c_str();
  const char16_t* end = p + wide.length();
  WString format;
  // For example "M/d/yyyy" becomes "%#m/%#d/%Y": each run of letters becomes one conversion and
  // the slashes are copied as literal text.
  while (p != end) {
    char16_t c = *p;
    if (IsPictureLetter(c)) {
      const char16_t* run = p;
      while (p != end && *p == c) ++p;
      if (const char16_t* conversion = ConversionOfRun(c, size_t(p - run))) format += conversion;
    } else if (c == u'g') {
      ++p;
    } else if (c == u'\'') {
      // Text between apostrophes is copied as literal text; a quote left open takes the rest of
      // the picture.
      const char16_t* text = ++p;
      while (p != end && *p != u'\'') ++p;
      AppendLiteral(format, text, p);
      if (p != end) ++p;
    } else {
      AppendLiteral(format, p, p + 1);
      ++p;
    }
  }
  return format;
}

void InsertFractionalSeconds(WString& format, AbsTime& time, uint32_t digits) {
  if (digits == 0) return;
  if (digits > 19) KV_THROW(exception::InvalidArgument());
  // scale is 10^digits; the limit of 19 keeps it inside 64 bits.
  uint64_t scale = 1;
  for (uint32_t i = 0; i < digits; ++i) scale *= 10;
  uint64_t value = ScaledFraction(time.fraction, scale);
  // value reaches scale only when rounding carries: with 1 digit and a fraction of 2^64 - 1, the
  // high word is 9 and bit 63 of the low word is set, so value is 10.
  if (value >= scale) {
    // The whole next second: with its fraction kept, the calendar's rounding to the file
    // time's 100 ns could count the second twice.
    time.fraction = 0;
    time += AbsTime(int32_t(1));
    value = 0;
  }
  WString fractionText;
  AppendLiteral(fractionText, GetDecimalSeparator());
  WString number(digits, u'0');
  // Digits are written from the last one back, so leading zeros are kept: 3 digits and a value of
  // 7 give "007".
  for (uint32_t i = digits; i-- > 0; value /= 10) number[i] = char16_t(u'0' + value % 10);
  fractionText += number;

  WString result;
  // Each "%", its optional "#" and its letter are copied as one unit, so in "%%S" the S stays
  // literal and only "%S" or "%#S" gets the fraction; "%H:%M:%S" with separator "." and value 5 at
  // 2 digits becomes "%H:%M:%S.05".
  for (size_t i = 0; i < format.length(); ++i) {
    result += format[i];
    if (format[i] != u'%' || i + 1 >= format.length()) continue;
    size_t conversion = i + 1;
    if (format[conversion] == u'#' && conversion + 1 < format.length()) ++conversion;
    for (size_t k = i + 1; k <= conversion; ++k) result += format[k];
    if (format[conversion] == u'S') result += fractionText;
    i = conversion;
  }
  format.swap(result);
}

WString AbsTimeToString(const AbsTime& time, const char16_t* dateFormat,
                        const char16_t* timeFormat, uint32_t digits, int32_t zoneMode,
                        bool timeFirst, const char16_t* suffix) {
  // Only up to 3 digits are accepted here, though InsertFractionalSeconds takes up to 19.
  if (digits > 3) KV_THROW(exception::InvalidArgument());
  if (time == AbsTime::Minimum) return WString();
  WString date = dateFormat ? WString(dateFormat) : GetSystemDateFormat();
  WString clock = timeFormat ? WString(timeFormat) : GetSystemTimeFormat();
  // The suffix goes after a space and only onto a non-empty time format; its "%" are doubled, so
  // the fraction insertion that follows passes over them.
  if (suffix && *suffix && !clock.empty()) {
    clock += u' ';
    AppendLiteral(clock, WString(suffix));
  }
  // shown is formatted instead of time because InsertFractionalSeconds may move it to the next
  // second.
  AbsTime shown = time;
  if (digits != 0 && !clock.empty()) InsertFractionalSeconds(clock, shown, digits);

  const WString& first = timeFirst ? clock : date;
  const WString& second = timeFirst ? date : clock;
  WString combined = first;
  if (!first.empty() && !second.empty()) combined += u' ';
  combined += second;
  if (!FormatIsSafe(combined)) KV_THROW(exception::InvalidArgument());

  std::tm calendar;
  // kZoneLocalRunTime and any unknown value take the default branch.
  switch (zoneMode) {
    case kZoneUtc: calendar = AbsTimeToUtcTm(shown); break;
    case kZoneLocalSystem: calendar = AbsTimeToLocalTmViaSystem(shown); break;
    default: calendar = AbsTimeToLocalTm(shown, digits == 0); break;
  }
  String narrowFormat = WideToAnsi(combined.c_str(), combined.c_str() + combined.length());
  String text;
  // A failure to format gives the empty text and not an exception.
  if (!time_detail::FormatCalendarTime(narrowFormat.c_str(), calendar, &text)) return WString();
  return AnsiToWide(text.c_str(), text.c_str() + text.length());
}

}  // namespace kv::hbq
