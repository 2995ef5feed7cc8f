/*
 * Checks ColumnLayout against the fixture's table columns: where the path and name columns lie,
 * how each column loads along with its three plan flags, and that loading a host text gives the
 * same display text as the column's own host-to-display conversion.
 */
#include "columnlayout.h"

#include <gtest/gtest.h>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

using Load = ColumnLayout::Load;

TEST(ColumnLayout, HowEachColumnLoadsFollowsItsDefinition) {
  using enum gridedit::testing::Column;
  const ColumnLayout layout(gridedit::testing::TableColumns());
  ASSERT_EQ(layout.count(), kColumns);
  EXPECT_EQ(layout.pathColumn(), kPath);
  EXPECT_EQ(layout.nameColumn(), kName);
  // The expected plan per column: its load kind and the three flags the plan carries; each failure
  // names its column.
  const struct {
    gridedit::testing::Column column;
    Load load;
    bool neverDisabled, plainText, booleanText;
  } cases[] = {
      // Shown from the variable itself, not from its properties.
      {kPath, Load::Skip, false, true, false},
      {kName, Load::Skip, true, true, false},
      // Nothing follows from these: into the cell in place.
      {kUnits, Load::InPlace, true, true, false},
      {kCount, Load::InPlace, true, true, false},
      {kSize, Load::InPlace, false, true, false},
      {kLogging, Load::InPlace, true, false, true},
      {kSecret, Load::InPlace, true, true, false},
      // Its dependents follow it.
      {kEnabled, Load::Followed, true, false, true},
      // A group's cell is its members' summary; a member's change updates it.
      {kBuffer, Load::Skip, false, true, false},
      {kUseBuffer, Load::Followed, false, false, true},
      {kPoints, Load::Followed, false, false, false},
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
  const ColumnLayout layout(gridedit::testing::TableColumns());
  const char16_t* texts[] = {u"", u"TRUE", u"false", u"255", u"0x10", u"text"};
  // Skipped columns are not loaded from host texts, so they are left out; every other column is
  // tried with empty, boolean-like, decimal, hex-prefixed and plain texts.
  for (int32_t column = 0; column < layout.count(); ++column) {
    if (layout.load(column).load == Load::Skip) continue;
    for (const char16_t* text : texts) {
      // A fresh scratch text for each call, so no earlier conversion can carry into the next
      // comparison.
      std::u16string converted;
      EXPECT_EQ(layout.loadText(column, text, converted), layout.hostToDisplay(column, text))
          << "column " << column << ": " << gridedit::testing::Narrow(text);
    }
  }
}

}  // namespace
}  // namespace dk::gridedit
