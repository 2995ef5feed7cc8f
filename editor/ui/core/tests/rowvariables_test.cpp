#include "rowvariables.h"

#include <gtest/gtest.h>

namespace dk::gridedit {
namespace {

VariableInterface Variable(uintptr_t handle) {
  VariableInterface variable;
  variable.m_projItem = reinterpret_cast<IdkProjectItem*>(handle * 16);
  variable.m_variable = handle;
  return variable;
}

// Variables 100, 101, ... at rows 0, 1, ...
RowVariables Rows(int32_t count) {
  RowVariables rows;
  for (int32_t row = 0; row < count; ++row) rows.add(row, Variable(100 + uintptr_t(row)));
  return rows;
}

std::vector<uintptr_t> Handles(const RowVariables& rows, int32_t count) {
  std::vector<uintptr_t> handles;
  for (int32_t row = 0; row < count; ++row) handles.push_back(rows.at(row).m_variable);
  return handles;
}

TEST(RowVariables, VariablesAndTheirRowsFollowAReorder) {
  // Cycles of two and three places, where a mapping taken the wrong way round shows.
  const std::vector<std::vector<int32_t>> orders = {
      {0, 1, 2, 3, 4}, {1, 0, 2, 3, 4}, {1, 2, 0, 3, 4}, {2, 0, 1, 4, 3}, {4, 3, 2, 1, 0}};
  for (const auto& order : orders) {
    RowVariables rows = Rows(5);
    rows.reorder(order, 5);
    for (int32_t row = 0; row < 5; ++row) {
      const VariableInterface expected = Variable(100 + uintptr_t(order[std::size_t(row)]));
      EXPECT_EQ(rows.at(row).m_variable, expected.m_variable) << "place " << row;
      EXPECT_EQ(rows.rowOf(expected), row) << "place " << row;
    }
    // A variable added after the reorder is found beside the moved ones.
    rows.add(5, Variable(200));
    EXPECT_EQ(rows.rowOf(Variable(200)), 5);
    EXPECT_EQ(rows.rowOf(Variable(100 + uintptr_t(order[4]))), 4);
  }
}

TEST(RowVariables, RemovedRowsLeaveTheIndexAtItsRebuild) {
  RowVariables rows = Rows(5);
  // As the table removes rows: from the last one, then the index once.
  rows.erase(3);
  rows.erase(1);
  rows.erase(7);  // no such row
  rows.rebuildIndex();
  EXPECT_EQ(Handles(rows, 3), (std::vector<uintptr_t>{100, 102, 104}));
  EXPECT_FALSE(rows.isValidRow(3));
  EXPECT_EQ(rows.rowOf(Variable(101)), -1);
  EXPECT_EQ(rows.rowOf(Variable(103)), -1);
  EXPECT_EQ(rows.rowOf(Variable(104)), 2);
}

TEST(RowVariables, AHintIsTakenOnlyWhereItHoldsTheVariable) {
  const RowVariables rows = Rows(4);
  const struct {
    uintptr_t handle;
    int32_t hint;
    int32_t row;
  } cases[] = {
      {102, 2, 2}, {102, 1, 2}, {102, -1, 2}, {102, 9, 2}, {300, 0, -1}, {300, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rows.rowOf(Variable(c.handle), c.hint), c.row) << c.handle << " at " << c.hint;
  }
}

}  // namespace
}  // namespace dk::gridedit
