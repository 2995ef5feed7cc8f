// LocaleInfo: the names, formats and time-zone data of the user's locale.
#include "format/localeinfo.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "format/formatparser.h"
#include "format/localeplatform.h"
#include "registry/winregistry.h"
#include "strings/bytestring.h"
#include "strings/lstr.h"

namespace loc = dk::platform::locale;

namespace {

// The one record, made by LocaleInfoStart and freed by LocaleInfoRelease.
std::unique_ptr<LocaleInfo> gLocale;

const char* const kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[12] = {"January", "February", "March",     "April",
                                     "May",     "June",     "July",      "August",
                                     "September", "October", "November", "December"};

// English names and US formats. Each setter runs only while no error is seen, so the first failure
// is returned and the fields after it keep what they held.
MgErr SetDefaults(LocaleInfo& info) {
  MgErr err = kNoErr;
  auto set = [&err](LStrHolder& h, const char* text) {
    if (err == kNoErr) err = h.Set(text);
  };
  // The abbreviation is the first three bytes of the English name, so "Sunday" gives "Sun".
  auto setAbbreviation = [&err](LStrHolder& h, const char* name) {
    if (err == kNoErr) err = h.SetBytes(name, 3);
  };
  for (int i = 0; i < 7; ++i) {
    set(info.dayNames[i], kDayNames[i]);
    setAbbreviation(info.dayAbbreviations[i], kDayNames[i]);
  }
  for (int i = 0; i < 12; ++i) {
    set(info.monthNames[i], kMonthNames[i]);
    setAbbreviation(info.monthAbbreviations[i], kMonthNames[i]);
  }
  set(info.dayPeriods[0], "AM");
  set(info.dayPeriods[1], "PM");
  set(info.universalTimeName, "UTC");
  set(info.shortDateFormat, "%m/%d/%Y");
  set(info.timeFormat, "%H:%M:%S");
  set(info.dateTimeFormat, "%H:%M:%S %m/%d/%Y");
  set(info.longDateFormatA, "%A, %B %d, %Y");
  set(info.longDateFormatB, "%a, %b %d, %Y");
  set(info.timeSeparator, ":");
  info.firstDayOfWeek = 0;
  // These stay unset until LoadTimeZone reads the system's zone.
  info.standardOffset = info.daylightOffset = LocaleInfo::kOffsetUnset;
  info.daylightInEffect = -1;
  return err;
}

// Stores an item that the system gives; one it does not give keeps its default.
MgErr LoadItem(LStrHolder& holder, loc::Item item, int32 index, int32 room) {
  std::string text;
  if (!loc::ReadItem(item, index, room, &text)) return kNoErr;
  return holder.Set(text.c_str());
}

// A missing picture keeps the default format. A picture that is read is converted rather than
// stored as it is.
MgErr LoadPicture(LStrHolder& holder, loc::Item item) {
  std::string picture;
  if (!loc::ReadItem(item, 0, 100, &picture)) return kNoErr;
  return PictureToFormat(picture.c_str(), &holder);
}

// Long date format A: format B with the full names "A" and "B" turned into "a" and "b".
MgErr AbbreviateLongDate(LocaleInfo& info) {
  const FormatText text{info.longDateFormatB.Text(), info.longDateFormatB.Length()};
  LStrHandle out = nullptr;
  MgErr err = kNoErr;
  int32 offset = 0;
  // A holder without a handle gives no bytes, so the loop is skipped and format A is set empty.
  while (err == kNoErr && text.bytes && offset < text.length) {
    if (IsConversionAtOffset(text, offset)) {
      FormatSpec spec;
      int32 next = offset;
      if (ParseFormatSpecAt(text, &next, &spec) == kNoErr) {
        if (spec.conversion == 'A') spec.conversion = 'a';
        if (spec.conversion == 'B') spec.conversion = 'b';
        // Rewriting drops any section and separator the directive had. A '%' that does not parse
        // is copied as a single byte and then passed over.
        err = FormatSpecToText(spec, &out, true);
        offset = next;
      } else {
        err = PutLStrText(&out, text.bytes + offset, 1, true);
        ++offset;
      }
    } else {
      const int32 before = offset;
      err = CopyLiteralText(text, &offset, nullptr, &out, true);
      // When the literal copy takes nothing, one byte is copied by hand, so every pass moves
      // forward.
      if (err == kNoErr && offset == before) err = PutLStrText(&out, text.bytes + offset++, 1, true);
    }
  }
  // The output handle is still none when nothing was written. In that case the empty text is
  // stored.
  if (err == kNoErr) err = info.longDateFormatA.SetBytes(LStrChars(out) ? LStrChars(out) : "", LStrLength(out));
  // Frees the working handle on every path, whether or not an error stopped the loop.
  LStrSetSize(&out, 0);
  return err;
}

MgErr LoadTimeZone(LocaleInfo& info) {
  loc::TimeZone zone;
  // A zone the system cannot report is an error, unlike the other items, which keep their
  // defaults.
  if (!loc::ReadTimeZone(&zone)) return kBugErr;
  info.daylightInEffect = zone.daylightInEffect ? 1 : 0;
  // Biases are in minutes and offsets in seconds. A bias of 300 with a daylight bias of -60 gives
  // 18000 and 14400.
  info.standardOffset = (zone.bias + zone.standardBias) * 60;
  info.daylightOffset = (zone.bias + zone.daylightBias) * 60;
  MgErr err = info.standardZoneName.Set(zone.standardName.c_str());
  if (err == kNoErr) err = info.daylightZoneName.Set(zone.daylightName.c_str());
  // Returns on a failure or when the two names differ. Only identical names lead on to the
  // registry lookup.
  if (err != kNoErr || !info.daylightZoneName.SameIgnoringCase(info.standardZoneName)) return err;
  // Some systems give the standard name for both; the zone's key in the registry has the
  // daylight name.
  std::string keyName = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Time Zones\\" + zone.standardName;
  // Caps the key path at 499 bytes.
  if (keyName.size() > 499) keyName.resize(499);
  AutoRelease<IWinRegistryKey> key;
  // A missing key is not an error, so the daylight name stays equal to the standard one.
  if (WinRegistryLocalMachine()->OpenSubKeyForReading(keyName.c_str(), key.Receive()) != kRegOk) return kNoErr;
  if (const char* daylight = key->GetStringValue("Dlt")) err = info.daylightZoneName.Set(daylight);
  return err;
}

// Loads in a fixed order: names, first day of week, separators, pictures, long date A, then the
// time zone. Any error stops the rest.
MgErr LoadLocale(LocaleInfo& info) {
  MgErr err = LoadItem(info.dayPeriods[0], loc::Item::kMorning, 0, 10);
  if (err == kNoErr) err = LoadItem(info.dayPeriods[1], loc::Item::kAfternoon, 0, 10);
  for (int i = 0; i < 12 && err == kNoErr; ++i)
    err = LoadItem(info.monthAbbreviations[i], loc::Item::kMonthAbbreviation, i, 255);
  for (int i = 0; i < 12 && err == kNoErr; ++i)
    err = LoadItem(info.monthNames[i], loc::Item::kMonthName, i, 255);
  // The system lists days from Monday; the record from Sunday.
  for (int i = 0; i < 7 && err == kNoErr; ++i)
    err = LoadItem(info.dayAbbreviations[(i + 1) % 7], loc::Item::kDayAbbreviation, i, 255);
  for (int i = 0; i < 7 && err == kNoErr; ++i)
    err = LoadItem(info.dayNames[(i + 1) % 7], loc::Item::kDayName, i, 255);
  if (err != kNoErr) return err;
  std::string first;
  if (loc::ReadItem(loc::Item::kFirstDayOfWeek, 0, 255, &first) && first.size() == 1 &&
      first[0] >= '0' && first[0] <= '6')
    info.firstDayOfWeek = (first[0] - '0' + 1) % 7;
  for (auto [holder, item] : {std::pair{&info.timeSeparator, loc::Item::kTimeSeparator},
                              std::pair{&info.dateSeparator, loc::Item::kDateSeparator}}) {
    std::string text;
    // A separator is stored only when it differs from the one already held.
    if (err == kNoErr && loc::ReadItem(item, 0, 100, &text) &&
        !holder->Same(text.data(), static_cast<int32>(text.size())))
      err = holder->Set(text.c_str());
  }
  if (err == kNoErr) err = LoadPicture(info.timeFormat, loc::Item::kTimePicture);
  if (err == kNoErr) err = LoadPicture(info.shortDateFormat, loc::Item::kShortDatePicture);
  if (err == kNoErr) err = LoadPicture(info.longDateFormatB, loc::Item::kLongDatePicture);
  if (err == kNoErr) err = AbbreviateLongDate(info);
  // Puts the short date first, then the time, as in "%m/%d/%Y %H:%M:%S". This only happens when
  // both formats are non-empty.
  if (err == kNoErr && info.timeFormat.Length() > 0 && info.shortDateFormat.Length() > 0) {
    const std::string both = std::string(info.shortDateFormat.Text(), info.shortDateFormat.Length()) + " " +
                             std::string(info.timeFormat.Text(), info.timeFormat.Length());
    if (!info.dateTimeFormat.Same(both.data(), static_cast<int32>(both.size())))
      err = info.dateTimeFormat.Set(both.c_str());
  }
  // The time zone comes last, so its failure is the result only when everything before it
  // succeeded.
  if (err == kNoErr) err = LoadTimeZone(info);
  return err;
}

}  // namespace

MgErr LStrHolder::Set(const char* text) {
  // A null text is set as the empty text.
  return SetBytes(text, text ? static_cast<int32>(std::strlen(text)) : 0);
}

MgErr LStrHolder::SetBytes(const char* bytes, int32 length) {
  if (length == 0) {
    // An empty text keeps a handle of count 0, so the holder still has a text.
    if (!handle_) {
      // A size of 1 makes a handle, and its count is then set to 0.
      if (MgErr err = LStrSetSize(&handle_, 1)) return err;
    }
    (*handle_)->cnt = 0;
    return kNoErr;
  }
  return LStrSetBytes(&handle_, bytes, length);
}

void LStrHolder::Release() { LStrSetSize(&handle_, 0); }

const char* LStrHolder::Text() const { return LStrChars(handle_); }

int32 LStrHolder::Length() const { return LStrLength(handle_); }

bool LStrHolder::SameIgnoringCase(const LStrHolder& other) const {
  // A holder without a handle compares as the empty text.
  return RangeCaseCmp(Text() ? Text() : "", Length(), other.Text() ? other.Text() : "", other.Length()) == 0;
}

bool LStrHolder::Same(const char* bytes, int32 length) const {
  // The lengths must match first. A length of 0 matches without reading any bytes.
  return Length() == length && (length == 0 || std::memcmp(Text(), bytes, static_cast<size_t>(length)) == 0);
}

// The length of a run of the same letter picks its form: "d" gives "%#d", "dd" gives "%d", "ddd"
// gives "%a" and "dddd" gives "%A". Runs longer than four count as four. For example, "h:mm:ss tt"
// becomes "%#I:%M:%S %p".
MgErr PictureToFormat(const char* picture, LStrHolder* output) {
  if (!picture || !output) return kArgErr;
  static const struct {
    char letter;
    const char* forms[4];
  } kRuns[] = {
      {'d', {"%#d", "%d", "%a", "%A"}}, {'M', {"%#m", "%m", "%b", "%B"}},
      {'y', {"%#y", "%y", "%Y", "%Y"}}, {'h', {"%#I", "%I", "%I", "%I"}},
      {'H', {"%#H", "%H", "%H", "%H"}}, {'m', {"%#M", "%M", "%M", "%M"}},
      {'s', {"%#S", "%S", "%S", "%S"}}, {'t', {"%p", "%p", "%p", "%p"}},
  };
  std::string format;
  bool quoted = false;
  for (const char* p = picture; *p;) {
    if (*p == '\'') {
      // Two quotes in a row give one quote whether or not quoting is on, and they leave the
      // quoting state unchanged.
      if (p[1] == '\'') {
        format += '\'';
        p += 2;
      } else {
        quoted = !quoted;
        ++p;
      }
      continue;
    }
    // Inside quotes, letters are copied as they stand rather than matched against the runs.
    if (!quoted) {
      bool matched = false;
      for (const auto& run : kRuns) {
        if (*p != run.letter) continue;
        int32 count = 0;
        while (p[count] == run.letter) ++count;
        format += run.forms[count > 4 ? 3 : count - 1];
        p += count;
        matched = true;
        break;
      }
      if (matched) continue;
    }
    // A '%' is doubled, so it reads as literal text in the format language.
    if (*p == '%') format += '%';
    format += *p++;
  }
  return output->SetBytes(format.data(), static_cast<int32>(format.size()));
}

// A repeated call keeps the existing record, resets it to the defaults and loads it again.
MgErr LocaleInfoStart() {
  if (!gLocale) {
    gLocale.reset(new (std::nothrow) LocaleInfo);
    // Allocating without exceptions lets a failed allocation come back as kMemFullErr.
    if (!gLocale) return kMemFullErr;
  }
  if (MgErr err = SetDefaults(*gLocale)) return err;
  return LoadLocale(*gLocale);
}

// Destroying the record releases every holder through its destructor.
void LocaleInfoRelease() { gLocale.reset(); }

const LocaleInfo* CurrentLocaleInfo() { return gLocale.get(); }
