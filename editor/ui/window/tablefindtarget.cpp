/*
 * Carries the find panel's edits into the table model's core as undoable actions. A single
 * replacement becomes an edit action on one cell. Replace-all becomes one action over every found
 * cell: it either sets a fixed text or replaces the find text inside each cell. A value's validity
 * is asked of the view's selector delegate, and is false when the view has none.
 */
#include "tablefindtarget.h"

#include <QMetaObject>
#include <memory>
#include <vector>

#include "propertyselectordelegate.h"
#include "tableitemmodel.h"
#include "undoactions.h"
#include "varlisttableview.h"

namespace dk::gridedit::ui {

TableFindTarget::TableFindTarget(VarListTableView* view, VarListTableModel* model,
                                 const PropertyManager& properties)
    : m_view(view), m_model(model), m_properties(properties) {}

QTableView* TableFindTarget::view() { return m_view; }

void TableFindTarget::clearSelectionAndMarks() { m_view->clearSelectionAndMarks(); }

bool TableFindTarget::isValidCellValue(int column, const QString& text) {
  Delegate::PropertySelectorDelegate* selector = m_view->selectorDelegate();
  return selector && selector->isValidCellValue(column, text);
}

void TableFindTarget::replaceCell(FindCell cell, const QString& text) {
  auto& core = m_model->core();
  core.doAction(std::make_unique<EditAction>(&core, cell.row, cell.column,
                                             CellValue(text.toStdU16String())));
}

bool TableFindTarget::replaceAll(const QList<FindCell>& cells, const QString& fixedText,
                                 const QString& findText, const QString& replaceText,
                                 Qt::CaseSensitivity caseSensitivity) {
  auto& core = m_model->core();
  std::vector<ModelIndex> indexes;
  indexes.reserve(static_cast<std::size_t>(cells.size()));
  for (const FindCell& cell : cells) indexes.push_back(core.index(cell.row, cell.column));
  std::unique_ptr<UndoableAction> action;
  // A non-empty fixed text sets that text in every cell. An empty one chooses replacement of
  // findText by replaceText within each cell's text.
  if (!fixedText.isEmpty()) {
    action = std::make_unique<ReplaceAllAction>(&core, std::move(indexes),
                                                fixedText.toStdU16String());
  } else {
    // The cells are replaced with the comparison that found them.
    auto replace = [](const std::u16string& text, const std::u16string& find,
                      const std::u16string& replacement, bool caseSensitive) {
      return ReplacedText(QString::fromStdU16String(text), QString::fromStdU16String(find),
                          QString::fromStdU16String(replacement),
                          caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive)
          .toStdU16String();
    };
    action = std::make_unique<ReplaceAllAction>(
        &core, std::move(indexes), findText.toStdU16String(), replaceText.toStdU16String(),
        caseSensitivity == Qt::CaseSensitive ? ReplaceAllAction::CaseSensitive
                                             : ReplaceAllAction::CaseInsensitive,
        replace);
  }
  // The model announces every action it keeps on its undo stack; an action refused and taken
  // back, or one that changed nothing, is not announced.
  bool kept = false;
  // The connection exists only around this doAction, so only this action's announcement is
  // counted. Any true signal makes kept true: signals false then true still give true.
  const QMetaObject::Connection watch = QObject::connect(
      m_model, &VarListTableModel::undoEnabled, [&kept](bool enabled) { kept = kept || enabled; });
  core.doAction(std::move(action));
  // The lambda holds the local kept by reference, so it is disconnected before the function
  // returns.
  QObject::disconnect(watch);
  return kept;
}

}  // namespace dk::gridedit::ui
