// Locale information: Windows pictures as formats, the record's load, the support
// manager's decimal separator and constants.
#include "format/localeinfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "format/printf.h"
#include "paths/fpath.h"
#include "format/supportsettings.h"
#include "services/services.h"
#include "strings/lstr.h"

namespace {

// Uses the holder's length rather than a terminator, and a holder with no text becomes the empty
// string, so an unset field compares equal to "".
std::string Str(const LStrHolder& h) { return h.Text() ? std::string(h.Text(), static_cast<size_t>(h.Length())) : ""; }

// Each case traces one picture to its format. For example, "h:mm:ss tt" becomes "%#I:%M:%S %p": a
// single letter maps to the '#' form that drops the leading zero, a doubled letter to the padded
// code, "tt" to %p, and five y's still give %Y.
TEST(PictureToFormat, RunsQuotesAndPercentSigns) {
  struct Case {
    const char* picture;
    const char* format;
  };
  const Case cases[] = {
      {"dddd, MMMM dd, yyyy", "%A, %B %d, %Y"},
      {"h:mm:ss tt", "%#I:%M:%S %p"},
      {"d/M/yy", "%#d/%#m/%y"},
      {"ddd MMM y HH:m:s", "%a %b %#y %H:%#M:%#S"},
      {"yyyyy", "%Y"},
      // Quoted text is literal and loses its quotes; a literal percent sign is escaped.
      {"dd 'de' MMMM", "%d de %B"},
      {"'d''s' d", "d's %#d"},
      {"HH'h'mm", "%Hh%M"},
      {"100% d", "100%% %#d"},
      {"'50%' d", "50%% %#d"},
  };
  for (const Case& c : cases) {
    // Every case runs in one test, so the trace names the picture that failed.
    SCOPED_TRACE(c.picture);
    LStrHolder out;
    // ASSERT leaves the whole test on an error code, so no later case compares an unfilled holder.
    ASSERT_EQ(PictureToFormat(c.picture, &out), kNoErr);
    EXPECT_EQ(Str(out), c.format);
  }
}

// Replaces every occurrence. The next search starts after the inserted text, so a replacement that
// contains `from` is not scanned again. For example, Replace("%A, %A", "%A", "%a") gives "%a, %a".
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    s.replace(at, from.size(), to);
  return s;
}

// LocaleInfoStart must run before CurrentLocaleInfo returns a record, and LocaleInfoRelease clears
// it again. The checks hold on any host locale: they test only non-empty names, ranges and the
// fixed defaults.
TEST(LocaleInfo, LoadsWithTheDefaultsWhereTheSystemIsSilent) {
  ASSERT_EQ(LocaleInfoStart(), kNoErr);
  const LocaleInfo* info = CurrentLocaleInfo();
  ASSERT_NE(info, nullptr);
  for (const LStrHolder& name : info->dayNames) EXPECT_GT(name.Length(), 0);
  for (const LStrHolder& name : info->monthAbbreviations) EXPECT_GT(name.Length(), 0);
  EXPECT_EQ(Str(info->universalTimeName), "UTC");
  EXPECT_EQ(info->further[0].Length(), 0);
  EXPECT_GE(info->firstDayOfWeek, 0);
  EXPECT_LE(info->firstDayOfWeek, 6);
  // kOffsetUnset marks an offset that was never filled, so the load must always store some
  // standard offset.
  EXPECT_NE(info->standardOffset, LocaleInfo::kOffsetUnset);
  EXPECT_TRUE(info->daylightInEffect == 0 || info->daylightInEffect == 1);
  // Format A is format B with abbreviated names.
  EXPECT_EQ(Str(info->longDateFormatA), Replace(Replace(Str(info->longDateFormatB), "%A", "%a"), "%B", "%b"));
  // The combined format is the short date, one space, then the time format.
  EXPECT_EQ(Str(info->dateTimeFormat), Str(info->shortDateFormat) + " " + Str(info->timeFormat));
  LocaleInfoRelease();
  // After release the current record reads as null, not as a dangling pointer.
  EXPECT_EQ(CurrentLocaleInfo(), nullptr);
}

TEST(SupportManager, DecimalSeparatorAndConstants) {
  // The first argument picks between '.' and the locale text's first character. An empty locale
  // text falls back to '.', as the third call shows.
  EXPECT_EQ(ChooseDecimalSeparator(false, ","), '.');
  EXPECT_EQ(ChooseDecimalSeparator(true, ","), ',');
  EXPECT_EQ(ChooseDecimalSeparator(true, ""), '.');
  // The fake reader answers true only for "useLocaleDecimalPt", so the setting takes the locale's
  // separator, which must be a non-zero character.
  SetBoolPreferenceReader([](const char* name, bool* value) {
    *value = std::string(name) == "useLocaleDecimalPt";
    return true;
  });
  const uint8 fromLocale = ReadDecimalSeparatorSetting();
  // The reader is reset before any assertion, so a failure here cannot leave the fake reader
  // installed for later tests. Without a reader the setting is '.'.
  SetBoolPreferenceReader(nullptr);
  EXPECT_NE(fromLocale, 0);
  EXPECT_EQ(ReadDecimalSeparatorSetting(), '.');

  // CurrentSupportConstants is read only between Start and Stop. Stop clears the constants, so tab
  // reads null afterwards.
  ASSERT_EQ(gSupportManagerService.Start(), kNoErr);
  const SupportConstants& c = CurrentSupportConstants();
  ASSERT_NE(c.carriageReturnLineFeed, nullptr);
  // The characters carry no terminator, so exactly two bytes are compared.
  EXPECT_EQ(std::string(LStrChars(c.carriageReturnLineFeed), 2), "\r\n");
  EXPECT_EQ(LStrLength(c.tab), 1);
  EXPECT_EQ(LStrLength(c.empty), 0);
  LStrHandle first;
  // The block begins with a pointer-sized handle. memcpy reads it without assuming the block's
  // alignment, and it must equal the empty string handle.
  std::memcpy(&first, *c.emptyStringBlock, sizeof first);
  EXPECT_EQ(first, c.empty);
  EXPECT_EQ(FPathKind(c.emptyPath), kFAbsPath);
  EXPECT_EQ(FPathKind(c.noPath), kFNotAPath);
  EXPECT_EQ(DefaultDecimalSeparator(), '.');
  EXPECT_EQ(gSupportManagerService.Stop(), kNoErr);
  EXPECT_EQ(CurrentSupportConstants().tab, nullptr);
}

}  // namespace
