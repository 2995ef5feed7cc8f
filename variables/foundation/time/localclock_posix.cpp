// Local time, locale texts and strftime on POSIX systems: localtime_r with a 64-bit time_t
// (so local time goes on past 2038 on 32-bit builds too), the locale's nl_langinfo formats
// written as Windows locale pictures, and strftime with "%#" read as "no leading zeros".
#define _FILE_OFFSET_BITS 64
#define _TIME_BITS 64

#include <langinfo.h>
#include <time.h>

#include <cstring>

#include "time/localclock.h"

namespace kv::hbq::time_detail {
namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

// A strftime format of the C library as a Windows locale picture: conversions become picture
// letters, literal letters are quoted, and what a picture cannot say is left out.
String PictureOfFormat(const char* format) {
  String picture;
  bool quoting = false;
  auto literal = [&](char c) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (c == '\'') return;  // a picture cannot hold an apostrophe
    if (letter != quoting) {
      picture += '\'';
      quoting = letter;
    }
    picture += c;
  };
  auto field = [&](const char* letters) {
    if (quoting) {
      picture += '\'';
      quoting = false;
    }
    picture += letters;
  };
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      literal(*p);
      continue;
    }
    ++p;
    while (*p == 'E' || *p == 'O' || *p == '-' || *p == '_' || *p == '0' || *p == '^' ||
           *p == '#') {
      ++p;
    }
    switch (*p) {
      case 0: --p; break;
      case 'd': field("dd"); break;
      case 'e': field("d"); break;
      case 'm': field("MM"); break;
      case 'y': field("yy"); break;
      case 'Y': field("yyyy"); break;
      case 'H': field("HH"); break;
      case 'I': field("hh"); break;
      case 'M': field("mm"); break;
      case 'S': field("ss"); break;
      case 'p': field("tt"); break;
      case 'a': field("ddd"); break;
      case 'A': field("dddd"); break;
      case 'b': case 'h': field("MMM"); break;
      case 'B': field("MMMM"); break;
      case 'D': field("MM/dd/yy"); break;
      case 'F': field("yyyy-MM-dd"); break;
      case 'T': field("HH:mm:ss"); break;
      case 'R': field("HH:mm"); break;
      case 'r': field("hh:mm:ss tt"); break;
      case 't': literal('\t'); break;
      case '%': literal('%'); break;
      default: break;
    }
  }
  if (quoting) picture += '\'';
  return picture;
}

}  // namespace

bool UtcToLocalFileTime(uint64_t utcTicks, uint64_t* localTicks) {
  time_t seconds = time_t(int64_t(utcTicks / kTicksPerSecond) - kSecondsFrom1601To1970);
  struct tm local;
  if (!localtime_r(&seconds, &local)) return false;
  int64_t shifted = int64_t(utcTicks) + int64_t(local.tm_gmtoff) * kTicksPerSecond;
  if (shifted < 0) return false;
  *localTicks = uint64_t(shifted);
  return true;
}

bool RunTimeLocalTime(int32_t secondsSince1970, std::tm* out) {
  // Like the Windows run time's localtime, which gives nothing before 1970.
  if (secondsSince1970 < 0) return false;
  time_t seconds = secondsSince1970;
  return localtime_r(&seconds, out) != nullptr;
}

bool ReadLocaleItem(LocaleItem item, String* text, int32_t* error) {
  switch (item) {
    case LocaleItem::kShortDatePicture: *text = PictureOfFormat(nl_langinfo(D_FMT)); break;
    case LocaleItem::kTimePicture: *text = PictureOfFormat(nl_langinfo(T_FMT)); break;
    case LocaleItem::kDecimalSeparator: *text = String(nl_langinfo(RADIXCHAR)); break;
  }
  return true;
}

bool FormatCalendarTime(const char* format, const std::tm& time, String* out) {
  // "%#" of the Windows run time is "%-" of the C library here.
  String translated(format);
  for (size_t i = 0; i + 1 < translated.length(); ++i) {
    if (translated[i] != '%') continue;
    if (translated[i + 1] == '#') translated[i + 1] = '-';
    ++i;
  }
  char buffer[512];
  size_t written = strftime(buffer, sizeof buffer, translated.c_str(), &time);
  *out = String(buffer, written);
  return written != 0 || *format == 0;
}

}  // namespace kv::hbq::time_detail
