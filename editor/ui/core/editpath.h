// The columns whose update is under way in an edit, and the dependency cycles back to them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dk::gridedit {

class ColumnLayout;

// The columns are listed outermost first. A cell's update covers the cell with its dependents
// and group cell. A rule that leads back to a column whose update is under way in the same row
// closes a cycle; it is reported once per column.
class EditPath {
 public:
  explicit EditPath(const ColumnLayout& columns);

  // The update of a cell while it lives.
  class Step {
   public:
    Step(EditPath& path, int32_t row, int32_t column);
    ~Step();
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    EditPath& m_path;
    int32_t m_column;
    int32_t m_outerRow;
  };

  bool isUnderWay(int32_t row, int32_t column) const {
    return m_updatingRow[static_cast<std::size_t>(column)] == row;
  }
  // The warning for a cycle that closes at the column (whose update is under way), the first
  // time for the column; "" after.
  std::string cycleReport(int32_t column);

 private:
  const ColumnLayout& m_columns;
  // Per column, the row whose update is under way, -1 for none; m_path lists those columns,
  // outermost first.
  std::vector<int32_t> m_updatingRow;
  std::vector<int32_t> m_path;
  std::vector<bool> m_cycleReported;
};

}  // namespace dk::gridedit
