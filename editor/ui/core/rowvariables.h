// The variables behind the table's rows, in row order, with each variable's row by its handle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "handlerowindex.h"
#include "hostservices.h"

namespace dk::gridedit {

// Rows without a variable of their own (appended to the table directly) hold a null one; the
// list may end before the table's last rows.
class RowVariables {
 public:
  bool isValidRow(int32_t row) const {
    return row >= 0 && static_cast<std::size_t>(row) < m_vars.size();
  }
  // The row's variable; the row must be valid.
  const VariableInterface& at(int32_t row) const { return m_vars[static_cast<std::size_t>(row)]; }
  // The variable's row; -1 when no row holds it.
  int32_t rowOf(const VariableInterface& variable) const {
    return m_rowIndex.find(variable.m_variable);
  }
  // The same, looked for first at hint (where it was a moment ago, unless work carried out
  // since moved it).
  int32_t rowOf(const VariableInterface& variable, int32_t hint) const;
  // Gives the variable the row, the last one so far; rows before it that have none get null.
  void add(int32_t row, const VariableInterface& variable);
  // Drops the row's variable; later rows move up. The index follows only at rebuildIndex.
  void erase(int32_t row);
  void rebuildIndex();
  // Follows the table's reorder of its rows (rows in all): row i now holds what row order[i]
  // held. order must be a permutation of the rows.
  void reorder(const std::vector<int32_t>& order, int32_t rows);

 private:
  std::vector<VariableInterface> m_vars;
  HandleRowIndex m_rowIndex;
};

}  // namespace dk::gridedit
