#include "columnlayout.h"

#include <gtest/gtest.h>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

using testing::Column;
using Load = ColumnLayout::Load;

TEST(ColumnLayout, HowEachColumnLoadsFollowsItsDefinition) {
  const ColumnLayout layout(testing::TableColumns());
  ASSERT_EQ(layout.count(), testing::kColumns);
  EXPECT_EQ(layout.pathColumn(), testing::kPath);
  EXPECT_EQ(layout.nameColumn(), testing::kName);
  const struct {
    Column column;
    Load load;
    bool neverDisabled, plainText, booleanText;
  } cases[] = {
      // Shown from the variable itself, not from its properties.
      {testing::kPath, Load::Skip, false, true, false},
      {testing::kName, Load::Skip, true, true, false},
      // Nothing follows from these: into the cell in place.
      {testing::kUnits, Load::InPlace, true, true, false},
      {testing::kCount, Load::InPlace, true, true, false},
      {testing::kSize, Load::InPlace, false, true, false},
      {testing::kLogging, Load::InPlace, true, false, true},
      {testing::kSecret, Load::InPlace, true, true, false},
      // Its dependents follow it.
      {testing::kEnabled, Load::Followed, true, false, true},
      // A group's cell is its members' summary; a member's change updates it.
      {testing::kBuffer, Load::Skip, false, true, false},
      {testing::kUseBuffer, Load::Followed, false, false, true},
      {testing::kPoints, Load::Followed, false, false, false},
  };
  for (const auto& c : cases) {
    const ColumnLayout::ColumnLoad& plan = layout.load(c.column);
    EXPECT_EQ(plan.load, c.load) << "column " << c.column;
    EXPECT_EQ(plan.neverDisabled, c.neverDisabled) << "column " << c.column;
    EXPECT_EQ(plan.plainText, c.plainText) << "column " << c.column;
    EXPECT_EQ(plan.booleanText, c.booleanText) << "column " << c.column;
  }
}

TEST(ColumnLayout, LoadingShowsAHostTextAsTheColumnsConversionDoes) {
  const ColumnLayout layout(testing::TableColumns());
  const char16_t* texts[] = {u"", u"TRUE", u"false", u"255", u"0x10", u"text"};
  for (int32_t column = 0; column < layout.count(); ++column) {
    if (layout.load(column).load == Load::Skip) continue;
    for (const char16_t* text : texts) {
      std::u16string converted;
      EXPECT_EQ(layout.loadText(column, text, converted), layout.hostToDisplay(column, text))
          << "column " << column << ": " << testing::Narrow(text);
    }
  }
}

}  // namespace
}  // namespace dk::gridedit
