// Group cells: the summary of a row's members and whether the view keeps it.
#include "groupcells.h"

#include <string>

namespace dk::gridedit {

bool GroupCellsKept(const ColumnLayout& columns, const ModelView* view,
                    const VarListTableModel* model, int32_t group) {
  if (!view || !view->showsModel(model)) return false;
  int32_t column = group;
  // Bounded by the number of columns: a chain of parents never runs longer.
  for (int32_t depth = 0; depth <= columns.count(); ++depth) {
    if (!view->isColumnHidden(column)) return true;
    const PropertyInfo& info = columns.info(column);
    if (info.parentId().empty()) return false;
    column = info.parentIndex();
  }
  return false;
}

CellValue GroupSummary(const ColumnLayout& columns, const PropertyRow& row, int32_t group) {
  std::u16string text;
  bool any = false;
  for (int32_t child : columns.info(group).childIndexes()) {
    CellValue value = row.propertyValue(child);
    if (value.isNull() || columns.info(child).hidden()) continue;
    if (any) text += u", ";
    text += value.toText();
    any = true;
  }
  if (!any) return {};
  return CellValue(u"(" + text + u")");
}

}  // namespace dk::gridedit
