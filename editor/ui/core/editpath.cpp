// The columns under update in an edit, and the text of a dependency cycle among them.
#include "editpath.h"

#include <algorithm>

#include "columnlayout.h"

namespace dk::gridedit {

EditPath::EditPath(const ColumnLayout& columns)
    : m_columns(columns),
      m_updatingRow(static_cast<std::size_t>(columns.count()), -1),
      m_cycleReported(static_cast<std::size_t>(columns.count()), false) {}

EditPath::Step::Step(EditPath& path, int32_t row, int32_t column)
    : m_path(path), m_column(column) {
  int32_t& updating = path.m_updatingRow[static_cast<std::size_t>(column)];
  m_outerRow = updating;
  updating = row;
  path.m_path.push_back(column);
}

EditPath::Step::~Step() {
  m_path.m_path.pop_back();
  m_path.m_updatingRow[static_cast<std::size_t>(m_column)] = m_outerRow;
}

std::string EditPath::cycleReport(int32_t column) {
  const auto at = static_cast<std::size_t>(column);
  if (m_cycleReported[at]) return {};
  m_cycleReported[at] = true;
  auto start = std::find(m_path.begin(), m_path.end(), column);
  std::u16string path;
  for (auto it = start; it != m_path.end(); ++it) path += m_columns.info(*it).id() + u" -> ";
  path += m_columns.info(column).id();
  std::string text = "Property Error: dependency cycle ";
  // The ids are the column file's ASCII names; anything else shows as '?'.
  for (char16_t c : path) text.push_back(c < 0x80 ? char(c) : '?');
  return text + "; an edit updates each of these columns once.";
}

}  // namespace dk::gridedit
