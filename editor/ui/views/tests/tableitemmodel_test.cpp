// The Qt face of the variable table: roles, flags, headers and one change notice per cell.
#include "viewfixture.h"

namespace dk::gridedit::ui::testing {
namespace {

using TableItemModelTest = TableFixture;

// Expected values: the count shows its host text 12 in both text roles, and the unset mark reads
// as qlonglong 0. Host address 255 is shown in hex. Host text TRUE is shown as the boolean's Yes.
// A Note column whose only default is disabled gives a null display.
TEST_F(TableItemModelTest, RolesFlagsAndValues) {
  addVariable(1);
  const struct {
    int column;
    int role;
    QVariant expected;
  } cases[] = {
      {kCount, Qt::DisplayRole, QVariant(QString("12"))},
      {kCount, Qt::EditRole, QVariant(QString("12"))},
      {kCount, kMarkRole, QVariant(qlonglong(0))},
      {kCount, Qt::ToolTipRole, QVariant()},
      {kAddr, Qt::DisplayRole, QVariant(QString("0xff"))},
      {kEnabled, Qt::DisplayRole, QVariant(QString("Yes"))},
      {kNote, Qt::DisplayRole, QVariant()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(model->data(cell(0, c.column), c.role), c.expected)
        << c.column << " role " << c.role;
  }
  EXPECT_TRUE(model->data(cell(5, kCount), Qt::DisplayRole).isNull()) << "outside the table";
  // The flags are compared as the raw bits of an editable cell.
  EXPECT_EQ(int(model->flags(cell(0, kCount))), 35);
  EXPECT_EQ(model->columnCount(), int(kColumnCount));
  EXPECT_EQ(model->rowCount(), 1);
  // A valid parent has no rows, since the table is flat.
  EXPECT_EQ(model->rowCount(cell(0, 0)), 0) << "a flat table";
  EXPECT_FALSE(model->parent(cell(0, 0)).isValid());
}

// A group header ends in "\n..." after its name. A member is headed by each enclosing group's name
// with ":\n" and then its own, two levels deep for Max.
TEST_F(TableItemModelTest, HeadersNameTheGroupsAboveTheirMembers) {
  addVariable(1);
  const struct {
    int column;
    QString header;
  } cases[] = {{kCount, "Count"},
               {kAlarm, "Alarm\n..."},
               {kHi, "Alarm:\nHigh"},
               {kLimits, "Alarm:\nLimits\n..."},
               {kMax, "Alarm:\nLimits:\nMax"}};
  for (const auto& c : cases)
    EXPECT_EQ(model->headerData(c.column, Qt::Horizontal).toString(), c.header);
  EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), "v1");
}

TEST_F(TableItemModelTest, ChangesAreAnnouncedCellByCellAndAReorderAsTheWholeTable) {
  // The three rows get counts 3, 2 and 1, so an ascending sort reverses them.
  for (uintptr_t h = 1; h <= 3; ++h)
    addVariable(h, {{kCount, QString::number(4 - h).toStdU16String()}});
  std::vector<std::pair<QModelIndex, QModelIndex>> changes;
  QObject::connect(model, &QAbstractItemModel::dataChanged,
                   [&](const QModelIndex& a, const QModelIndex& b) { changes.push_back({a, b}); });
  // A mark write announces exactly one cell, as both corners of a single dataChanged.
  model->setData(cell(1, kCount), 4, kMarkRole);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, cell(1, kCount));
  EXPECT_EQ(changes[0].second, cell(1, kCount));
  EXPECT_EQ(model->data(cell(1, kCount), kMarkRole).toInt(), 4);

  changes.clear();
  // A sort is announced as a single dataChanged over the whole table, from (0, 0) to the last
  // row's last column.
  model->sort(kCount, Qt::AscendingOrder);
  EXPECT_EQ(model->data(cell(0, kCount)).toString(), "1");
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, cell(0, 0));
  EXPECT_EQ(changes[0].second, cell(2, kColumnCount - 1));
}

TEST_F(TableItemModelTest, VariantsAndCellValuesConvertBothWays) {
  const struct {
    QVariant variant;
    CellValue value;
  } cases[] = {{QVariant(), CellValue()},
               {QVariant(QString("1")), CellValue(u"1")},
               {QVariant(qlonglong(7)), CellValue(int64_t{7})},
               {QVariant(2.5), CellValue(2.5)}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToCellValue(c.variant), c.value);
    EXPECT_EQ(ToVariant(c.value), c.variant);
  }
  // A plain Int variant also becomes an int64 cell value, although it round-trips as qlonglong.
  EXPECT_EQ(ToCellValue(QVariant(7)), CellValue(int64_t{7}));
}

}  // namespace
}  // namespace dk::gridedit::ui::testing
