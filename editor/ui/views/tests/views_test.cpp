// The table view: marking, paste and copy, Return and clicks into the selection, columns shown
// as values come and go, folding groups and the column menu.
#include <QAction>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "viewfixture.h"

namespace dk::gridedit::ui::testing {
namespace {

// Helpers that drive the view through real Qt events and read its state back; those that send
// events also process pending events, so that queued updates have landed before a check.
class ViewTest : public TableFixture {
 protected:
  // Passes 1 to count to addVariable in order, so row r is added with r + 1, as
  // DescribeDataTypeNeedsACurrentRow relies on.
  void addRows(int count) {
    for (int i = 1; i <= count; ++i) addVariable(static_cast<uintptr_t>(i));
  }
  std::vector<QModelIndex> column(int col, std::initializer_list<int> rows) {
    std::vector<QModelIndex> cells;
    for (int row : rows) cells.push_back(cell(row, col));
    return cells;
  }
  // Reads the frame kind of every row of col, top to bottom: 0 for none, else the view's codes 1
  // sides, 2 top, 3 bottom, 4 box.
  std::vector<int> marks(int col) {
    std::vector<int> kinds;
    for (int row = 0; row < model->rowCount(); ++row) kinds.push_back(mark(row, col));
    return kinds;
  }
  // Sends only a key press, with no release, straight to target, then processes events so the
  // editor opened or committed by it is in place before the check.
  void key(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QApplication::processEvents();
  }
  // Presses and releases the left button at the cell's centre, in viewport coordinates, since the
  // view maps mouse positions through its viewport.
  void click(const QModelIndex& index, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPoint at = view->visualRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(view->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(view->viewport(), &release);
    QApplication::processEvents();
  }
  // Fills a fresh menu for col through the view and returns the entry texts in menu order.
  QStringList menuEntries(int col) {
    QMenu menu;
    view->buildColumnMenu(col, menu);
    QStringList texts;
    for (QAction* action : menu.actions()) texts << action->text();
    return texts;
  }
  // Keeps the order of cols, dropping the columns the view hides.
  std::vector<int> shownAmong(const std::initializer_list<int>& cols) {
    std::vector<int> shown;
    for (int c : cols)
      if (!view->isColumnHidden(c)) shown.push_back(c);
    return shown;
  }
};

// Expected kinds follow runs of rows: rows 2, 3, 4 give top, sides and bottom (2, 1, 3), and the
// lone row 7 gives a box (4).
TEST_F(ViewTest, MarkingFramesTheSelectedRunsOfTheColumn) {
  addRows(9);
  addVariable(10, {{kMode, u"Off"}});  // row 9: no gain
  const struct {
    const char* label;
    std::vector<int> rows;
    std::vector<int> kinds;  // rows 0..9
    QList<int> marked;
  } cases[] = {
      {"runs and a single cell", {2, 3, 4, 7}, {0, 0, 2, 1, 3, 0, 0, 4, 0, 0}, {2, 3, 4, 7}},
      {"a cell without value breaks nothing and gets no frame", {7, 8, 9},
       {0, 0, 0, 0, 0, 0, 0, 2, 3, 0}, {7, 8}},
      {"one cell", {0}, {4, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0}},
  };
  // Each case selects anew; markSelectionInColumn clears the previous case's frames first, so none
  // of them may linger.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<QModelIndex> cells;
    for (int row : c.rows) cells.push_back(cell(row, kGain));
    select(cells);
    view->markSelectionInColumn(kGain);
    EXPECT_EQ(marks(kGain), c.kinds);
    EXPECT_EQ(view->markedRows(), c.marked);
    EXPECT_EQ(view->markedColumn(), kGain);
  }
  // Both the frames in the model and the selection must be gone afterwards.
  view->clearSelectionAndMarks();
  EXPECT_EQ(marks(kGain), std::vector<int>(10, 0));
  EXPECT_TRUE(view->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(ViewTest, AnEditChangesEveryMarkedCellOfTheColumn) {
  addRows(8);
  addVariable(9, {{kMode, u"Off"}});
  host.writes.clear();
  // The rows are given out of order and row 8 has no gain; the frames still come out by row, with
  // row 8 skipped: 2, 3, 4 as a run and 7 as a box.
  select(column(kGain, {3, 2, 4, 7, 8}));
  view->edit(cell(3, kGain));
  auto* line = qobject_cast<QLineEdit*>(view->indexWidget(cell(3, kGain)));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(marks(kGain), (std::vector<int>{0, 0, 2, 1, 3, 0, 0, 4, 0}));
  line->setText("7.25");
  // Committing through the delegate writes the text to every marked row; unselected rows keep the
  // default 2.5 and row 8 stays without value.
  emit selector->commitData(line);
  for (int row : {2, 3, 4, 7}) EXPECT_EQ(text(row, kGain), "7.25") << row;
  for (int row : {0, 1, 5, 6}) EXPECT_EQ(text(row, kGain), "2.5") << row;
  EXPECT_TRUE(cell(8, kGain).data().isNull());
  // One write per marked cell: rows 2, 3, 4 and 7.
  EXPECT_EQ(writesOf(u"gain").size(), 4u);
}

TEST_F(ViewTest, PasteWritesTheSelectedCellsOfTheCurrentColumnOrRefuses) {
  const struct {
    const char* label;
    QString clipboard;
    int col;
    std::vector<int> selected;  // the first one is current
    bool currentOutsideSelection;
    std::vector<int> changed;
    QString box;
  } cases[] = {
      {"integer into two cells", "7", kCount, {0, 1}, false, {0, 1}, ""},
      {"current cell not selected", "8", kCount, {2, 0, 1}, true, {0, 1}, ""},
      {"a cell without value", "0.5", kGain, {4, 5}, false, {4}, ""},
      {"text into an integer column", "abc", kCount, {0}, false, {},
       "Invalid Paste|Cannot paste \"abc\" into Count"},
      {"zero into a positive column", "0", kLevel, {0}, false, {},
       "Invalid Paste|Cannot paste \"0\" into Level"},
      {"a choice in another case", "high", kMode, {0}, false, {},
       "Invalid Paste|Cannot paste \"high\" into Mode"},
      {"into a group column", "x", kAlarm, {0}, false, {},
       "Invalid Paste|Cannot paste \"x\" into Alarm"},
      {"hexadecimal", "0x10", kAddr, {0, 1}, false, {0, 1}, ""},
      {"an empty clipboard", "", kCount, {0}, false, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    model->core().removeVariableRows({});
    while (model->rowCount() > 0) model->core().removeVariableRows({0});
    // Six variables, the last with Mode Off, so row 5 has no gain, as the "a cell without value"
    // case needs.
    for (uintptr_t h = 1; h <= 6; ++h) addVariable(h, {{kMode, h == 6 ? u"Off" : u"Low"}});
    services.boxes.clear();
    std::vector<QModelIndex> cells;
    for (int row : c.selected) cells.push_back(cell(row, c.col));
    select(cells);
    // Deselecting the first cell leaves it current but outside the selection; the paste still
    // changes only rows 0 and 1.
    if (c.currentOutsideSelection)
      view->selectionModel()->select(cells.front(), QItemSelectionModel::Deselect);
    // Row 3 is never selected in any case, so its text must survive every paste unchanged.
    const QString before = text(3, c.col);
    QApplication::clipboard()->setText(c.clipboard);
    view->paste();
    for (int row = 0; row < model->rowCount(); ++row) {
      const bool changed = std::find(c.changed.begin(), c.changed.end(), row) != c.changed.end();
      if (changed) {
        EXPECT_EQ(text(row, c.col), c.clipboard) << row;
      }
    }
    EXPECT_EQ(text(3, c.col), before);
    // A refused paste shows exactly one box, recorded as title and text joined by a bar; an
    // accepted or empty paste shows none.
    EXPECT_EQ(services.boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
  }
}

TEST_F(ViewTest, PasteWithoutCurrentCellDoesNothingAndCopyTakesOneCell) {
  addRows(2);
  // With no current index, paste returns before reading the clipboard further, so Count keeps its
  // default 12 and no box appears.
  view->selectionModel()->clearCurrentIndex();
  QApplication::clipboard()->setText("5");
  view->paste();
  EXPECT_EQ(text(0, kCount), "12");
  EXPECT_TRUE(services.boxes.isEmpty());

  select({cell(1, kGain), cell(0, kGain), cell(0, kCount)});
  // Copy takes only the current cell; as in the paste cases, the first cell passed to select is
  // current, so row 1's gain gives 2.5.
  view->copy();
  EXPECT_EQ(QApplication::clipboard()->text(), "2.5");
}

TEST_F(ViewTest, ReturnOpensTheEditorAndASecondReturnCommitsAndMovesDown) {
  addRows(3);
  select({cell(0, kName)});
  // Return on the view opens the editor with AllEditTriggers; the second Return, in the editor,
  // commits the single selected cell and moves the current cell one row down.
  key(view.get(), Qt::Key_Return);
  auto* line = qobject_cast<QLineEdit*>(view->indexWidget(cell(0, kName)));
  ASSERT_NE(line, nullptr);
  line->setText("Pump");
  key(line, Qt::Key_Return);
  EXPECT_EQ(text(0, kName), "Pump");
  EXPECT_EQ(view->currentIndex(), cell(1, kName));

  // With several cells selected the current cell stays.
  select({cell(1, kName), cell(2, kName)});
  key(view.get(), Qt::Key_Return);
  line = qobject_cast<QLineEdit*>(view->indexWidget(cell(1, kName)));
  ASSERT_NE(line, nullptr);
  line->setText("Tank");
  key(line, Qt::Key_Return);
  // With two rows selected, the name goes to both, each with a number appended, as the expected
  // texts show.
  EXPECT_EQ(text(1, kName), "Tank1");
  EXPECT_EQ(text(2, kName), "Tank2");
  // With several selected cells, commitData does not move the current cell.
  EXPECT_EQ(view->currentIndex(), cell(1, kName));

  // An editor opened by the edit slot does not ask for the move.
  select({cell(0, kName)});
  // The edit slot clears m_editing when it returns, so Return in this editor commits without a
  // move.
  view->edit(cell(0, kName));
  line = qobject_cast<QLineEdit*>(view->indexWidget(cell(0, kName)));
  ASSERT_NE(line, nullptr);
  key(line, Qt::Key_Return);
  EXPECT_EQ(view->currentIndex(), cell(0, kName));
}

TEST_F(ViewTest, AClickIntoTheSelectionEditsItAndKeepsIt) {
  addRows(4);
  select({cell(0, kCount), cell(1, kCount), cell(2, kCount)});
  // A plain left click on a selected cell makes it current without changing the selection, opens
  // its editor, and the marks cover all three selected rows.
  click(cell(1, kCount));
  EXPECT_NE(view->indexWidget(cell(1, kCount)), nullptr);
  EXPECT_EQ(view->currentIndex(), cell(1, kCount));
  EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 3);
  EXPECT_EQ(view->markedRows(), (QList<int>{0, 1, 2}));

  // The editor is closed through both the view and the delegate signal, so no index widget is left
  // before the next click.
  view->closePersistentEditor(cell(1, kCount));
  emit selector->closeEditor(view->indexWidget(cell(1, kCount)), QAbstractItemDelegate::NoHint);
  QApplication::processEvents();
  // With Ctrl the click only changes the selection.
  click(cell(0, kCount), Qt::ControlModifier);
  EXPECT_EQ(view->indexWidget(cell(0, kCount)), nullptr);
  EXPECT_FALSE(view->selectionModel()->isSelected(cell(0, kCount)));
}

TEST_F(ViewTest, TheCurrentCellTellsTheVariablesPathAndDropsTheMarks) {
  addRows(3);
  select({cell(0, kGain), cell(1, kGain)});
  view->markSelectionInColumn(kGain);
  // NoUpdate moves the current cell without touching the selection; currentChanged still sends row
  // 2's column-0 text as the path and drops the marks.
  view->selectionModel()->setCurrentIndex(cell(2, kCount), QItemSelectionModel::NoUpdate);
  EXPECT_EQ(services.currentPath, u"/Project/Lib/v3");
  EXPECT_EQ(marks(kGain), (std::vector<int>{0, 0, 0}));
  EXPECT_TRUE(view->markedRows().isEmpty());
}

TEST_F(ViewTest, SortingAndRemovingRowsLeaveNoFrameOnAnotherVariable) {
  // Counts 10 to 50, so a descending sort puts 50 first and moves every marked row.
  for (uintptr_t h = 1; h <= 5; ++h)
    addVariable(h, {{kCount, QString::number(h * 10).toStdU16String()}});
  select(column(kCount, {3, 4}));
  view->markSelectionInColumn(kCount);
  ASSERT_EQ(marks(kCount), (std::vector<int>{0, 0, 0, 2, 3}));
  view->setMenuColumn(kCount);
  // After the sort no frame is left, so frames cannot stay on rows that now hold other variables.
  view->sortDescendingAction();
  EXPECT_EQ(text(0, kCount), "50");
  EXPECT_EQ(marks(kCount), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(view->markedRows().isEmpty());
  // Undo restores the ascending order before the removal case.
  model->undo();
  EXPECT_EQ(text(0, kCount), "10");

  select(column(kCount, {2, 3}));
  view->markSelectionInColumn(kCount);
  // Removing row 0 shifts the marked rows 2 and 3 to 1 and 2; rowsGone clears them there, leaving
  // all four rows unmarked.
  model->core().removeVariableRows({0});
  EXPECT_EQ(marks(kCount), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(view->markedRows().isEmpty());
}

TEST_F(ViewTest, ColumnsAppearWithTheirFirstValueAndGoWithTheLast) {
  addRows(2);
  // A column whose cells are all empty starts hidden.
  EXPECT_TRUE(view->isColumnHidden(kNote));
  const std::u16string longText(200, u'n');
  // The first value in Note shows its column, and emptying that cell again hides it.
  model->core().setData(model->core().index(0, kNote), CellValue(longText), kEditRole);
  EXPECT_FALSE(view->isColumnHidden(kNote));
  // Fitted to the long text as the delegate sizes it, within the limit of 200 pixels.
  EXPECT_GT(view->columnWidth(kNote), 50);
  EXPECT_LE(view->columnWidth(kNote), 200);
  model->core().setData(model->core().index(0, kNote), CellValue(), kEditRole);
  EXPECT_TRUE(view->isColumnHidden(kNote));
}

TEST_F(ViewTest, GroupsFoldAndUnfoldFromTheColumnMenu) {
  addRows(2);
  // Alarm groups Hi, Lo and the nested group Limits, and Max belongs to Limits, as the menu texts
  // in ColumnMenuEntriesFollowTheProperty show.
  const std::initializer_list<int> all = {kAlarm, kHi, kLo, kLimits, kMax};
  // A new table shows its groups unfolded.
  EXPECT_EQ(shownAmong(all), (std::vector<int>{kHi, kLo, kMax}));
  EXPECT_TRUE(view->isExpanded(kAlarm));
  EXPECT_TRUE(view->isKeptHidden(kAlarm));

  view->setMenuColumn(kHi);
  // Collapsing from a member folds the whole group: only Alarm shows, its text joining the
  // members' values with the nested group in its own parentheses.
  view->collapseAction();
  EXPECT_EQ(shownAmong(all), (std::vector<int>{kAlarm}));
  EXPECT_EQ(text(0, kAlarm), "(5, 1, (9))");
  EXPECT_FALSE(view->isExpanded(kAlarm));

  // Unfolding goes one level down where a member group has one filled member.
  view->setMenuColumn(kAlarm);
  // Limits has one filled member, so expanding Alarm unfolds Limits too and Max shows instead of
  // Limits.
  view->expandAction();
  EXPECT_EQ(shownAmong(all), (std::vector<int>{kHi, kLo, kMax}));

  view->setMenuColumn(kMax);
  // Collapsing from Max folds only Limits, so Limits takes Max's place next to Hi and Lo.
  view->collapseAction();
  EXPECT_EQ(shownAmong(all), (std::vector<int>{kHi, kLo, kLimits}));
}

TEST_F(ViewTest, ColumnMenuEntriesFollowTheProperty) {
  addRows(1);
  const QStringList sorts = {"Sort Ascending", "Sort Descending"};
  const struct {
    int col;
    QStringList entries;
  } cases[] = {
      {kCount, sorts},
      {kDataType, sorts + QStringList{"Describe Data Type..."}},
      {kAlarm, QStringList{"Expand Alarm"} + sorts},
      {kHi, QStringList{"Collapse Alarm"} + sorts},
      {kLimits, QStringList{"Expand Limits", "Collapse Alarm"} + sorts},
      {kMax, QStringList{"Collapse Limits"} + sorts},
  };
  // A group leads with its Expand entry and a member with Collapse of its parent; a nested group
  // has both, and only Data Type adds the describe entry.
  for (const auto& c : cases) EXPECT_EQ(menuEntries(c.col), c.entries) << c.col;
  // A negative column opens no menu and leaves the menu column at its start value 0.
  view->showColumnMenu(-1);  // no menu, no change
  EXPECT_EQ(view->menuColumn(), 0);
}

TEST_F(ViewTest, DescribeDataTypeNeedsACurrentRow) {
  addRows(2);
  view->selectionModel()->clearCurrentIndex();
  // Without a current row nothing is described.
  view->describeTD();
  EXPECT_TRUE(services.described.empty());
  select({cell(1, kDataType)});
  view->describeTD();
  // Row 1 was added with 2, so variable 2 is described.
  EXPECT_EQ(services.described, std::vector<uintptr_t>{2});
}

}  // namespace
}  // namespace dk::gridedit::ui::testing
