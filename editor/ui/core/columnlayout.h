// The table's columns as the column file defines them, with how a host text loads into each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "celltext.h"
#include "propertymanager.h"

namespace dk::gridedit {

// Each column's definition, how a host text loads into it, its header text, and where the
// path and the name are.
class ColumnLayout {
 public:
  // How loading a host text into a column goes: not at all (the path, the name and group
  // columns), into the cell in place (nothing follows from the cell: no dependents, no
  // group), or through the edit (its dependents and group cell follow).
  enum class Load : uint8_t { Skip, InPlace, Followed };
  struct ColumnLoad {
    Load load = Load::Skip;
    // The column's first default rule holds always and gives a value.
    bool neverDisabled = false;
    // Its host texts show unchanged, or as its true or false text.
    bool plainText = false;
    bool booleanText = false;
  };

  explicit ColumnLayout(const PropertyManager& properties);

  const PropertyManager& properties() const { return m_properties; }
  int32_t count() const { return static_cast<int32_t>(m_info.size()); }
  // A column's definition; a column outside the table gets the manager's answer.
  const PropertyInfo& info(int32_t column) const {
    const auto at = static_cast<std::size_t>(column);
    return at < m_info.size() ? *m_info[at] : m_properties.property(column);
  }
  // The column must lie in the table.
  const ColumnLoad& load(int32_t column) const {
    return m_load[static_cast<std::size_t>(column)];
  }
  // The columns of the ids "Path" and "Name" (0 when the file defines no such id).
  int32_t pathColumn() const { return m_pathColumn; }
  int32_t nameColumn() const { return m_nameColumn; }
  // The header text of a column, with its group's before it.
  std::u16string headerText(int32_t column) const;
  // A host text as the column's cell text as loading shows it: the text itself, the column's
  // true or false text, or a text built in converted.
  const std::u16string& loadText(int32_t column, const std::u16string& hostText,
                                 std::u16string& converted) const {
    const ColumnLoad& plan = load(column);
    if (plan.plainText) return hostText;
    if (plan.booleanText) return BooleanCellText(info(column), hostText);
    return CellTextOf(info(column), hostText, converted);
  }
  // A host text as the column's cell text (CellTextOf).
  std::u16string hostToDisplay(int32_t column, const std::u16string& text) const;
  // A cell text as the host's text; false when it does not read as the column's number.
  bool displayToHost(int32_t column, std::u16string text, std::u16string& out) const;

 private:
  const PropertyManager& m_properties;
  std::vector<const PropertyInfo*> m_info;
  std::vector<ColumnLoad> m_load;
  int32_t m_pathColumn;
  int32_t m_nameColumn;
};

}  // namespace dk::gridedit
