// The table's columns: the load plan of each column, made once from its definition.
#include "columnlayout.h"

#include <utility>

#include "celltext.h"

namespace dk::gridedit {

// Fills m_info and m_load with one entry per property, in column order, so info and load index
// them by column. The manager is kept by reference and must outlive the layout.
ColumnLayout::ColumnLayout(const PropertyManager& properties)
    : m_properties(properties),
      m_pathColumn(properties.indexOf(u"Path")),
      m_nameColumn(properties.indexOf(u"Name")) {
  const auto columns = static_cast<int32_t>(properties.properties().size());
  for (int32_t column = 0; column < columns; ++column) {
    const PropertyInfo& info = properties.property(column);
    m_info.push_back(&info);
    ColumnLoad plan;
    // The path column, the name column and group columns (those with child ids) stay Skip. Any
    // other column loads InPlace only when it has no dependents and no parent id; otherwise it is
    // Followed.
    if (column != m_pathColumn && column != m_nameColumn && info.childIds().empty()) {
      plan.load = info.dependents().empty() && info.parentId().empty() ? Load::InPlace
                                                                        : Load::Followed;
    }
    const DependancyMap& defaults = info.defaults();
    // Requires a first rule whose condition list is empty and whose value is not null.
    plan.neverDisabled = defaults.ruleCount() > 0 && defaults.conditionNames(0).empty() &&
                         !defaults.ruleValue(0).isNull();
    plan.booleanText = info.editorKind() == EditorKind::Boolean;
    // The two flags are exclusive. A non-Boolean hex column has both false, so loadText goes
    // through CellTextOf.
    plan.plainText = !plan.booleanText && !info.isHex();
    m_load.push_back(plan);
  }
}

std::u16string ColumnLayout::headerText(int32_t column) const {
  const PropertyInfo& definition = info(column);
  // Recursion stops at a column with no parent id, or whose parent index is itself. For example, a
  // child under group "Limits" shows "Limits:\nHigh".
  if (definition.parentId().empty() || definition.parentIndex() == column) {
    return definition.displayName();
  }
  return headerText(definition.parentIndex()) + u":\n" + definition.displayName();
}

std::u16string ColumnLayout::hostToDisplay(int32_t column, const std::u16string& text) const {
  std::u16string converted;
  // CellTextOf may return a reference to the local converted, so the result is copied into the
  // returned string before converted goes away.
  return CellTextOf(info(column), text, converted);
}

bool ColumnLayout::displayToHost(int32_t column, std::u16string text,
                                 std::u16string& out) const {
  return HostTextOf(info(column), std::move(text), out);
}

}  // namespace dk::gridedit
