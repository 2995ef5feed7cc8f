// The variables behind the table's rows: a reorder moves them and their index in place.
#include "rowvariables.h"

#include <utility>

#include "simpleitemmodel.h"

namespace dk::gridedit {

int32_t RowVariables::rowOf(const VariableInterface& variable, int32_t hint) const {
  if (isValidRow(hint) && at(hint).m_variable == variable.m_variable) return hint;
  return rowOf(variable);
}

void RowVariables::add(int32_t row, const VariableInterface& variable) {
  m_vars.resize(static_cast<std::size_t>(row), VariableInterface{});
  m_vars.push_back(variable);
  m_rowIndex.set(variable.m_variable, row);
}

void RowVariables::erase(int32_t row) {
  if (isValidRow(row)) m_vars.erase(m_vars.begin() + row);
}

void RowVariables::rebuildIndex() {
  m_rowIndex.clear();
  m_rowIndex.reserve(m_vars.size());
  for (std::size_t i = 0; i < m_vars.size(); ++i) {
    m_rowIndex.set(m_vars[i].m_variable, static_cast<int32_t>(i));
  }
}

void RowVariables::reorder(const std::vector<int32_t>& order, int32_t rows) {
  const auto n = static_cast<std::size_t>(rows);
  if (m_vars.size() != n) {
    for (std::size_t i = 0; i < m_vars.size(); ++i) {
      m_rowIndex.set(m_vars[i].m_variable, static_cast<int32_t>(i));
    }
    return;
  }
  PermuteInPlace(order, [this](std::size_t a, std::size_t b) { std::swap(m_vars[a], m_vars[b]); });
  // The same handles at new rows: each entry goes from its old row to the new one where it
  // lies, without a lookup.
  std::vector<int32_t> newRow(n);
  for (std::size_t i = 0; i < n; ++i) newRow[static_cast<std::size_t>(order[i])] = int32_t(i);
  m_rowIndex.forEachRow([&newRow, rows](int32_t& row) {
    if (row < rows) row = newRow[static_cast<std::size_t>(row)];
  });
}

}  // namespace dk::gridedit
