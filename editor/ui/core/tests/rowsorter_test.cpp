/*
 * Checks RowSorter, which collects one key per row and returns the rows' order for a column,
 * sorting by number or by text. Sort drives the order of calls the sorter needs: start with the
 * row count and mode, one add per row, then order. The expected results come from std::stable_sort
 * over the same values. One sorter is reused across sorts to show that a later start discards what
 * an earlier sort left.
 */
#include "rowsorter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "tablefixture.h"

namespace dk::gridedit {
namespace {

std::vector<int32_t> Sort(RowSorter& sorter, const std::vector<CellValue>& cells, bool byNumber,
                          bool hex, bool ascending) {
  // start comes first, and its count is the number of rows the adds that follow fill.
  sorter.start(int32_t(cells.size()), byNumber, hex);
  // Keys arrive in any order of rows, as a column is read in the order its cells lie.
  for (int32_t row = int32_t(cells.size()) - 1; row >= 0; --row) {
    sorter.add(row, cells[std::size_t(row)]);
  }
  return sorter.order(ascending);
}

TEST(RowSorter, NumbersOrderAsAStableSortOfTheirValuesWithNanLast) {
  // Values that differ in every byte of their bits, with many repeats: each radix pass counts.
  const double special[] = {-std::numeric_limits<double>::infinity(), -1e300, -2.5, -1.0, -0.0,
                            0.0, 1e-300, 1.0, 2.5, 1e300, std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  std::vector<double> values;
  // A fixed linear congruential generator, so the 3000 values are the same on every run. About a
  // third are special values; the rest are integers 0 to 999 scaled by 2^-20 up to 2^20.
  uint32_t seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245u + 12345u;
    if (seed % 3 == 0) {
      values.push_back(special[(seed >> 8) % std::size(special)]);
    } else {
      values.push_back(std::ldexp(double(int32_t(seed >> 4) % 1000), int32_t(seed % 41) - 20));
    }
  }
  std::vector<CellValue> cells;
  for (double v : values) cells.emplace_back(v);
  RowSorter sorter;
  for (bool ascending : {true, false}) {
    std::vector<int32_t> expected;
    // NaN rows go last in row order in both directions, so they are set apart before the stable
    // sort.
    std::vector<int32_t> nanRows;
    for (int32_t row = 0; row < int32_t(values.size()); ++row) {
      (std::isnan(values[std::size_t(row)]) ? nanRows : expected).push_back(row);
    }
    std::stable_sort(expected.begin(), expected.end(), [&](int32_t a, int32_t b) {
      const double x = values[std::size_t(a)], y = values[std::size_t(b)];
      // Descending swaps the operands rather than reversing the result, so equal values such as
      // -0.0 and 0.0 keep their row order.
      return ascending ? x < y : y < x;
    });
    expected.insert(expected.end(), nanRows.begin(), nanRows.end());
    EXPECT_EQ(Sort(sorter, cells, true, false, ascending), expected) << "ascending " << ascending;
  }
  // The room kept from the sort before holds nothing of it.
  EXPECT_EQ(Sort(sorter, {CellValue(u"2"), CellValue(u"1")}, true, false, true),
            (std::vector<int32_t>{1, 0}));
}

TEST(RowSorter, KeysFromTextsAndFromOtherCells) {
  // Worked case for hex: zz reads as 0, 0xA as 10, 0x10 as 16 and ff as 255, giving 2, 3, 0, 1.
  // For numbers: -3.25, then null as 0, then " 5 " as 5, then 7, giving 1, 2, 3, 0.
  const struct {
    const char* what;
    std::vector<CellValue> cells;
    bool byNumber, hex, ascending;
    std::vector<int32_t> order;
  } cases[] = {
      {"hexadecimal texts; an unreadable one is 0",
       {CellValue(u"0x10"), CellValue(u"ff"), CellValue(u"zz"), CellValue(u"0xA")}, true, true,
       true, {2, 3, 0, 1}},
      {"the same texts read as decimal numbers are all 0",
       {CellValue(u"0x10"), CellValue(u"ff"), CellValue(u"zz"), CellValue(u"0xA")}, true, false,
       true, {0, 1, 2, 3}},
      {"numbers held as numbers, and null as 0",
       {CellValue(int64_t(7)), CellValue(-3.25), CellValue(), CellValue(u" 5 ")}, true, false,
       true, {1, 2, 3, 0}},
      {"texts by their characters, upper case first",
       {CellValue(u"b"), CellValue(u"a"), CellValue(u"B"), CellValue(u"")}, false, false, true,
       {3, 2, 1, 0}},
      {"equal texts keep their order when descending",
       {CellValue(u"a"), CellValue(u"b"), CellValue(u"a"), CellValue(u"b")}, false, false, false,
       {1, 3, 0, 2}},
      {"numbers in a text column by their text", {CellValue(int64_t(10)), CellValue(u"9")}, false,
       false, true, {0, 1}},
  };
  RowSorter sorter;
  for (const auto& c : cases) {
    EXPECT_EQ(Sort(sorter, c.cells, c.byNumber, c.hex, c.ascending), c.order) << c.what;
  }
}

TEST(RowSorter, NumericAndHexadecimalColumnsSortByNumber) {
  using enum gridedit::testing::Column;
  const PropertyManager& columns = gridedit::testing::TableColumns();
  // Of these shared table columns, only the numeric and hexadecimal ones sort by number.
  EXPECT_FALSE(RowSorter::sortsByNumber(columns.property(kUnits)));
  EXPECT_FALSE(RowSorter::sortsByNumber(columns.property(kEnabled)));
  EXPECT_TRUE(RowSorter::sortsByNumber(columns.property(kCount)));
  EXPECT_TRUE(RowSorter::sortsByNumber(columns.property(kPoints)));
}

}  // namespace
}  // namespace dk::gridedit
