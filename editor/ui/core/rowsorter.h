// The row order that sorting a column gives: texts by their characters, numbers by value.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cellvalue.h"
#include "numbertext.h"
#include "propertymanager.h"

namespace dk::gridedit {

// Rows of equal keys keep their order in both directions. A number key is the cell's number,
// or its text read as one (as hexadecimal in a hexadecimal column); a text that does not read
// counts as 0, and the rows whose key is not a number (NaN) follow the others in their order.
// What sorting works in is kept from one sort to the next: the sorts of a large table write to
// memory they touched before rather than to fresh pages.
class RowSorter {
 public:
  // Whether a column sorts by number: numeric editors and hexadecimal columns.
  static bool sortsByNumber(const PropertyInfo& info);

  // Readies the keys of rows 0..rows-1, by number or by text.
  void start(int32_t rows, bool byNumber, bool hex);
  // The row's key from its cell; every row gets one, in any order.
  void add(int32_t row, const CellValue& value) {
    const auto at = static_cast<std::size_t>(row);
    if (m_byNumber) {
      m_keyOfRow[at] = numberKey(value, m_hex);
    } else {
      m_textKeys[at] = {value.toText(), row};
    }
  }
  // The sorted order: order[i] is the row that goes to place i.
  std::vector<int32_t> order(bool ascending);

 private:
  struct Entry {
    uint64_t bits;
    int32_t row;
  };
  // A number key: numbers as they are, texts read as numbers (0 when they do not read).
  // Inline: it is taken for every row of a sort.
  static double numberKey(const CellValue& value, bool hex) {
    double d = 0;
    const std::u16string* text = value.textIfText();
    if (!text) {
      ReadDouble(value.toText(), d);
      return d;
    }
    if (hex) {
      int64_t v = 0;
      ReadInteger(*text, 16, v);
      return double(v);
    }
    ReadDouble(*text, d);
    return d;
  }
  std::vector<int32_t> numberOrder(bool ascending);
  std::vector<int32_t> textOrder(bool ascending);
  // Orders m_from by bits, entries of equal bits in their order.
  void radixSort();

  bool m_byNumber = false;
  bool m_hex = false;
  std::vector<double> m_keyOfRow;
  std::vector<Entry> m_from, m_to;
  std::vector<std::pair<std::u16string, int32_t>> m_textKeys;
};

}  // namespace dk::gridedit
