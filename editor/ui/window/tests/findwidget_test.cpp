// The find and replace panel: the order in which Find Next visits cells, what matches, its
// boxes and their texts, replacing and marking, and the remembered options.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTreeWidget>
#include <memory>
#include <string>

#include "findtarget.h"
#include "findwidget.h"
#include "largerangespinbox.h"
#include "propertymanager.h"
#include "propertyselectordelegate.h"
#include "qtuiplatform.h"
#include "tablefindtarget.h"
#include "tableitemmodel.h"
#include "testsupport.h"
#include "varlisttablemodel.h"
#include "varlisttableview.h"

using namespace dk::gridedit::ui;

using dk::gridedit::EditorKind;
using dk::gridedit::PropertyHost;
using dk::gridedit::PropertyManager;

namespace {

// Columns: 0 Path, 1 Name (text), 2 Level (choice Low, High, Mid), 3 Count (integer), 4 the
// group Scale of 5 Low End and 6 High End (numbers), 7 Secret (hidden), 8 Note (text).
const char kColumns[] = R"(<Columns>
  <Property><ID>Path</ID><DisplayName>Path</DisplayName><Description/><Name>Path</Name>
    <DefaultValue/><Editor><Type>None</Type></Editor></Property>
  <Property><ID>Name</ID><DisplayName>Name</DisplayName><Description/><Name>Name</Name>
    <DefaultValue/><Editor><Type>String</Type></Editor></Property>
  <Property><ID>Level</ID><DisplayName>Level</DisplayName><Description/><Name>Level</Name>
    <DefaultValue/><Editor><Type>List</Type><ListItem>Low</ListItem><ListItem>High</ListItem>
    <ListItem>Mid</ListItem></Editor></Property>
  <Property><ID>Count</ID><DisplayName>Count</DisplayName><Description/><Name>Count</Name>
    <DefaultValue/><Editor><Type>Integer</Type></Editor></Property>
  <Property><ID>Scale</ID><DisplayName>Scale</DisplayName><Description/>
    <Property><ID>LowEnd</ID><DisplayName>Low End</DisplayName><Description/><Name>LowEnd</Name>
      <DefaultValue/><Editor><Type>Float</Type></Editor></Property>
    <Property><ID>HighEnd</ID><DisplayName>High End</DisplayName><Description/><Name>HighEnd</Name>
      <DefaultValue/><Editor><Type>Float</Type></Editor></Property>
  </Property>
  <Property><ID>Secret</ID><DisplayName>Secret</DisplayName><Description/><Name>Secret</Name>
    <Hidden>true</Hidden><DefaultValue/><Editor><Type>String</Type></Editor></Property>
  <Property><ID>Note</ID><DisplayName>Note</DisplayName><Description/><Name>Note</Name>
    <DefaultValue/><Editor><Type>String</Type></Editor></Property>
</Columns>)";

// A property host with empty lists, enough for the property manager to read the columns of
// kColumns.
class NoHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  std::vector<std::u16string> dataTypes() override { return {}; }
};

// Built once and shared by every test in this file; the host and the text are static as well, so
// both stay alive as long as the manager.
const PropertyManager& Columns() {
  static NoHost host;
  static const std::string file(kColumns);
  static PropertyManager manager(host, &file, true);
  return manager;
}

// One replace call recorded by TableTarget, with the arguments it was given.
struct Replacement {
  QList<FindCell> cells;
  QString fixedText, findText, replaceText;
  Qt::CaseSensitivity caseSensitivity;
};

// The table: a plain model and view, with the validity rules of the columns' editors and
// edits that change the model at once.
class TableTarget : public FindTarget {
 public:
  // Nine columns, one per property in kColumns, and no rows; extended selection lets Mark All
  // select many cells at once.
  TableTarget() : model(0, 9) {
    table.setModel(&model);
    table.setSelectionMode(QAbstractItemView::ExtendedSelection);
  }

  QTableView* view() override { return &table; }
  const PropertyManager& properties() override { return Columns(); }
  // Counts its calls so a test can see that Mark All clears once before it marks.
  void clearSelectionAndMarks() override {
    ++clears;
    table.selectionModel()->clearSelection();
  }
  // Applies the column editors' rules: a group column is refused; String takes anything; List only
  // Low, High or Mid; Integer a base-10 integer; Float a number; any other editor, such as Path's
  // None, refuses. For Count, "12" passes and "x2" fails.
  bool isValidCellValue(int column, const QString& text) override {
    const auto& property = Columns().property(column);
    if (column < 0 || !property.childIds().empty()) return false;
    bool ok = false;
    switch (property.editorKind()) {
      case EditorKind::String: return true;
      case EditorKind::List: return QStringList{"Low", "High", "Mid"}.contains(text);
      case EditorKind::Integer: text.toInt(&ok, 10); return ok;
      case EditorKind::Float: text.toDouble(&ok); return ok;
      default: return false;
    }
  }
  // Records the call with the new text as fixedText, then writes that text into the model at once.
  void replaceCell(FindCell cell, const QString& text) override {
    singles.append({{cell}, text, {}, {}, Qt::CaseSensitive});
    set(cell.row, cell.column, text);
  }
  // Every call is recorded; with keep false it changes nothing and returns false. An empty
  // fixedText replaces each occurrence of findText in the cell, so "slow" with "o" to "High"
  // becomes "slHighw"; otherwise the whole cell becomes fixedText.
  bool replaceAll(const QList<FindCell>& cells, const QString& fixedText, const QString& findText,
                  const QString& replaceText, Qt::CaseSensitivity cs) override {
    all.append({cells, fixedText, findText, replaceText, cs});
    if (!keep) return false;
    for (const FindCell& cell : cells) {
      set(cell.row, cell.column,
          fixedText.isEmpty() ? text(cell.row, cell.column).replace(findText, replaceText, cs)
                              : fixedText);
    }
    return true;
  }

  // Rows of texts; nullptr leaves the cell null.
  void fill(std::initializer_list<std::initializer_list<const char*>> rows) {
    // Rows are appended after those already there; a null entry skips set, leaving the cell
    // without data, which is not the same as an empty text.
    for (const auto& row : rows) {
      const int r = model.rowCount();
      model.insertRow(r);
      int c = 0;
      for (const char* cell : row) {
        if (cell) set(r, c, QString::fromUtf8(cell));
        ++c;
      }
    }
  }
  void set(int row, int column, const QString& text) {
    model.setData(model.index(row, column), text);
  }
  QString text(int row, int column) const {
    return model.data(model.index(row, column)).toString();
  }

  QStandardItemModel model;
  QTableView table;
  int clears = 0;
  bool keep = true;
  QList<Replacement> singles;
  QList<Replacement> all;
};

class FindPanel : public ::testing::Test {
 protected:
  // Loading the settings in the constructor means the five option reads are already recorded when
  // a test starts.
  FindPanel() : panel(target, settings, nullptr) { panel.loadSettings(); }

  // Chooses the tree items with these texts, and nothing else.
  void searchIn(std::initializer_list<const char*> names) {
    panel.m_searchTree->clearSelection();
    for (const char* name : names) {
      const auto items =
          panel.m_searchTree->findItems(QString::fromUtf8(name), Qt::MatchExactly | Qt::MatchRecursive);
      // One item per name is required; a failed ASSERT here only returns from this helper, so the
      // test goes on.
      ASSERT_EQ(items.size(), 1) << name;
      items[0]->setSelected(true);
    }
  }
  FindCell current() const {
    const QModelIndex index = target.table.currentIndex();
    return {index.row(), index.column()};
  }
  // Sorted by row, then column, because the selection model gives its indexes in no set order.
  QList<FindCell> selectedCells() const {
    QList<FindCell> cells;
    for (const QModelIndex& index : target.table.selectionModel()->selectedIndexes()) {
      cells.append({index.row(), index.column()});
    }
    std::sort(cells.begin(), cells.end(), [](const FindCell& a, const FindCell& b) {
      return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    return cells;
  }
  // Gives a default prompt when none was shown, so a test can read fields without a size check.
  Prompt lastPrompt() const { return prompts.shown.isEmpty() ? Prompt{} : prompts.shown.last(); }

  RecordingPrompts prompts;
  MemorySettings settings;
  TableTarget target;
  FindWidget panel;
};

}  // namespace

namespace dk::gridedit::ui {
// Lets the test framework print a FindCell as (row, column) in failure messages.
void PrintTo(const FindCell& cell, std::ostream* out) {
  *out << "(" << cell.row << ", " << cell.column << ")";
}
}  // namespace dk::gridedit::ui

// With three rows and columns 0, 2 and 5, the visit begins just after the find position, wraps
// past the end, and ends on the position itself; with no position it runs from the first cell, or
// from the last when going back.
TEST(FindOrder, VisitsEachCellOnceInRowOrderAndEndsWithTheFindPosition) {
  const QList<int> columns{0, 2, 5};
  struct Case {
    const char* what;
    bool back;
    FindCell from;
    std::vector<std::pair<int, int>> order;
  };
  const Case cases[] = {
      {"forward from the start", false, {},
       {{0, 0}, {0, 2}, {0, 5}, {1, 0}, {1, 2}, {1, 5}, {2, 0}, {2, 2}, {2, 5}}},
      {"back from the end", true, {},
       {{2, 5}, {2, 2}, {2, 0}, {1, 5}, {1, 2}, {1, 0}, {0, 5}, {0, 2}, {0, 0}}},
      {"forward from a cell, wrapping", false, {1, 2},
       {{1, 5}, {2, 0}, {2, 2}, {2, 5}, {0, 0}, {0, 2}, {0, 5}, {1, 0}, {1, 2}}},
      {"back from a cell, wrapping", true, {1, 2},
       {{1, 0}, {0, 5}, {0, 2}, {0, 0}, {2, 5}, {2, 2}, {2, 0}, {1, 5}, {1, 2}}},
      {"forward from the last cell", false, {2, 5},
       {{0, 0}, {0, 2}, {0, 5}, {1, 0}, {1, 2}, {1, 5}, {2, 0}, {2, 2}, {2, 5}}},
      {"from a column not searched", false, {1, 3},
       {{1, 0}, {1, 2}, {1, 5}, {2, 0}, {2, 2}, {2, 5}, {0, 0}, {0, 2}, {0, 5}}},
      {"from a row that is gone", false, {7, 2},
       {{0, 0}, {0, 2}, {0, 5}, {1, 0}, {1, 2}, {1, 5}, {2, 0}, {2, 2}, {2, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::pair<int, int>> visited;
    // The visitor never reports a match, so every cell is visited and the result is no cell.
    const FindCell found = VisitForFindNext(3, columns, c.back, c.from, [&](int row, int column) {
      visited.emplace_back(row, column);
      return false;
    });
    EXPECT_FALSE(found.valid());
    EXPECT_EQ(visited, c.order);
  }
  // No rows, or no columns, means no visit and no cell even though the visitor would accept
  // anything.
  EXPECT_FALSE(VisitForFindNext(0, columns, false, {}, [](int, int) { return true; }).valid());
  EXPECT_FALSE(VisitForFindNext(3, {}, false, {}, [](int, int) { return true; }).valid());
}

// The tree has one root, All Properties, holding -1 in its hidden second column; each property
// item holds its column number there, so High End holds 6. Secret is hidden and not listed.
TEST_F(FindPanel, TheTreeListsVisiblePropertiesWithGroupsAndTheRootSearchesEveryColumn) {
  QTreeWidgetItem* root = panel.m_searchTree->topLevelItem(0);
  ASSERT_EQ(panel.m_searchTree->topLevelItemCount(), 1);
  EXPECT_EQ(root->text(0), QStringLiteral("All Properties"));
  EXPECT_EQ(root->text(1), QStringLiteral("-1"));
  EXPECT_TRUE(root->isExpanded());
  EXPECT_TRUE(root->isSelected());
  EXPECT_TRUE(panel.m_searchTree->isHeaderHidden());
  EXPECT_TRUE(panel.m_searchTree->isColumnHidden(1));
  QStringList names;
  for (int i = 0; i < root->childCount(); ++i) names << root->child(i)->text(0);
  EXPECT_EQ(names, (QStringList{"Path", "Name", "Level", "Count", "Scale", "Note"}));
  QTreeWidgetItem* scale = root->child(4);
  ASSERT_EQ(scale->childCount(), 2);
  EXPECT_EQ(scale->child(1)->text(0), QStringLiteral("High End"));
  EXPECT_EQ(scale->child(1)->text(1), QStringLiteral("6"));
  // The root searches every column, groups and hidden properties included.
  EXPECT_EQ(panel.searchColumns(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));

  // Choosing Scale adds its members 5 and 6 but not the group's own column 4; the result is sorted
  // whatever the choosing order, and High End chosen with Scale still gives 6 once.
  searchIn({"Note", "Scale", "Name"});
  EXPECT_EQ(panel.searchColumns(), (QList<int>{1, 5, 6, 8}));
  searchIn({"High End", "Scale"});
  EXPECT_EQ(panel.searchColumns(), (QList<int>{5, 6}));
  searchIn({});
  EXPECT_TRUE(panel.searchColumns().isEmpty());
}

// Column 4 stays null in both rows, and column 7 is hidden in the view, so the "ab" in (0, 7)
// never matches.
TEST_F(FindPanel, WhatMatchesAsATable) {
  target.fill({{"/p/", "ab", "Low", "10", nullptr, "15.5", "20", "ab", "xAbx"},
               {"/p/", "AB", "Mid", "9.99", nullptr, "abc", "", "", nullptr}});
  target.table.setColumnHidden(7, true);
  struct Case {
    const char* what;
    const char* find;
    bool matchCase, entireCell, inRange;
    const char* minimum;
    const char* maximum;
    QList<FindCell> matches;
  };
  // In Range ignores the find text and takes numbers between the bounds inclusive: 10, 15.5 and 20
  // match 10 to 20, but 9.99 does not; with "-" read as 0, the range 0 to 10 matches 10 and 9.99.
  // Texts and empty cells are no numbers.
  const Case cases[] = {
      {"contains, any case", "ab", false, false, false, "", "",
       {{0, 1}, {0, 8}, {1, 1}, {1, 5}}},
      {"contains, case", "ab", true, false, false, "", "", {{0, 1}, {1, 5}}},
      {"entire cell, any case", "ab", false, true, false, "", "", {{0, 1}, {1, 1}}},
      {"entire cell, case", "AB", true, true, false, "", "", {{1, 1}}},
      {"an empty text matches every cell that is not null", "", false, false, false, "", "",
       {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 5}, {0, 6}, {0, 8}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
        {1, 5}, {1, 6}}},
      {"an empty entire cell", "", false, true, false, "", "", {{1, 6}}},
      {"in range, bounds included", "ab", false, false, true, "10", "20",
       {{0, 3}, {0, 5}, {0, 6}}},
      {"in range, a bound that is no number is 0", "", false, false, true, "-", "10",
       {{0, 3}, {1, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    panel.m_matchCaseBox->setChecked(c.matchCase);
    panel.m_matchEntireCellBox->setChecked(c.entireCell);
    panel.m_inRangeBox->setChecked(c.inRange);
    panel.m_findEdit->setText(QString::fromUtf8(c.find));
    panel.m_minEdit->setText(QString::fromUtf8(c.minimum));
    panel.m_maxEdit->setText(QString::fromUtf8(c.maximum));
    target.table.clearSelection();
    // Mark All selects every match, which is how each case reads the result.
    panel.m_markAllButton->click();
    EXPECT_EQ(selectedCells(), c.matches);
  }
}

// On an empty table Find Next shows the No Matches box and sets no find position.
TEST_F(FindPanel, FindNextOverAnEmptyTableAndOverASingleMatch) {
  panel.m_findNextButton->click();
  ASSERT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(lastPrompt().kind, QStringLiteral("information"));
  EXPECT_EQ(lastPrompt().title, QStringLiteral("No Matches"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral("There are no matches."));
  EXPECT_FALSE(panel.findPosition().valid());

  // With one match, Find Next makes it current and selected without a box; a second click while it
  // is still current reports that there is only one match.
  target.fill({{"/p/", "pump", "Low"}, {"/p/", "valve", "High"}});
  panel.m_findEdit->setText(QStringLiteral("valve"));
  panel.m_findNextButton->click();
  EXPECT_EQ(prompts.shown.size(), 1);
  EXPECT_EQ(current(), (FindCell{1, 1}));
  EXPECT_EQ(panel.findPosition(), (FindCell{1, 1}));
  EXPECT_EQ(selectedCells(), (QList<FindCell>{{1, 1}}));

  panel.m_findNextButton->click();
  EXPECT_EQ(lastPrompt().title, QStringLiteral("No More Matches"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral("There is only one match."));

  // The one match again, but the current cell moved away: selected once more, no box.
  target.table.setCurrentIndex(target.model.index(0, 0));
  const int boxes = prompts.shown.size();
  panel.m_findNextButton->click();
  EXPECT_EQ(prompts.shown.size(), boxes);
  EXPECT_EQ(current(), (FindCell{1, 1}));
}

TEST_F(FindPanel, FindNextWrapsAndSearchBackTakesTheOtherWay) {
  target.fill({{"/p/", "a1", "x", nullptr, nullptr, nullptr, nullptr, nullptr, "a2"},
               {"/p/", "b"},
               {"/p/", "a3", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "a4"}});
  // The cells left null and the "x" in (0, 2) are skipped; the fifth click wraps back to (0, 1)
  // with no box, since more than one match exists.
  panel.m_findEdit->setText(QStringLiteral("a"));
  QList<FindCell> seen;
  for (int i = 0; i < 5; ++i) {
    panel.m_findNextButton->click();
    seen.append(current());
  }
  EXPECT_EQ(seen, (QList<FindCell>{{0, 1}, {0, 8}, {2, 1}, {2, 8}, {0, 1}}));

  // Toggling Search Back keeps the find position: the way back from (0, 1) wraps to the end.
  panel.m_searchBackBox->setChecked(true);
  EXPECT_EQ(panel.findPosition(), (FindCell{0, 1}));
  seen.clear();
  // Going back from (0, 1) wraps to the last match, (2, 8), then walks back row by row.
  for (int i = 0; i < 3; ++i) {
    panel.m_findNextButton->click();
    seen.append(current());
  }
  EXPECT_EQ(seen, (QList<FindCell>{{2, 8}, {2, 1}, {0, 8}}));
  EXPECT_TRUE(prompts.shown.isEmpty());
}

TEST_F(FindPanel, ChangesOfWhatMatchesResetTheFindPositionAndOthersKeepIt) {
  target.fill({{"/p/", "a"}, {"/p/", "a"}});
  // Sets a find text that matches, turns In Range off and runs Find Next; true means a find
  // position was set.
  auto positioned = [&] {
    panel.m_findEdit->setText(QStringLiteral("a"));
    panel.m_inRangeBox->setChecked(false);
    panel.m_findNextButton->click();
    return panel.findPosition().valid();
  };
  struct Change {
    const char* what;
    std::function<void()> make;
    bool resets;
  };
  // Changes to what matches, the searched columns, or the rows' order or number drop the position;
  // an added row keeps it, so "a row removed" inserts first and only the removal is tested.
  const Change changes[] = {
      {"find text", [&] { panel.m_findEdit->setText(QStringLiteral("A")); }, true},
      {"Min", [&] { panel.m_minEdit->setText(QStringLiteral("1")); }, true},
      {"Max", [&] { panel.m_maxEdit->setText(QStringLiteral("2")); }, true},
      {"In Range", [&] { panel.m_inRangeBox->toggle(); }, true},
      {"Match Case", [&] { panel.m_matchCaseBox->toggle(); }, true},
      {"Match Entire Cell", [&] { panel.m_matchEntireCellBox->toggle(); }, true},
      {"Mark Whole Variable", [&] { panel.m_markVariableBox->toggle(); }, true},
      {"tree", [&] { searchIn({"Name"}); }, true},
      {"a row removed", [&] { target.model.insertRow(2); target.model.removeRow(2); }, true},
      {"sorted", [&] { target.model.sort(1); }, true},
      {"Search Back", [&] { panel.m_searchBackBox->toggle(); }, false},
      {"In Selection", [&] { panel.m_inSelectionBox->toggle(); }, false},
      {"replacement text", [&] { panel.m_replaceEdit->setText(QStringLiteral("b")); }, false},
      {"a row added", [&] { target.model.insertRow(2); }, false},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    // Each pass restores the same options, so only the change under test differs between passes.
    searchIn({"All Properties"});
    panel.m_matchCaseBox->setChecked(false);
    panel.m_matchEntireCellBox->setChecked(false);
    panel.m_markVariableBox->setChecked(false);
    panel.m_inSelectionBox->setChecked(false);
    panel.m_searchBackBox->setChecked(false);
    ASSERT_TRUE(positioned());
    change.make();
    EXPECT_EQ(!panel.findPosition().valid(), change.resets);
  }
}

// In Selection disables Find Next and Replace, while Mark All and Replace All stay usable.
TEST_F(FindPanel, InSelectionDisablesFindNextAndReplaceAndLimitsTheMatches) {
  target.fill({{"/p/", "a"}, {"/p/", "a"}, {"/p/", "a"}});
  panel.m_inSelectionBox->setChecked(true);
  EXPECT_FALSE(panel.m_findNextButton->isEnabled());
  EXPECT_FALSE(panel.m_replaceButton->isEnabled());
  EXPECT_TRUE(panel.m_markAllButton->isEnabled());
  EXPECT_TRUE(panel.m_replaceAllButton->isEnabled());
  target.table.selectionModel()->select(target.model.index(1, 1), QItemSelectionModel::Select);
  panel.m_findEdit->setText(QStringLiteral("a"));
  // Return in the find text still runs Find Next, which also keeps to the selection.
  emit panel.m_findEdit->returnPressed();
  EXPECT_EQ(current(), (FindCell{1, 1}));
  target.table.selectionModel()->select(target.model.index(2, 1),
                                        QItemSelectionModel::ClearAndSelect);
  // Mark All also keeps to the selection, now just (2, 1).
  panel.m_markAllButton->click();
  EXPECT_EQ(selectedCells(), (QList<FindCell>{{2, 1}}));
  panel.m_inSelectionBox->setChecked(false);
  EXPECT_TRUE(panel.m_findNextButton->isEnabled());
  EXPECT_TRUE(panel.m_replaceButton->isEnabled());
}

TEST_F(FindPanel, InRangeSwapsTheFindTextForTheBoundsAndFocusFollows) {
  panel.show();
  // In Range swaps which edits are enabled: the bounds with it, the find text without it.
  panel.m_inRangeBox->setChecked(true);
  EXPECT_FALSE(panel.m_findEdit->isEnabled());
  EXPECT_TRUE(panel.m_minEdit->isEnabled());
  EXPECT_TRUE(panel.m_maxEdit->isEnabled());
  panel.m_inRangeBox->setChecked(false);
  EXPECT_TRUE(panel.m_findEdit->isEnabled());
  EXPECT_FALSE(panel.m_minEdit->isEnabled());
  // The panel's width is capped.
  EXPECT_LE(panel.maximumWidth(), 200);
}

TEST_F(FindPanel, ReplaceActsOnAMatchingCurrentCellElseFindsNext) {
  target.fill({{"/p/", "pump", "Low", "12"}, {"/p/", "pumpkin", "Mid", "7"}});
  panel.m_findEdit->setText(QStringLiteral("pump"));
  panel.m_replaceEdit->setText(QStringLiteral("tank"));
  // No current cell: only Find Next.
  panel.m_replaceButton->click();
  EXPECT_TRUE(target.singles.isEmpty());
  EXPECT_EQ(current(), (FindCell{0, 1}));
  // Now the current cell matches: replaced, then on to the next match.
  emit panel.m_replaceEdit->returnPressed();
  ASSERT_EQ(target.singles.size(), 1);
  EXPECT_EQ(target.singles[0].cells, (QList<FindCell>{{0, 1}}));
  EXPECT_EQ(target.singles[0].fixedText, QStringLiteral("tank"));
  EXPECT_EQ(current(), (FindCell{1, 1}));
  panel.m_replaceButton->click();
  // Only the matched part changes: "pumpkin" becomes "tankkin".
  EXPECT_EQ(target.text(1, 1), QStringLiteral("tankkin"));

  // A text the column refuses: the box, nothing changed, the position kept.
  searchIn({"Count"});
  panel.m_findEdit->setText(QStringLiteral("1"));
  panel.m_replaceEdit->setText(QStringLiteral("x"));
  panel.m_findNextButton->click();
  ASSERT_EQ(current(), (FindCell{0, 3}));
  panel.m_replaceButton->click();
  EXPECT_EQ(lastPrompt().title, QStringLiteral("Invalid Value"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral("\"x2\" is not a valid value for this cell."));
  EXPECT_EQ(target.singles.size(), 2);
  EXPECT_EQ(panel.findPosition(), (FindCell{0, 3}));

  // In Range replaces the whole cell with the replacement text.
  panel.m_inRangeBox->setChecked(true);
  panel.m_minEdit->setText(QStringLiteral("10"));
  panel.m_maxEdit->setText(QStringLiteral("20"));
  panel.m_replaceEdit->setText(QStringLiteral("99"));
  panel.m_replaceButton->click();
  EXPECT_EQ(target.text(0, 3), QStringLiteral("99"));
}

// Although an empty find text matches every cell that has data, Replace does nothing and Replace
// All shows Invalid Matches, leaving the cell as it was.
TEST_F(FindPanel, AnEmptyFindTextReplacesNothing) {
  target.fill({{"/p/", "pump"}});
  panel.m_replaceEdit->setText(QStringLiteral("x"));
  target.table.setCurrentIndex(target.model.index(0, 1));
  panel.m_replaceButton->click();
  EXPECT_TRUE(target.singles.isEmpty());
  panel.m_replaceAllButton->click();
  EXPECT_TRUE(target.all.isEmpty());
  EXPECT_EQ(lastPrompt().title, QStringLiteral("Invalid Matches"));
  EXPECT_EQ(target.text(0, 1), QStringLiteral("pump"));
}

TEST_F(FindPanel, ReplaceAllChecksEachResultingText) {
  target.fill({{"/p/", "slow", "Low"}, {"/p/", "Lo", "Mid"}, {"/p/", "x", "Low"}});
  panel.m_findEdit->setText(QStringLiteral("o"));
  panel.m_replaceEdit->setText(QStringLiteral("High"));

  // Only the choice column: "Low" would become "LHighw", which is no choice.
  searchIn({"Level"});
  panel.m_replaceAllButton->click();
  EXPECT_TRUE(target.all.isEmpty());
  EXPECT_EQ(lastPrompt().title, QStringLiteral("Invalid Matches"));
  EXPECT_EQ(lastPrompt().text,
            QStringLiteral("Matches were found, but they cannot be replaced with \"High\""));

  // Texts and choices: some can be replaced; Cancel changes nothing.
  searchIn({"Name", "Level"});
  panel.m_replaceAllButton->click();
  EXPECT_EQ(lastPrompt().kind, QStringLiteral("confirm"));
  EXPECT_EQ(lastPrompt().title, QStringLiteral("Some Invalid Matches"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral(
                                   "Not all matches can be replaced with \"High\". Do you wish "
                                   "to continue?"));
  EXPECT_EQ(prompts.lastAcceptText, QStringLiteral("Replace Where Possible"));
  EXPECT_TRUE(target.all.isEmpty());

  prompts.accept = true;
  // Once accepted, only the valid cells are sent, with the find text rather than a fixed text, and
  // case-insensitive because Match Case is off; row 2's "x" has no "o".
  panel.m_replaceAllButton->click();
  ASSERT_EQ(target.all.size(), 1);
  EXPECT_EQ(target.all[0].cells, (QList<FindCell>{{0, 1}, {1, 1}}));
  EXPECT_EQ(target.all[0].fixedText, QString());
  EXPECT_EQ(target.all[0].findText, QStringLiteral("o"));
  EXPECT_EQ(target.all[0].replaceText, QStringLiteral("High"));
  EXPECT_EQ(target.all[0].caseSensitivity, Qt::CaseInsensitive);
  EXPECT_EQ(lastPrompt().title, QStringLiteral("Matches"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral("Made 2 replacements."));
  EXPECT_EQ(target.text(0, 1), QStringLiteral("slHighw"));
  EXPECT_EQ(target.text(0, 2), QStringLiteral("Low"));
}

// With keep false the target reports that the step was not kept, and no box follows; with keep
// true both "ab" and "cab" count, giving 2.
TEST_F(FindPanel, ReplaceAllReportsOnlyAStepTheModelKept) {
  target.fill({{"/p/", "ab"}, {"/p/", "cab"}});
  panel.m_findEdit->setText(QStringLiteral("a"));
  panel.m_replaceEdit->setText(QStringLiteral("z"));
  target.keep = false;
  panel.m_replaceAllButton->click();
  ASSERT_EQ(target.all.size(), 1);
  EXPECT_TRUE(prompts.shown.isEmpty());

  target.keep = true;
  panel.m_replaceAllButton->click();
  EXPECT_EQ(lastPrompt().text, QStringLiteral("Made 2 replacements."));
}

// The letters that Find counts as one case are the letters that Replace All replaces, on
// the editor's own table and its undoable action.
TEST(FindPanelOnTheTable, ReplaceAllReplacesEveryCellThatFindCounts) {
  const struct {
    const char* note;  // the Note cell, UTF-8
    const char* find;
    const char* replaced;
  } cases[] = {
      {"\u0386\u03ac", "\u03ac", "xx"},                          // Greek with tonos
      {"\u0531\u0532\u0561", "\u0561", "x\u0532x"},              // Armenian
      {"\u01cd\u01ce", "\u01ce", "xx"},                          // Latin with caron
      {"\u1e9e\u00df", "\u00df", "xx"},                          // capital and small sharp s
      {"\u039f\u0394\u039f\u03a3 \u03bf\u03b4\u03bf\u03c2", "\u03c3",
       "\u039f\u0394\u039fx \u03bf\u03b4\u03bfx"},               // final sigma
      {"Alpha", "a", "xlphx"},
  };
  for (const auto& c : cases) {
    RecordingPrompts prompts;
    MemorySettings settings;
    dk::gridedit::QuietModelHost host;
    VarListTableView view;
    VarListTableModel model(Columns(), host, &view, nullptr);
    view.setModel(&model);
    view.setItemDelegate(new Delegate::PropertySelectorDelegate(&view, &view, &model));
    // One value per property; only the Note column, 8, gets the case's text.
    std::vector<std::u16string> values(Columns().properties().size());
    values[8] = QString::fromUtf8(c.note).toStdU16String();
    dk::gridedit::VariableInterface variable;
    variable.m_projItem = reinterpret_cast<dk::project::IdkProjectItem*>(uintptr_t(16));
    variable.m_variable = 1;
    model.core().addVariable(variable, u"v", u"/p/", values);
    TableFindTarget target(&view, &model, Columns());
    FindWidget panel(target, settings, nullptr);

    panel.m_findEdit->setText(QString::fromUtf8(c.find));
    panel.m_replaceEdit->setText(QStringLiteral("x"));
    panel.m_replaceAllButton->click();
    // One cell changes, so the report counts 1 and the Note cell holds the expected text.
    ASSERT_FALSE(prompts.shown.isEmpty()) << c.note;
    EXPECT_EQ(prompts.shown.last().text, QStringLiteral("Made 1 replacements.")) << c.note;
    EXPECT_EQ(model.data(model.index(0, 8)).toString(), QString::fromUtf8(c.replaced)) << c.note;
    // Nothing that Find counts is left.
    panel.m_replaceAllButton->click();
    EXPECT_EQ(prompts.shown.last().title, QStringLiteral("No Matches")) << c.note;
  }
}

// Between 0 and 100, columns 3 and 5 of both rows match, but with Mark Whole Variable each row
// sends one cell, column 3 here, so (0, 5) keeps 15.
TEST_F(FindPanel, ReplaceAllInRangeSetsTheTextAndWholeVariablesChangeOneCellEach) {
  target.fill({{"/p/", "n", "Low", "12", nullptr, "15"}, {"/p/", "m", "Mid", "30", nullptr, "5"}});
  panel.m_inRangeBox->setChecked(true);
  panel.m_minEdit->setText(QStringLiteral("0"));
  panel.m_maxEdit->setText(QStringLiteral("100"));
  panel.m_replaceEdit->setText(QStringLiteral("1"));
  panel.m_markVariableBox->setChecked(true);
  panel.m_replaceAllButton->click();
  ASSERT_EQ(target.all.size(), 1);
  EXPECT_EQ(target.all[0].cells, (QList<FindCell>{{0, 3}, {1, 3}}));
  EXPECT_EQ(target.all[0].fixedText, QStringLiteral("1"));
  EXPECT_EQ(target.text(0, 5), QStringLiteral("15"));

  // A find text that matches nothing gives the No Matches box with its own text.
  panel.m_inRangeBox->setChecked(false);
  panel.m_findEdit->setText(QStringLiteral("nothing like it"));
  panel.m_replaceAllButton->click();
  EXPECT_EQ(lastPrompt().title, QStringLiteral("No Matches"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral("No matches were found."));
}

// Mark All clears once, then selects the three matches while the current cell stays at (1, 1).
TEST_F(FindPanel, MarkAllSelectsEveryMatchWithoutMovingTheCurrentCell) {
  target.fill({{"/p/", "ab", "ab"}, {"/p/", "x"}, {"/p/", "ab"}});
  target.table.setCurrentIndex(target.model.index(1, 1));
  panel.m_findEdit->setText(QStringLiteral("ab"));
  const int clears = target.clears;
  panel.m_markAllButton->click();
  EXPECT_EQ(target.clears, clears + 1);
  EXPECT_EQ(selectedCells(), (QList<FindCell>{{0, 1}, {0, 2}, {2, 1}}));
  EXPECT_EQ(current(), (FindCell{1, 1}));

  // Mark Whole Variable selects all nine columns of each row that has a match.
  panel.m_markVariableBox->setChecked(true);
  panel.m_markAllButton->click();
  QList<FindCell> rows;
  for (int row : {0, 2}) {
    for (int column = 0; column < 9; ++column) rows.append({row, column});
  }
  EXPECT_EQ(selectedCells(), rows);

  // With no match, Mark All shows the Find box.
  panel.m_findEdit->setText(QStringLiteral("zz"));
  panel.m_markAllButton->click();
  EXPECT_EQ(lastPrompt().title, QStringLiteral("Find"));
  EXPECT_EQ(lastPrompt().text, QStringLiteral("There are no more matches."));
}

// Loading reads the five options in this order and saving writes the same keys in the same order,
// as "True" or "False"; In Range is never stored, so there are five values.
TEST_F(FindPanel, FiveOptionsAreRememberedAndInRangeIsNot) {
  EXPECT_EQ(settings.reads,
            (QList<QString>{"TagSheet.matchCase", "TagSheet.inSelection",
                            "TagSheet.matchEntireCell", "TagSheet.searchBack",
                            "TagSheet.markVariable"}));
  panel.m_matchCaseBox->setChecked(true);
  panel.m_searchBackBox->setChecked(true);
  panel.m_inRangeBox->setChecked(true);
  panel.saveSettings();
  EXPECT_EQ(settings.writes, settings.reads);
  EXPECT_EQ(settings.values["TagSheet.matchCase"], "True");
  EXPECT_EQ(settings.values["TagSheet.inSelection"], "False");
  EXPECT_EQ(settings.values["TagSheet.searchBack"], "True");
  EXPECT_EQ(settings.values.size(), 5);

  // "TRUE" is read as checked, and a loaded In Selection disables Find Next just as checking it by
  // hand does.
  settings.values["TagSheet.inSelection"] = "TRUE";
  FindWidget reopened(target, settings, nullptr);
  reopened.loadSettings();
  EXPECT_TRUE(reopened.m_matchCaseBox->isChecked());
  EXPECT_TRUE(reopened.m_searchBackBox->isChecked());
  EXPECT_TRUE(reopened.m_inSelectionBox->isChecked());
  EXPECT_FALSE(reopened.m_findNextButton->isEnabled());
  EXPECT_FALSE(reopened.m_matchEntireCellBox->isChecked());
  EXPECT_FALSE(reopened.m_inRangeBox->isChecked());
}

// Putting In Range into the partial state reports a failed check whose text is "false".
TEST_F(FindPanel, AThirdCheckStateIsAFailedCheck) {
  auto& platform = dk::gridedit::InstallQtUiPlatform();
  std::vector<std::string> reported;
  platform.setCheckReporter([&](const std::string& text) { reported.push_back(text); });
  panel.m_inRangeBox->setTristate(true);
  panel.m_inRangeBox->setCheckState(Qt::PartiallyChecked);
  platform.setCheckReporter(nullptr);
  EXPECT_EQ(reported, std::vector<std::string>{"false"});
}
