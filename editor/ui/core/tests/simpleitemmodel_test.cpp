/*
 * Checks SimpleItemModel, a table whose cells keep an edit value and a user value beside row and
 * column headers, and PermuteInPlace, which reorders a sequence through swaps. The fixture binds a
 * RecordingUi as GUI thread and platform, so failed checks land in ui.checks. A RecordingListener
 * logs each change notice. Every test starts from five rows of three columns filled with the
 * model's two constructor defaults. TearDown unsets the platform so that nothing after the test
 * reaches the freed recorder.
 */
#include "simpleitemmodel.h"

#include <gtest/gtest.h>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

using testing::RecordingListener;
using testing::RecordingUi;

class SimpleItemModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.bindGuiThread();
    SetUiPlatform(&ui);
    model.setListener(&listener);
    for (int i = 0; i < 5; ++i) model.appendRow();
  }
  void TearDown() override { SetUiPlatform(nullptr); }

  RecordingUi ui;
  RecordingListener listener;
  // Three columns; each new cell starts with text d as its edit value and 0 as its user value.
  SimpleItemModel model{3, CellValue(u"d"), CellValue(int64_t(0))};
};

TEST_F(SimpleItemModelTest, CellsAndRolesAndPlacesOutsideTheTable) {
  EXPECT_EQ(model.rowCount(), 5);
  EXPECT_EQ(model.columnCount(), 3);
  EXPECT_EQ(model.flags(model.index(0, 0)), 35);
  ASSERT_TRUE(model.setData(model.index(1, 2), CellValue(u"x"), kEditRole));
  ASSERT_TRUE(model.setData(model.index(1, 2), CellValue(int64_t(4)), kUserRole));

  struct Case {
    int32_t row, column, role;
    CellValue expected;
  } cases[] = {
      {1, 2, kDisplayRole, CellValue(u"x")}, {1, 2, kEditRole, CellValue(u"x")},
      {1, 2, kUserRole, CellValue(int64_t(4))}, {0, 0, kEditRole, CellValue(u"d")},
      {0, 0, kUserRole, CellValue(int64_t(0))}, {1, 2, 1, CellValue()},
      {-1, 0, kEditRole, CellValue()}, {5, 0, kEditRole, CellValue()},
      {0, 3, kEditRole, CellValue()},         {0, -1, kUserRole, CellValue()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model.data(model.index(c.row, c.column), c.role), c.expected)
        << c.row << "," << c.column << " role " << c.role;
  }
  // Each successful setData above sent one data notice naming its cell.
  EXPECT_EQ(listener.only("data"), (std::vector<std::string>{"data 1,2", "data 1,2"}));

  // A role the table does not keep is a failed check, and still a change notice.
  EXPECT_TRUE(model.setData(model.index(0, 0), CellValue(u"y"), 7));
  EXPECT_EQ(ui.checks, (std::vector<std::string>{"false"}));
  EXPECT_EQ(model.data(model.index(0, 0), kEditRole), CellValue(u"d"));
}

TEST_F(SimpleItemModelTest, HeadersAndRowRemoval) {
  // Unset headers read as empty text for the display and edit roles, but as null for the user
  // role.
  EXPECT_EQ(model.headerData(2, Orientation::Horizontal, kDisplayRole), CellValue(u""));
  EXPECT_EQ(model.headerData(4, Orientation::Vertical, kEditRole), CellValue(u""));
  EXPECT_EQ(model.headerData(0, Orientation::Vertical, kUserRole), CellValue());
  for (int32_t row = 0; row < 5; ++row) {
    model.setData(model.index(row, 0), CellValue(int64_t(row)), kEditRole);
    model.setHeaderData(row, Orientation::Vertical, CellValue(int64_t(row)), kEditRole);
  }
  model.setHeaderData(1, Orientation::Horizontal, CellValue(u"B"), kDisplayRole);
  EXPECT_EQ(model.headerData(1, Orientation::Horizontal, kEditRole), CellValue(u"B"));
  model.setHeaderData(1, Orientation::Horizontal, CellValue(u"C"), kUserRole);
  // Only the user-role call fails the check. The display-role call stored B, which reads back
  // through the edit role.
  EXPECT_EQ(ui.checks, (std::vector<std::string>{"role == Qt::EditRole || role == Qt::DisplayRole"}));

  listener.events.clear();
  // Removes rows 1 to 3, leaving the rows that first held 0 and 4, between a begin notice and an
  // end notice.
  ASSERT_TRUE(model.removeRows(1, 3));
  EXPECT_EQ(listener.events, (std::vector<std::string>{"remove 1-3", "removed"}));
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.data(model.index(1, 0), kEditRole), CellValue(int64_t(4)));
  // Headers keep their places.
  EXPECT_EQ(model.headerData(1, Orientation::Vertical, kEditRole), CellValue(int64_t(1)));
  // Starting past the end removes nothing yet answers true. A count running past the end stops
  // there: 2 rows become 1.
  EXPECT_TRUE(model.removeRows(7, 2));
  EXPECT_TRUE(model.removeRows(1, 5));
  EXPECT_EQ(model.rowCount(), 1);
  model.appendRow();
  // A re-added row gets an empty header and default cells.
  EXPECT_EQ(model.headerData(1, Orientation::Vertical, kEditRole), CellValue(u""));
  EXPECT_EQ(model.data(model.index(1, 1), kEditRole), CellValue(u"d"));
}

TEST(PermuteInPlace, PlaceIGetsWhatPlaceOrderIHeld) {
  const std::vector<std::vector<int32_t>> orders = {
      {}, {0}, {0, 1, 2}, {1, 0}, {1, 2, 0}, {2, 0, 1}, {4, 3, 2, 1, 0}, {1, 0, 3, 4, 2, 5},
  };
  for (const auto& order : orders) {
    std::vector<std::string> places;
    for (std::size_t i = 0; i < order.size(); ++i) places.push_back("v" + std::to_string(i));
    std::vector<std::string> expected;
    // Expected: place i holds what place order[i] held before.
    for (int32_t from : order) expected.push_back(places[std::size_t(from)]);
    int exchanges = 0;
    PermuteInPlace(order, [&](std::size_t a, std::size_t b) {
      std::swap(places[a], places[b]);
      ++exchanges;
    });
    EXPECT_EQ(places, expected) << ::testing::PrintToString(order);
    // Fewer exchanges than places: each cycle of k places takes k - 1.
    EXPECT_LT(exchanges, int(order.size()) + (order.empty() ? 1 : 0));
  }
}

}  // namespace
}  // namespace dk::gridedit
