// A row of the variable table as the property definitions' rules see it.
#pragma once

#include <cstdint>
#include <string>

#include "cellvalue.h"
#include "propertymanager.h"

namespace dk::gridedit {

class VarListTableModel;

class VariableInfo : public PropertyRow {
 public:
  VariableInfo(int32_t row, const VarListTableModel* model);
  int32_t row() const { return m_row; }
  std::u16string propertyString(int32_t column) const;
  bool isNull(int32_t column) const;
  CellValue propertyValue(int32_t column) const override;
  bool propertyTextIs(int32_t column, const std::u16string& text) const override;

 private:
  int32_t m_row;
  const VarListTableModel* m_model;
};

}  // namespace dk::gridedit
