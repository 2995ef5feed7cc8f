// The progress dialog: where its bar moves, and the table it freezes.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>
#include <vector>

#include "varprogressdialog.h"

using dk::gridedit::ui::VarProgressDialog;

namespace {

// Steps a dialog `steps` times and answers the steps after which the bar moved.
std::vector<int> MovesOver(int maximum, int steps) {
  // Without a table to freeze, only the bar is under test.
  VarProgressDialog dialog(maximum, nullptr);
  std::vector<int> moved;
  int value = dialog.value();
  for (int i = 1; i <= steps; ++i) {
    dialog.step();
    // Records the step after which the value changed; each move must land exactly on the number of
    // steps done so far.
    if (dialog.value() != value) {
      moved.push_back(i);
      value = dialog.value();
      EXPECT_EQ(value, i);
    }
  }
  // The dialog's own move counter must agree with the moves seen.
  EXPECT_EQ(dialog.moves(), static_cast<int>(moved.size()));
  return moved;
}

}  // namespace

// At most 50 moves: 100 steps move every 2nd step, 1000 every 20th, 75 first at steps 2 and 3, and
// 10 or 3 steps move on each step; in every case the last move reaches the maximum.
TEST(VarProgressDialog, TheBarMovesAtMostFiftyTimesAtEvenSteps) {
  struct Case {
    int maximum;
    std::size_t moves;
    int firstMove;
    int secondMove;
  };
  for (const Case c : {Case{100, 50, 2, 4}, Case{10, 10, 1, 2}, Case{1000, 50, 20, 40},
                       Case{3, 3, 1, 2}, Case{75, 50, 2, 3}}) {
    SCOPED_TRACE(c.maximum);
    const std::vector<int> moved = MovesOver(c.maximum, c.maximum);
    ASSERT_EQ(moved.size(), c.moves);
    EXPECT_EQ(moved[0], c.firstMove);
    EXPECT_EQ(moved[1], c.secondMove);
    EXPECT_EQ(moved.back(), c.maximum);
  }
}

TEST(VarProgressDialog, NoTotalOrStepsPastItMoveNothingAndDivideByNothing) {
  EXPECT_TRUE(MovesOver(0, 5).empty());
  EXPECT_TRUE(MovesOver(-3, 5).empty());
  // Thirty steps over a total of ten move only ten times.
  EXPECT_EQ(MovesOver(10, 30).size(), 10u);
}

TEST(VarProgressDialog, ShowsItsTextModallyWithoutCancelAndFreezesTheTable) {
  QWidget table;
  ASSERT_TRUE(table.updatesEnabled());
  {
    VarProgressDialog dialog(4, &table);
    EXPECT_FALSE(table.updatesEnabled());
    EXPECT_EQ(dialog.labelText(), QStringLiteral("Updating Table..."));
    EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(dialog.minimumDuration(), 0);
    EXPECT_EQ(dialog.maximum(), 4);
    EXPECT_EQ(dialog.findChildren<QPushButton*>().size(), 0);
    // The table is frozen but is not made the dialog's parent.
    EXPECT_EQ(dialog.parent(), nullptr);
  }
  // Leaving scope turns the table's updates back on.
  EXPECT_TRUE(table.updatesEnabled());

  // A frozen widget that goes first is not touched afterwards.
  auto* gone = new QWidget;
  VarProgressDialog dialog(2, gone);
  delete gone;
  dialog.step();
}
