// The printf engine: literal text and escapes, every conversion, padding, positional
// arguments, separators, counting and cut output, and malformed formats.
#include "format/printf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics_testing.h"
#include "format/fonttext.h"
#include "format_testing.h"
#include "memory/memory.h"
#include "numeric/extended.h"
#include "paths/fpath.h"

namespace {

// Builds a string byte by byte, so expected outputs can hold control bytes.
std::string Bytes(std::initializer_list<int> list) {
  std::string s;
  for (int c : list) s.push_back(static_cast<char>(c));
  return s;
}

TEST(FormatToBuffer, LiteralTextAndEscapes) {
  struct Case {
    const char* format;
    std::string expected;
  };
  const Case cases[] = {
      {"abc\\n", "abc\r\n"},
      {"\\41", "A"},
      {"\\4a", Bytes({4, 'a'})},
      {"\\0A", "\r\n"},
      {"\\b\\f\\r\\s\\t", Bytes({8, 12, 13, ' ', 9})},
      {"\\\\ and \\%", "\\ and %"},
      {"\\q", "q"},
      {"end\\", "end\\"},
      {"100%", "100%"},
      {"%%d", "%d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(DK_FORMAT(c.format), c.expected);
  }
}

TEST(FormatToBuffer, IntegerConversionsAndPadding) {
  EXPECT_EQ(DK_FORMAT("[%5d]", -42), "[  -42]");
  // The zero flag puts the zeros after the sign. A precision shorter than the number never cuts
  // digits.
  EXPECT_EQ(DK_FORMAT("[%05d]", -42), "[-0042]");
  EXPECT_EQ(DK_FORMAT("[%-5d]", -42), "[-42  ]");
  EXPECT_EQ(DK_FORMAT("[%1d]", 12345), "[12345]");
  EXPECT_EQ(DK_FORMAT("[%.1d]", 12345), "[12345]");
  EXPECT_EQ(DK_FORMAT("%u %x %o %b", -1, 255, 8, 5), "4294967295 FF 10 101");
  EXPECT_EQ(DK_FORMAT("%ld %i", 7, -7), "7 -7");
  EXPECT_EQ(DK_FORMAT("%lld", 1LL << 40), "1099511627776");
  EXPECT_EQ(DK_FORMAT("%llx", -1LL), "FFFFFFFFFFFFFFFF");
  const int16 w = -3;
  const uint8 b = 200;
  const double d = 2.5;
  // A braced type reads the value through a pointer: int16, uint8 and double. The double 2.5 under
  // %d prints 2.
  EXPECT_EQ(DK_FORMAT("%{iW}d %{uB}u %{fD}d", &w, &b, &d), "-3 200 2");
  // With *, the type comes from the argument before the pointer.
  EXPECT_EQ(DK_FORMAT("%{*}x", 5, &b), "C8");
}

TEST(FormatToBuffer, RealConversions) {
  // Pins the separator, so the results do not depend on the host locale.
  ScopedDecimalSeparator dot('.');
  EXPECT_EQ(DK_FORMAT("%f", 1.5), "1.500000");
  // 2.675 is stored below itself, giving 2.67. 0.5 is an exact tie and rounds to even 0.
  EXPECT_EQ(DK_FORMAT("%.2f|%.0F", 2.675, 0.5), "2.67|0");
  EXPECT_EQ(DK_FORMAT("%e", 1234.5), "1.234500E+3");
  EXPECT_EQ(DK_FORMAT("%.2g|%G", 1234.5, -0.001), "1.23E+3|-1.000000E-3");
  EXPECT_EQ(DK_FORMAT("%13e", 1.0), " 1.0000000E+0");
  EXPECT_EQ(DK_FORMAT("[%09.2f]", -3.14159), "[-00003.14]");
  // The precision is capped: 1.0 never yields more than 65 characters.
  EXPECT_EQ(DK_FORMAT("%.70f", 1.0).size(), 65u);
  float single = 0.1f;
  // The single-precision 0.1f is widened exactly, which shows its stored error in the ninth place.
  EXPECT_EQ(DK_FORMAT("%.9{fS}f", &single), "0.100000001");
}

TEST(FormatToBuffer, SeparatorDirective) {
  ScopedDecimalSeparator dot('.');
  // "%,;" sets the separator for the following conversion only; the next "%;" brings back '.'.
  EXPECT_EQ(DK_FORMAT("%,;%.2f %;%.2f", 1.5, 1.5), "1,50 1.50");
  // The separator may be given as a hex escape: 2C is ','.
  EXPECT_EQ(DK_FORMAT("%\\2C;%.1f", 2.0), "2,0");
  // A letter is no separator: the directive is a conversion.
  EXPECT_EQ(DK_FORMAT("%d;", 3), "3;");
}

TEST(FormatToBuffer, TextConversions) {
  const uint8 pascal[] = {3, 'a', 'b', 'c'};
  struct {
    int32 cnt;
    char chars[4];
  } block = {2, {'h', 'i', 'x', 'x'}};
  LStr* blockPtr = reinterpret_cast<LStr*>(&block);
  LStr** handle = &blockPtr;
  struct {
    const char* chars;
    int32 length;
  } sub = {"substring", 3};
  // %p reads a length-prefixed byte string, %P a count-and-chars block, and %H a handle to such a
  // block. %h takes a chars/length pair as a complete directive, so the following 'd' is literal
  // text.
  EXPECT_EQ(DK_FORMAT("%p|%P|%H|%hd", pascal, &block, handle, &sub), "abc|hi|hi|subd");
  EXPECT_EQ(DK_FORMAT("[%s][%H]", static_cast<char*>(nullptr), static_cast<void*>(nullptr)), "[][]");
  // %c with a width of 2 or 4 prints that many bytes of the int, lowest byte first: 0x4443 gives
  // "CD".
  EXPECT_EQ(DK_FORMAT("%c%2c%4c", 'A', 0x4443, 0x48474645), "ACDEFGH");
  EXPECT_EQ(DK_FORMAT("[%9c]", 'x'), "[x]");
}

// The precision bounds the whole field, padding included. "%5.3s" keeps a field of three, two
// spaces and one character. The zero flag pads text as well.
TEST(FormatToBuffer, PrecisionLimitsTheWholeTextField) {
  struct Case {
    const char* format;
    const char* arg;
    const char* expected;
  };
  const Case cases[] = {
      {"[%.3s]", "abcdef", "[abc]"},      {"[%5.3s]", "abcdef", "[  a]"},
      {"[%6.3s]", "ab", "[   ]"},         {"[%-6.3s]", "ab", "[ab ]"},
      {"[%.0s]", "abc", "[]"},            {"[%05s]", "ab", "[000ab]"},
      {"[%-5s]", "ab", "[ab   ]"},        {"[%s]", "", "[]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    EXPECT_EQ(DK_FORMAT(c.format, c.arg), c.expected);
  }
}

TEST(FormatToBuffer, StringWithPrecisionReadsNoFurtherThanThePrecision) {
  // Unterminated characters at the very end of an allocation: reading a byte past the
  // precision would be caught by the address sanitizer.
  std::vector<char> chars = {'x', 'y', 'z'};
  EXPECT_EQ(DK_FORMAT("%.3s", chars.data()), "xyz");
  EXPECT_EQ(DK_FORMAT("%5.2s|", chars.data()), "  |");
}

TEST(FormatToBuffer, HugeWidthsAndPrecisionsAreClamped) {
  // Field widths and the running count saturate at INT32_MAX instead of wrapping. A precision is
  // also bounded by the output size.
  EXPECT_EQ(FormatToBufferF(nullptr, 0, "%99999999999d", 1), INT32_MAX);
  EXPECT_EQ(FormatToBufferF(nullptr, 0, "ab%2147483647s%2147483647s", "", ""), INT32_MAX);
  EXPECT_EQ(FormatWithSize(4, "%.99999999999s", "abcdef"), "abcd");
}

TEST(FormatToBuffer, PointsRectsAndPaths) {
  const int32 point = (4 << 16) | 3;
  const int16 rect[] = {1, 2, 3, 4};
  // A packed point prints its high half first: (4 << 16) | 3 gives (4,3).
  EXPECT_EQ(DK_FORMAT("%q %Q", point, point), "(4,3) hv(4,3)");
  EXPECT_EQ(DK_FORMAT("%r %R", rect, rect), "(1, 2, 3, 4) tlbr(1, 2, 3, 4)");
  // A null path prints NULL, and the width 8 adds no padding.
  EXPECT_EQ(DK_FORMAT("[%8z]", static_cast<void*>(nullptr)), "[NULL]");
  Path shortPath = nullptr, longPath = nullptr;
  ASSERT_EQ(FTextToPath("C:\\dir", 6, &shortPath), kNoErr);
  const std::string longText = "C:\\" + std::string(250, 'p');
  ASSERT_EQ(FTextToPath(longText.data(), static_cast<int32>(longText.size()), &longPath), kNoErr);
  // A text longer than 252 characters is more than the work buffer holds: nothing is shown.
  EXPECT_EQ(DK_FORMAT("%z|%z|%-9z|", shortPath, longPath, shortPath), "C:\\dir||C:\\dir|");
  FReleasePath(&shortPath);
  // Paths made by FTextToPath are released here, each once.
  FReleasePath(&longPath);
}

TEST(FormatToBuffer, PositionalParameters) {
  ScopedDecimalSeparator dot('.');
  // Positional arguments may be reused and may differ in type: "%1$d%1$5d" prints 4 twice.
  EXPECT_EQ(DK_FORMAT("%2$s %1$s", "x", "y"), "y x");
  EXPECT_EQ(DK_FORMAT("%2$.1f %1$lld %3$d", 1LL << 40, 2.5, 7), "2.5 1099511627776 7");
  EXPECT_EQ(DK_FORMAT("%1$d%1$5d", 4), "4    4");
  EXPECT_EQ(DK_FORMAT("%1$-4d|", 4), "4   |");
  // A format that skips position 2 produces no output.
  EXPECT_EQ(DK_FORMAT("%1$d %3$d", 1, 2, 3), "");
}

TEST(FormatToBuffer, CountingAndCutOutput) {
  // A null buffer of size 0 only counts: "value=1234" is 10 characters.
  EXPECT_EQ(FormatToBufferF(nullptr, 0, "%s=%d", "value", 1234), 10);
  EXPECT_EQ(FormatWithSize(0, "abc"), "");
  EXPECT_EQ(FormatWithSize(4, "%s=%d", "value", 1234), "valu");
  EXPECT_EQ(FormatWithSize(6, "ab%5d", 1), "ab    ");
  // The CR LF from \n is cut after its first byte when only one fits.
  EXPECT_EQ(FormatWithSize(1, "\\n"), "\r");
  // Parameters seen only after the output is full still take their places.
  EXPECT_EQ(FormatWithSize(4, "abcdef%2$s%1$s", "x", "y"), "abcd");
  EXPECT_EQ(FormatWithSize(8, "abcdef%2$s%1$s", "x", "y"), "abcdefyx");
}

TEST(FormatToBuffer, MalformedFormatsAreFatal) {
  // Each of these stops the program after logging "Unknown Conversion". That covers an unknown
  // letter, a width with no conversion, an unclosed or unknown brace, a position out of range or
  // zero, positional mixed with plain, and one position read as two types.
  const char* const fatal[] = {"%y", "%X", "%n", "%S", "%5%", "%", "%5", "%{iL", "%{iL}",
                               "%11$d", "%0$d", "%1$d %d", "%d %1$d", "%1$s %1$d"};
  for (const char* format : fatal) {
    SCOPED_TRACE(format);
    CapturedDebugOutput captured;
    // A lone % at the end is kept as text, not treated as fatal.
    if (std::string(format) == "%") {
      EXPECT_EQ(DK_FORMAT(format), "%");
      continue;
    }
    EXPECT_THROW(DK_FORMAT(format, 1, 2), TerminateCalled);
    ASSERT_FALSE(captured.lines.empty());
    EXPECT_NE(captured.lines.back().find("Unknown Conversion"), std::string::npos);
  }
  CapturedDebugOutput captured;
  // A trailing "%-" prints the '-' and logs nothing.
  EXPECT_EQ(DK_FORMAT("ab%-"), "ab-");
  EXPECT_TRUE(captured.lines.empty());
}

TEST(FormatPStr, StoresAtMost255Characters) {
  uint8 pstr[256];
  const std::string text(300, 'k');
  // The first byte holds the length, so longer output stops at 255 and the return value is the
  // stored count.
  EXPECT_EQ(FormatPStr(pstr, "%s", text.c_str()), 255);
  EXPECT_EQ(pstr[0], 255);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(pstr + 1), 255), text.substr(0, 255));
  EXPECT_EQ(FormatPStr(pstr, "n=%d", 12), 4);
  ClearPStr(pstr);
  EXPECT_EQ(pstr[0], 0);
}

TEST(FormatToBuffer, TwoByteFontCharactersAreCopiedWhole) {
  uint8 table[kFontRecordSize] = {};
  table[26] = 2;  // two-byte font
  // One font record marked two-byte is installed, and it is removed again so later tests see
  // single-byte text.
  SetFontTable(table, 1);
  // The engine steps through such text in pairs, so no byte of a pair starts a directive.
  EXPECT_EQ(DK_FORMAT("\x82%x%d", 5), "\x82%x%d");
  SetFontTable(nullptr, 0);
}

}  // namespace
