// Character classes, lower-casing, hexadecimal digits and the code page 1252 conversion.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "strings/chars.h"
#include "strings/codepage1252.h"

namespace {

TEST(Chars, ClassesAtTheirBoundaries) {
  struct Case {
    int32 c;
    bool digit, alpha, punct;
  };
  // Each neighbour of a run is checked: '/' and ':' around the digits, '@' and '[' around the
  // capitals, '`' and '{' around the small letters. 127 and 0xC4 fall in none of the three
  // classes.
  const Case cases[] = {
      {'0', true, false, false},  {'9', true, false, false},  {'/', false, false, true},
      {':', false, false, true},  {'@', false, false, true},  {'A', false, true, false},
      {'Z', false, true, false},  {'[', false, false, true},  {'`', false, false, true},
      {'a', false, true, false},  {'z', false, true, false},  {'{', false, false, true},
      {'~', false, false, true},  {' ', false, false, false}, {127, false, false, false},
      {0xC4, false, false, false}, {'!', false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.c);
    EXPECT_EQ(IsDigit(c.c), c.digit);
    EXPECT_EQ(IsAlpha(c.c), c.alpha);
    EXPECT_EQ(IsPunct(c.c), c.punct);
  }
}

TEST(Chars, LowerCasesCodePage1252) {
  // Capitals above 0x7F are lowered too. 0xD7, inside the capital run, and 0xDF, just after it,
  // stay unchanged, while 0x9F lowers to 0xFF.
  const std::pair<int32, int32> cases[] = {
      {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'@', '@'},   {'[', '['},
      {0xC0, 0xE0}, {0xD6, 0xF6}, {0xD7, 0xD7}, {0xD8, 0xF8}, {0xDE, 0xFE},
      {0xDF, 0xDF}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF},
      {0x9A, 0x9A}, {0xFF, 0xFF}, {0x80, 0x80},
      // Not bytes: unchanged.
      {0x141, 0x141}, {0x10041, 0x10041}, {-1, -1}, {INT32_MIN, INT32_MIN},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ToLowerChar(in), out) << in;
  EXPECT_TRUE(IsUpper('Q'));
  EXPECT_TRUE(IsUpper(0xC4));
  EXPECT_FALSE(IsUpper('q'));
  EXPECT_FALSE(IsUpper(0xD7));
  EXPECT_FALSE(IsUpper('1'));
}

TEST(Chars, HexDigitTakesTheLowFourBits) {
  // Only the low four bits count: 0x2B gives B, -1 has all bits set and gives F, and -6 ends in
  // 1010 and gives A.
  const std::pair<int32, char> cases[] = {
      {0, '0'}, {9, '9'}, {10, 'A'}, {15, 'F'}, {16, '0'}, {0x2B, 'B'},
      // Negative values used to index before the digit table.
      {-1, 'F'}, {-16, '0'}, {-6, 'A'}, {INT32_MIN, '0'},
  };
  for (auto [n, digit] : cases) EXPECT_EQ(HexDigit(n), digit) << n;
}

TEST(CodePage1252, ConvertsWideTextAndMarksTheRest) {
  const std::u16string text = u"A\u00e9\u20ac\u0178\u0081\u0100\u0080\U0001F600x\xD800y";
  const std::string expected = "A\xE9\x80\x9F\x81??" "?x?y";
  // One byte per code unit is enough room. Each unit gives at most one byte, and the surrogate
  // pair gives a single '?', so 12 units give 11 bytes.
  std::string out(text.size(), '\0');
  // A null output only measures, and its count must match the bytes actually written.
  int32 measured = dk::WideToCp1252(text.data(), static_cast<int32>(text.size()), nullptr);
  int32 written = dk::WideToCp1252(text.data(), static_cast<int32>(text.size()), out.data());
  EXPECT_EQ(measured, static_cast<int32>(expected.size()));
  ASSERT_EQ(written, measured);
  EXPECT_EQ(out.substr(0, static_cast<size_t>(written)), expected);
  // A null text gives 0, whatever the count.
  EXPECT_EQ(dk::WideToCp1252(nullptr, 5, nullptr), 0);
}

}  // namespace
