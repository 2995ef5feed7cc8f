// Group cells: a group column's cell sums up the cells of its members.
#pragma once

#include <cstdint>

#include "cellvalue.h"
#include "columnlayout.h"
#include "modelhost.h"

namespace dk::gridedit {

// Whether the group's cells are kept: the view shows the model, and the group or one of its
// ancestors is not hidden.
bool GroupCellsKept(const ColumnLayout& columns, const ModelView* view,
                    const VarListTableModel* model, int32_t group);

// The group's cell in the row: "(a, b)" of its members' texts, leaving out empty cells and
// hidden members; null when nothing is left.
CellValue GroupSummary(const ColumnLayout& columns, const PropertyRow& row, int32_t group);

}  // namespace dk::gridedit
