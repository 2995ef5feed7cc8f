/*
 * Checks the text-to-number readers and number-to-text writers against tables of cases.
 * ReadInteger is tried in base ten and sixteen with surrounding whitespace, signs, a 0x prefix
 * that only base sixteen accepts, and both int64 limits. ReadDouble is tried with decimal,
 * exponent, nan and inf forms. DecimalText and HexDigits are checked on negative numbers and on
 * the int64 minimum. Each failing row also expects the output to end at zero, not at the 99 it
 * started with.
 */
#include "numbertext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dk::gridedit {
namespace {

// Expectations as the GUI toolkit reads the same texts (C locale).
TEST(NumberTextTest, IntegersInBaseTenAndSixteen) {
  // One row: the text, the base passed to ReadInteger, whether the read succeeds, and the value it
  // must leave behind (0 on failure).
  struct Case {
    const char16_t* text;
    int base;
    bool ok;
    int64_t value;
  } cases[] = {
      {u"42", 10, true, 42},
      {u" 42 ", 10, true, 42},
      {u"\t5\n", 10, true, 5},
      {u"\u00a05", 10, true, 5},
      {u"+7", 10, true, 7},
      {u"-7", 10, true, -7},
      {u"0x10", 10, false, 0},
      {u"1e3", 10, false, 0},
      {u"", 10, false, 0},
      {u"1 2", 10, false, 0},
      {u"12a", 10, false, 0},
      {u"\uff11\uff12", 10, false, 0},
      {u"9223372036854775807", 10, true, std::numeric_limits<int64_t>::max()},
      {u"9223372036854775808", 10, false, 0},
      {u"-9223372036854775808", 10, true, std::numeric_limits<int64_t>::min()},
      {u"ff", 16, true, 255},
      {u"0xFF", 16, true, 255},
      {u"0X1f", 16, true, 31},
      {u"-ff", 16, true, -255},
      {u"-0x10", 16, true, -16},
      {u"+0x10", 16, true, 16},
      {u"  a  ", 16, true, 10},
      {u"0x", 16, false, 0},
      {u"0x-1", 16, false, 0},
      {u"g", 16, false, 0},
  };
  for (const auto& c : cases) {
    int64_t value = 99;
    // The base is streamed into the failure message so rows can be told apart.
    EXPECT_EQ(ReadInteger(c.text, c.base, value), c.ok) << c.base;
    EXPECT_EQ(value, c.value) << c.base;
  }
  EXPECT_EQ(DecimalText(-120), u"-120");
  // The int64 minimum has no positive counterpart in int64, so this checks that its full magnitude
  // still comes out.
  EXPECT_EQ(DecimalText(std::numeric_limits<int64_t>::min()), u"-9223372036854775808");
  EXPECT_EQ(HexDigits(255), u"ff");
  EXPECT_EQ(HexDigits(0), u"0");
  // HexDigits writes a sign and the magnitude rather than a two's-complement pattern: -16 gives
  // -10.
  EXPECT_EQ(HexDigits(-16), u"-10");
}

TEST(NumberTextTest, Doubles) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Per the rows, 0e-400 reads as zero while 1e-400 fails, so only a nonzero value that underflows
  // is refused. -nan is refused although -inf is accepted.
  struct Case {
    const char16_t* text;
    bool ok;
    double value;
  } cases[] = {
      {u"1.5", true, 1.5},   {u" -2e3 ", true, -2000}, {u".5", true, 0.5},
      {u"5.", true, 5},      {u"1E5", true, 1e5},      {u"nan", true, nan},
      {u"NaN", true, nan},   {u"-inf", true, -inf},    {u"INF", true, inf},
      {u"+inf", true, inf},  {u"inf ", true, inf},     {u"0e-400", true, 0},
      {u"-nan", false, 0},   {u"1e400", false, 0},     {u"1e-400", false, 0},
      {u"0x10", false, 0},   {u"1,5", false, 0},       {u"", false, 0},
      {u"+", false, 0},      {u"e5", false, 0},        {u"1e", false, 0},
      {u"--1", false, 0},
  };
  for (const auto& c : cases) {
    double value = 99;
    EXPECT_EQ(ReadDouble(c.text, value), c.ok);
    // NaN never compares equal to itself, so NaN rows are checked with isnan instead of EXPECT_EQ.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(value));
    } else {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace dk::gridedit
