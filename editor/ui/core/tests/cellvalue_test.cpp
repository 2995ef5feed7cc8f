/*
 * Checks the text form of each kind of cell value, and that equality compares the kind as well as
 * the content.
 */
#include "cellvalue.h"

#include <gtest/gtest.h>

#include <limits>

namespace dk::gridedit {
namespace {

TEST(CellValueTest, TextFormsAndKindSensitiveEquality) {
  // 9007199254740993 is one past the largest integer a double holds exactly, so its exact text
  // shows the value is kept as an integer.
  const std::pair<CellValue, const char16_t*> texts[] = {
      {CellValue(), u""},
      {CellValue(u"T\u00e9xt"), u"T\u00e9xt"},
      {CellValue(int64_t(-42)), u"-42"},
      {CellValue(int64_t(9007199254740993)), u"9007199254740993"},
      {CellValue(2.0), u"2"},
      {CellValue(0.1), u"0.1"},
      {CellValue(1e20), u"1e+20"},
      {CellValue(std::numeric_limits<double>::quiet_NaN()), u"nan"},
      {CellValue(-std::numeric_limits<double>::infinity()), u"-inf"},
  };
  for (const auto& [value, text] : texts) EXPECT_EQ(value.toText(), text);

  // A number and its text, an integer and an equal double, and an empty text and null all compare
  // unequal.
  EXPECT_NE(CellValue(int64_t(1)), CellValue(u"1"));
  EXPECT_NE(CellValue(int64_t(1)), CellValue(1.0));
  EXPECT_NE(CellValue(u""), CellValue());
  EXPECT_EQ(CellValue(u"a"), CellValue(u"a"));
  EXPECT_EQ(CellValue(int64_t(7)), CellValue(int64_t(7)));
}

}  // namespace
}  // namespace dk::gridedit
