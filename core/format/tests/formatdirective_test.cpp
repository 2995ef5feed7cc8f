// Format directives: parsing, writing back, literal text; k-codes.
#include "format/formatparser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "diagnostics_testing.h"
#include "format/kcode.h"
#include "memory/memory.h"
#include "strings/lstr.h"

namespace {

// Owns a host string handle and releases it by sizing it to 0. Str copies out the characters, or
// gives an empty string when there are none.
struct HostText {
  LStrHandle h = nullptr;
  ~HostText() { LStrSetSize(&h, 0); }
  std::string Str() const { return std::string(LStrChars(h) ? LStrChars(h) : "", static_cast<size_t>(LStrLength(h))); }
};

// consumed is how far the parser advanced the cursor.
int32 Parse(const std::string& text, FormatSpec* spec, size_t* consumed = nullptr) {
  const char* cursor = text.data();
  const int32 r = ParseFormatSpec(&cursor, text.data() + text.size(), spec);
  if (consumed) *consumed = static_cast<size_t>(cursor - text.data());
  return r;
}

// Each directive must be consumed whole and written back. "%.f" comes back as "%f", and
// "%<%H:%M>T" as "%T", without its section.
TEST(ParseFormatSpec, ParsesAndWritesBack) {
  struct Case {
    const char* text;
    const char* written;
  };
  const Case cases[] = {
      {"%-08.3f", "%-08.3f"}, {"%_2e", "%_2e"},   {"%+^#12d", "%+^#12d"},
      {"%_x", "%_x"},         {"%.f", "%f"},     {"%<%H:%M>T", "%T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FormatSpec spec;
    size_t consumed;
    ASSERT_EQ(Parse(c.text, &spec, &consumed), kFormatSpecOk);
    EXPECT_EQ(consumed, std::strlen(c.text));
    HostText out;
    ASSERT_EQ(FormatSpecToText(spec, &out.h, false), kNoErr);
    EXPECT_EQ(out.Str(), c.written);
  }
  FormatSpec spec;
  ASSERT_EQ(Parse("%-08.3f", &spec), kFormatSpecOk);
  EXPECT_TRUE(spec.leftJustify);
  EXPECT_EQ(spec.padChar, '0');
  EXPECT_EQ(spec.width, 8);
  EXPECT_EQ(spec.precision, 3);
  EXPECT_EQ(spec.conversion, 'f');
  ASSERT_EQ(Parse("%<%H:%M>T", &spec), kFormatSpecOk);
  // The section "%H:%M" starts at byte 2, just after '<', and spans 5 bytes.
  EXPECT_EQ(spec.sectionOffset, 2u);
  EXPECT_EQ(spec.sectionLength, 5u);
}

TEST(ParseFormatSpec, SeparatorsAndFailures) {
  FormatSpec spec;
  // "%.;" parses with '.' as both the conversion and the separator, while "%;" leaves the
  // separator 0.
  EXPECT_EQ(Parse("%.;", &spec), kFormatSpecOk);
  EXPECT_EQ(spec.conversion, '.');
  EXPECT_EQ(spec.separator, '.');
  EXPECT_EQ(Parse("%;", &spec), kFormatSpecOk);
  EXPECT_EQ(spec.separator, 0);
  EXPECT_EQ(Parse("%--d", &spec), kFormatSpecRepeatedFlag);
  EXPECT_EQ(Parse("%00d", &spec), kFormatSpecRepeatedFlag);
  EXPECT_EQ(Parse("%5", &spec), kFormatSpecNoConversion);
  EXPECT_EQ(Parse("%5$", &spec), kFormatSpecNoConversion);
  // Capture starts here, so only the lines from the next two calls are checked.
  CapturedDebugOutput captured;
  EXPECT_EQ(Parse("x%d", &spec), kFormatSpecNoPercent);
  EXPECT_EQ(ParseFormatSpec(nullptr, nullptr, &spec), kFormatSpecBadArguments);
  ASSERT_EQ(captured.lines.size(), 2u);
  EXPECT_NE(captured.lines[0].find("Must start with %"), std::string::npos);
  EXPECT_NE(captured.lines[1].find("Bad Arguments"), std::string::npos);
  const std::string text = "ab%3d";
  int32 offset = 2;
  // Starting at the '%' of "ab%3d", the offset moves past "%3d" to 5; starting at 'a' gives
  // kBugErr.
  EXPECT_EQ(ParseFormatSpecAt({text.data(), 5}, &offset, &spec), kNoErr);
  EXPECT_EQ(offset, 5);
  offset = 0;
  EXPECT_EQ(ParseFormatSpecAt({text.data(), 5}, &offset, &spec), kBugErr);
  FormatSpec blank;
  InitFormatSpec(&blank);
  // A spec whose conversion is 0 cannot be written back.
  blank.conversion = 0;
  HostText out;
  EXPECT_EQ(FormatSpecToText(blank, &out.h, false), kBugErr);
}

TEST(CopyLiteralText, StopsBeforeAConversion) {
  struct Case {
    const char* text;
    int32 count;
    const char* copied;
    int32 offsetAfter;
  };
  const Case cases[] = {
      {"a%%b%d", 3, "a%b", 4},
      {"x%>y", 3, "x>y", 4},
      {"end%", 4, "end%", 4},
      {"%d", 0, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HostText out;
    LStrSetBytes(&out.h, "<<", 2);
    int32 offset = 0, count = -1;
    ASSERT_EQ(CopyLiteralText({c.text, static_cast<int32>(std::strlen(c.text))}, &offset, &count, &out.h, true), kNoErr);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(out.Str(), std::string("<<") + c.copied);
    EXPECT_EQ(offset, c.offsetAfter);
  }
  // Only a '%' that starts a real conversion counts; "%%" and a trailing '%' do not.
  EXPECT_TRUE(IsConversionAtOffset({"a%d", 3}, 1));
  EXPECT_FALSE(IsConversionAtOffset({"a%%", 3}, 1));
  EXPECT_FALSE(IsConversionAtOffset({"a%", 2}, 1));
}

TEST(KCode, ClassesDigitsAndMoves) {
  struct Case {
    int16 code;
    int16 cls;
    int32 digits;
  };
  // Each code splits into a class and its digits: 63 is class 1 with 62 digits, 130 is class 100
  // with 30, and -65 is class -100 with 35.
  const Case cases[] = {{64, 64, 0},     {68, 68, 0},   {-65, -100, 35}, {-3, 0, 3},
                        {0, 0, 0},       {1, 1, 0},     {63, 1, 62},     {100, 100, 0},
                        {130, 100, 30},  {131, 131, 0}, {299, 200, 99},  {16895, 512, 15},
                        {530, 512, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(KCodeClass(c.code), c.cls);
    EXPECT_EQ(KCodeDigits(c.code), c.digits);
  }
  CapturedDebugOutput captured;
  // Each of these seven codes gives class 0 and digits 0, and logs one line.
  for (int16 bad : {int16{-64}, int16{69}, int16{99}, int16{163}, int16{300}, int16{511}, int16{16896}}) {
    EXPECT_EQ(KCodeClass(bad), 0);
    EXPECT_EQ(KCodeDigits(bad), 0);
  }
  EXPECT_EQ(captured.lines.size(), 7u);
  EXPECT_NE(captured.lines[0].find("Bad k_code: -64"), std::string::npos);
  struct Move {
    int16 code;
    int16 to;
    int16 expected;
  };
  // The digits carry over into the target class. Code 5 becomes 104 in class 100 and -4 in class
  // 0, while class 66 takes no digits and gives 66.
  const Move moves[] = {{5, 100, 104},  {5, 0, -4},    {5, -100, -96}, {40, -100, -100},
                        {5, 66, 66},    {60, 1, 60},   {-40, 131, 162}, {2, 600, 600},
                        {-70, 0, -30},  {3, 512, 514}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.code);
    int16 code = m.code;
    KCodeSetFormat(&code, m.to);
    EXPECT_EQ(code, m.expected);
  }
  int16 code = 5;
  // 7 is not a valid target, so the code becomes 0 and a line is logged.
  KCodeSetFormat(&code, 7);
  EXPECT_EQ(code, 0);
  EXPECT_NE(captured.lines.back().find("Wrong output k-code in SetFormat function:"), std::string::npos);
}

}  // namespace
