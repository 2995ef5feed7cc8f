/*
 * Tests two group helpers over a column file with nested groups. GroupSummary joins a group's
 * member values into one text. GroupCellsKept decides whether a group's cells stay while columns
 * are hidden. The file is built as XML text, and the layout parsed from it gives each group its
 * child column indexes. MemberCells supplies a row's values and Shown supplies the view's
 * visibility.
 */
#include "groupcells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

// Column 2 is the group Outer of the group Inner (3) and Z (6); Inner holds X (4) and the
// hidden Y (5).
std::string NestedGroups() {
  // Builds one String-edited leaf property; extra goes in before the default, as the Hidden flag
  // does for Y.
  auto leaf = [](const char* id, const char* extra) {
    return std::string("<Property><ID>") + id + "</ID><DisplayName>" + id +
           "</DisplayName><Description/><Name>" + id + "</Name>" + extra +
           "<DefaultValue/><Editor><Type>String</Type></Editor></Property>";
  };
  // Path and Name lead, so Outer lands at column 2; group properties have no Name or default and
  // enclose their members, Inner inside Outer ahead of Z.
  return "<Columns>" + leaf("Path", "") + leaf("Name", "") +
         "<Property><ID>Outer</ID><DisplayName>Outer</DisplayName><Description/>"
         "<Property><ID>Inner</ID><DisplayName>Inner</DisplayName><Description/>" +
         leaf("X", "") + leaf("Y", "<Hidden>true</Hidden>") + "</Property>" + leaf("Z", "") +
         "</Property></Columns>";
}

enum : int32_t { kOuter = 2, kInner, kX, kY, kZ };

class MemberCells : public PropertyRow {
 public:
  std::map<int32_t, CellValue> cells;
  CellValue propertyValue(int32_t column) const override {
    auto found = cells.find(column);
    return found == cells.end() ? CellValue() : found->second;
  }
};

class Shown : public ModelView {
 public:
  bool showsTable = true;
  std::vector<int32_t> hidden;
  // Ignores which model is asked about; showsTable alone decides.
  bool showsModel(const VarListTableModel*) const override { return showsTable; }
  bool isColumnHidden(int32_t column) const override {
    return std::find(hidden.begin(), hidden.end(), column) != hidden.end();
  }
};

class GroupCellsTest : public ::testing::Test {
 protected:
  gridedit::testing::FileColumns file{NestedGroups()};
  ColumnLayout layout{file.columns};
};

TEST_F(GroupCellsTest, TheColumnsAreNested) {
  ASSERT_TRUE(file.errors.empty());
  EXPECT_EQ(layout.info(kOuter).childIndexes(), (std::vector<int32_t>{kInner, kZ}));
  EXPECT_EQ(layout.info(kInner).childIndexes(), (std::vector<int32_t>{kX, kY}));
}

TEST_F(GroupCellsTest, ASummaryListsTheShownMembersThatHoldAValue) {
  const struct {
    const char* what;
    std::map<int32_t, CellValue> cells;
    int32_t group;
    CellValue summary;
  } cases[] = {
      {"a hidden member is left out", {{kX, CellValue(u"1")}, {kY, CellValue(u"2")}}, kInner,
       CellValue(u"(1)")},
      {"an empty member is left out: nothing left", {{kY, CellValue(u"2")}}, kInner, CellValue()},
      {"numbers by their text", {{kX, CellValue(int64_t(5))}}, kInner, CellValue(u"(5)")},
      {"a group of groups", {{kInner, CellValue(u"(1)")}, {kZ, CellValue(u"z")}}, kOuter,
       CellValue(u"((1), z)")},
      {"an empty text counts as a value", {{kInner, CellValue(u"")}, {kZ, CellValue(u"z")}},
       kOuter, CellValue(u"(, z)")},
  };
  // Each summary wraps the shown, non-null member values in parentheses, comma-separated. For
  // Outer, Inner's text (1) and z give ((1), z). Inner with only the hidden Y set gives a null
  // value rather than ().
  for (const auto& c : cases) {
    MemberCells row;
    row.cells = c.cells;
    EXPECT_EQ(GroupSummary(layout, row, c.group), c.summary) << c.what;
  }
}

TEST_F(GroupCellsTest, CellsAreKeptWhileTheGroupOrAnAncestorIsShown) {
  const struct {
    const char* what;
    std::vector<int32_t> hidden;
    bool showsModel;
    bool kept;
  } cases[] = {
      {"shown", {}, true, true},
      {"hidden, its group shown", {kInner}, true, true},
      {"hidden with its group", {kInner, kOuter}, true, false},
      {"the view shows another table", {}, false, false},
  };
  for (const auto& c : cases) {
    Shown view;
    view.hidden = c.hidden;
    view.showsTable = c.showsModel;
    // Hiding Inner alone keeps its cells because Outer is still shown; only when Outer is hidden
    // too, or the view shows another table, are they dropped.
    EXPECT_EQ(GroupCellsKept(layout, &view, nullptr, kInner), c.kept) << c.what;
  }
  // With no view at all nothing is kept.
  EXPECT_FALSE(GroupCellsKept(layout, nullptr, nullptr, kInner));
}

}  // namespace
}  // namespace dk::gridedit
