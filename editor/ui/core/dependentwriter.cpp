// The write of a cell with dependents: their states noted before it, their cells after.
#include "dependentwriter.h"

#include "celltext.h"

namespace dk::gridedit {

namespace {

// Whether two default values (null for none, which reads as an empty text) have the same text;
// texts are compared in place.
bool SameDefault(const CellValue* a, const CellValue* b) {
  if (a == b) return true;
  const std::u16string* aText = a ? a->textIfText() : nullptr;
  const std::u16string* bText = b ? b->textIfText() : nullptr;
  if (aText && bText) return SameChars(*aText, *bText);
  return (a ? a->toText() : std::u16string()) == (b ? b->toText() : std::u16string());
}

}  // namespace

bool DependentWriter::write(const ModelIndex& index, CellValue&& value, const PropertyRow& rules,
                            DependentCells& cells) {
  const std::vector<int32_t>& dependents = m_columns.info(index.column).dependents();
  const int32_t row = index.row;
  // This write's notes are read by place: the nested writes may move the stack.
  const std::size_t base = m_before.size();
  for (int32_t d : dependents) {
    m_before.push_back(
        {m_columns.info(d).defaults().matchingValue(rules), cells.isNull(row, d), false});
  }
  const bool ok = cells.storeValue(index, std::move(value));
  for (std::size_t k = 0; k < dependents.size(); ++k) {
    const int32_t d = dependents[k];
    const bool disabled = m_columns.info(d).isDisabled(rules);
    m_before[base + k].disabled = disabled;
    if (disabled) cells.setFollowingCell(row, d, CellValue());
  }
  for (std::size_t k = 0; k < dependents.size(); ++k) {
    const Before noted = m_before[base + k];
    if (noted.disabled) continue;
    const int32_t d = dependents[k];
    const PropertyInfo& dependent = m_columns.info(d);
    if (noted.wasNull && !dependent.hidden()) {
      const std::u16string text = cells.hostText(row, dependent.name());
      if (!text.empty()) {
        cells.setFollowingCell(row, d, CellValue(m_columns.hostToDisplay(d, text)));
        continue;
      }
    }
    const CellValue* now = dependent.defaults().matchingValue(rules);
    if (noted.wasNull || !SameDefault(now, noted.defaultValue)) {
      cells.setFollowingCell(row, d, CellValue(now ? now->toText() : std::u16string()));
    }
  }
  m_before.resize(base);
  return ok;
}

}  // namespace dk::gridedit
