// The write of a cell whose property has dependents: what each dependent shows after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cellvalue.h"
#include "columnlayout.h"
#include "simpleitemmodel.h"

namespace dk::gridedit {

// What a dependent write reads and changes in the table.
class DependentCells {
 public:
  virtual ~DependentCells() = default;
  virtual bool isNull(int32_t row, int32_t column) const = 0;
  // The edited cell's value into the table and the host.
  virtual bool storeValue(const ModelIndex& index, CellValue&& value) = 0;
  // A dependent's value, with everything that follows from it.
  virtual bool setFollowingCell(int32_t row, int32_t column, CellValue&& value) = 0;
  // The host's text of a property of the row's variable; "" once the row has none.
  virtual std::u16string hostText(int32_t row, const std::u16string& name) = 0;
};

class DependentWriter {
 public:
  explicit DependentWriter(const ColumnLayout& columns) : m_columns(columns) {}

  // Stores the value, then updates the column's dependents in their order: one that the new
  // value disables is emptied; one whose cell was empty shows the host's text when the host
  // has one for it and it is not hidden, else its default; one that was set gets its default
  // only when the default changed. rules: the row as the default rules see it. False when
  // the store failed.
  bool write(const ModelIndex& index, CellValue&& value, const PropertyRow& rules,
             DependentCells& cells);

 private:
  // What the write notes of each dependent before the cell changes: the default rule value it
  // had (null for none) and whether its cell was empty.
  struct Before {
    const CellValue* defaultValue;
    bool wasNull;
    bool disabled;
  };

  const ColumnLayout& m_columns;
  // A stack: nested writes (dependents of dependents) note theirs above the outer ones', so
  // that no write allocates its own.
  std::vector<Before> m_before;
};

}  // namespace dk::gridedit
