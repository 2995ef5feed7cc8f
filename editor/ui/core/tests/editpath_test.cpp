/*
 * Tests EditPath, which tracks the cells an edit is updating through nested RAII Steps and reports
 * a dependency cycle when a column comes round again. The layout holds three columns, the last
 * with a non-ASCII id.
 */
#include "editpath.h"

#include <gtest/gtest.h>

#include "columnlayout.h"
#include "tablefixture.h"

namespace dk::gridedit {
namespace {

// Columns 2, 3 and 4: A, B and a column whose id is not ASCII.
constexpr const char* kAny = "<DefaultValue/>";

class EditPathTest : public ::testing::Test {
 protected:
  gridedit::testing::FileColumns file{
      gridedit::testing::ColumnFile({{"A", kAny}, {"B", kAny}, {"\xc3\x84x", kAny}})};
  ColumnLayout layout{file.columns};
  EditPath path{layout};
};

TEST_F(EditPathTest, AStepHoldsItsColumnInItsRowAndGivesTheOuterStepsBack) {
  ASSERT_TRUE(file.errors.empty()) << file.errors[0];
  {
    const EditPath::Step a(path, 0, 2);
    {
      const EditPath::Step b(path, 0, 3);
      EXPECT_TRUE(path.isUnderWay(0, 2));
      EXPECT_TRUE(path.isUnderWay(0, 3));
      EXPECT_FALSE(path.isUnderWay(1, 3));
      {
        // The same column in another row, nested: that row's until it ends.
        const EditPath::Step again(path, 1, 2);
        EXPECT_TRUE(path.isUnderWay(1, 2));
        EXPECT_FALSE(path.isUnderWay(0, 2));
      }
      EXPECT_TRUE(path.isUnderWay(0, 2));
    }
    EXPECT_FALSE(path.isUnderWay(0, 3));
    EXPECT_TRUE(path.isUnderWay(0, 2));
  }
  EXPECT_FALSE(path.isUnderWay(0, 2));
}

TEST_F(EditPathTest, ACycleIsToldFromWhereItClosesOncePerColumn) {
  const EditPath::Step a(path, 0, 2);
  const EditPath::Step b(path, 0, 3);
  const EditPath::Step c(path, 0, 4);
  // The report starts at the step for column 3 and runs through the later steps back to it, so A
  // is left out; the non-ASCII id shows as ?x.
  EXPECT_EQ(path.cycleReport(3),
            "Property Error: dependency cycle B -> ?x -> B; an edit updates each of these "
            "columns once.");
  // A repeated report for the same column is empty, yet column 2 still gets its own, longer cycle.
  EXPECT_EQ(path.cycleReport(3), "");
  EXPECT_EQ(path.cycleReport(2),
            "Property Error: dependency cycle A -> B -> ?x -> A; an edit updates each of these "
            "columns once.");
}

}  // namespace
}  // namespace dk::gridedit
