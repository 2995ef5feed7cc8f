/*
 * Keeps the variable table's columns in step with their content and with the grouping of
 * properties: empty columns are hidden, columns are shown again when values arrive, and group
 * columns fold into themselves or unfold into their member columns. Two per-column flag lists,
 * sized in setModel, record which columns a fold hid (m_keptHidden) and which groups stand
 * unfolded (m_expanded), so that dataChanged does not bring those columns back. The column menu
 * stores its column in m_menuColumn before it opens, and the slot actions read the column from
 * there. Subclasses supply the column mapping and the primitives that show and hide columns.
 */
#include "varlistview.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>

#include "propertymanager.h"
#include "tableitemmodel.h"
#include "uiplatform.h"
#include "viewservices.h"

namespace dk::gridedit::ui {

namespace {

// A property is a group when it lists child ids, and a null property is not a group.
bool IsGroup(const PropertyInfo* property) {
  return property && !property->childIds().empty();
}

}  // namespace

void VarListView::setModel(QAbstractItemModel* model) {
  QTableView::setModel(model);
  const int count = propertyCount();
  // Both lists are rebuilt with one false entry per property, so flag and setFlag indexes match
  // propertyAt. The loop below needs this to be done first.
  m_keptHidden = QList<bool>();
  m_expanded = QList<bool>();
  for (int c = 0; c < count; ++c) {
    m_keptHidden.append(false);
    m_expanded.append(false);
  }
  // A new table starts with its groups unfolded and its empty columns hidden.
  for (int c = 0; c < count; ++c) {
    const PropertyInfo* property = propertyAt(c);
    // This hide sets no flag, so an empty column can be shown by dataChanged once values arrive.
    if (isPropertyColumnEmpty(c) || (property && property->hidden())) hidePropertyColumn(c);
    if (IsGroup(property)) {
      // The group column is hidden and flagged both ways, so dataChanged never shows it again
      // while its members are on view.
      hidePropertyColumn(c);
      m_keptHidden[c] = true;
      m_expanded[c] = true;
    }
  }
}

void VarListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                              const QVector<int>& roles) {
  QTableView::dataChanged(topLeft, bottomRight, roles);
  // The changed range is mapped to property columns and clamped to 0..propertyCount()-1. If
  // bottomRight maps to -1, then last is -1 and nothing is checked.
  const int last = std::min(propertyColumnOf(bottomRight), propertyCount() - 1);
  for (int c = std::max(propertyColumnOf(topLeft), 0); c <= last; ++c) {
    if (isPropertyColumnEmpty(c)) {
      hidePropertyColumn(c);
    } else if (isPropertyColumnHidden(c) && !flag(m_keptHidden, c) && !flag(m_expanded, c)) {
      showProperty(c);
    }
  }
}

void VarListView::showMenuForIndex(const QModelIndex& index) {
  // A negative property column opens no menu, because showColumnMenu returns early.
  showColumnMenu(propertyColumnOf(index));
}

void VarListView::buildColumnMenu(int column, QMenu& menu) {
  const PropertyInfo* property = propertyAt(column);
  if (!property) return;
  // The Expand entry is offered only on groups, and the Collapse entry only on member columns.
  // Collapse names the parent group, or nothing if the parent index has no property. All of the
  // entries call slots that read m_menuColumn.
  if (IsGroup(property))
    menu.addAction(tr("Expand ") + ToQString(property->displayName()), this,
                   &VarListView::expandAction);
  if (!property->parentId().empty()) {
    const PropertyInfo* group = propertyAt(property->parentIndex());
    menu.addAction(tr("Collapse ") + (group ? ToQString(group->displayName()) : QString()), this,
                   &VarListView::collapseAction);
  }
  menu.addAction(tr("Sort Ascending"), this, &VarListView::sortAscendingAction);
  menu.addAction(tr("Sort Descending"), this, &VarListView::sortDescendingAction);
  // This entry is added only when the property name is exactly dataType.
  if (property->name() == u"dataType")
    menu.addAction(tr("Describe Data Type..."), this, &VarListView::describeTD);
}

void VarListView::showColumnMenu(int column) {
  if (column < 0) return;
  // The column must be stored before exec, because the chosen action runs inside exec and reads
  // m_menuColumn rather than taking the column as an argument.
  m_menuColumn = column;
  QMenu menu(this);
  buildColumnMenu(column, menu);
  menu.exec(QCursor::pos());
}

void VarListView::contextMenuEvent(QContextMenuEvent* event) {
  QTableView::contextMenuEvent(event);
  // The menu is opened for the current cell, not the cell under the pointer.
  showMenuForIndex(currentIndex());
}

void VarListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);
  const QModelIndex current = currentIndex();
  if (current.isValid() && IsGroup(propertyAt(propertyColumnOf(current)))) {
    // A double click on a group cell unfolds it like the Expand entry. m_menuColumn is set here
    // because expandAction reads it.
    m_menuColumn = propertyColumnOf(current);
    expandAction();
  }
}

void VarListView::expandColumn(int column) {
  hidePropertyColumn(column);
  setFlag(m_expanded, column, true);
  const PropertyInfo* property = propertyAt(column);
  const std::vector<int32_t> none;
  const std::vector<int32_t>& subs = property ? property->childIndexes() : none;
  // A null property falls back to the empty list, which fails the check and ends the call.
  if (!UiCheck(subs.size() > 0, "subs.size() > 0")) return;
  for (int32_t sub : subs) {
    // The kept-hidden flag is cleared even for an empty member, so dataChanged can show it later.
    // Only members that already hold values are shown now.
    setFlag(m_keptHidden, sub, false);
    if (!isPropertyColumnEmpty(sub)) showProperty(sub);
  }
}

void VarListView::expandProperty(int column) {
  expandColumn(column);
  const PropertyInfo* property = propertyAt(column);
  if (!property) return;
  // One level down: a member group with a single member column that holds values unfolds too.
  for (int32_t sub : property->childIndexes()) {
    const PropertyInfo* member = propertyAt(sub);
    if (!IsGroup(member)) continue;
    int filled = 0;
    for (int32_t inner : member->childIndexes())
      if (!isPropertyColumnEmpty(inner)) ++filled;
    if (filled == 1) expandColumn(sub);
  }
}

void VarListView::collapseColumn(int column) {
  const PropertyInfo* property = propertyAt(column);
  if (!property) return;
  // Each member is marked kept hidden and not expanded, hidden, and then its own members are
  // folded in the same way. The group column itself is left alone, and collapseAction shows it
  // afterwards.
  for (int32_t sub : property->childIndexes()) {
    setFlag(m_keptHidden, sub, true);
    setFlag(m_expanded, sub, false);
    hidePropertyColumn(sub);
    collapseColumn(sub);
  }
}

void VarListView::expandAction() { expandProperty(m_menuColumn); }

void VarListView::collapseAction() {
  const PropertyInfo* property = propertyAt(m_menuColumn);
  // The menu column is a member, and its parent is the group to fold. The value is -1 when there
  // is no parent, and the check then stops the call.
  const int group = property && !property->parentId().empty() ? property->parentIndex() : -1;
  if (!UiCheck(group >= 0, "superPropIndex >= 0")) return;
  // The members are folded first, then the group column is shown and its expanded flag is cleared.
  collapseColumn(group);
  showProperty(group);
  setFlag(m_expanded, group, false);
}

void VarListView::sortAscendingAction() {
  // Nothing happens when no model is set.
  if (model()) model()->sort(m_menuColumn, Qt::AscendingOrder);
}

void VarListView::sortDescendingAction() {
  if (model()) model()->sort(m_menuColumn, Qt::DescendingOrder);
}

void VarListView::describeTD() {
  auto* table = qobject_cast<VarListTableModel*>(model());
  if (!UiCheck(table != nullptr, "vltm")) return;
  // Without a current row there is no variable to describe.
  const int row = currentIndex().row();
  // A current row is needed, and it must lie inside the table model.
  if (row < 0 || row >= table->rowCount()) return;
  const VariableInterface variable = table->core().variableAt(row);
  // The wrapper takes the top-level window that holds this view as the window for the service
  // call.
  WidgetWindow window(this);
  Services().describeDataType(variable, &window);
}

}  // namespace dk::gridedit::ui
