// One cell change of the variable table: the cell and its display value before the change.
#pragma once

#include <cstdint>

#include "cellvalue.h"

namespace dk::gridedit {

struct ChangeRecord {
  int32_t row = 0;
  int32_t column = 0;
  CellValue oldValue;
  friend bool operator==(const ChangeRecord&, const ChangeRecord&) = default;
};

}  // namespace dk::gridedit
