// A row of the variable table as the rules see it: its cells read in place.
#include "variableinfo.h"

#include "celltext.h"
#include "uiplatform.h"
#include "varlisttablemodel.h"

namespace dk::gridedit {

VariableInfo::VariableInfo(int32_t row, const VarListTableModel* model)
    : m_row(row), m_model(model) {
  UiCheck(model != nullptr, "model");
}

CellValue VariableInfo::propertyValue(int32_t column) const {
  return m_model ? m_model->cellValue(m_row, column) : CellValue();
}

std::u16string VariableInfo::propertyString(int32_t column) const {
  return propertyValue(column).toText();
}

bool VariableInfo::propertyTextIs(int32_t column, const std::u16string& text) const {
  // Cells are compared where they lie: an empty cell (and a place outside the table) reads
  // as the empty text, a number by its text form.
  const CellValue* value = m_model ? m_model->valueAt(m_row, column) : nullptr;
  if (!value || value->isNull()) return text.empty();
  if (const std::u16string* own = value->textIfText()) return SameChars(*own, text);
  return value->toText() == text;
}

bool VariableInfo::isNull(int32_t column) const { return propertyValue(column).isNull(); }

}  // namespace dk::gridedit
