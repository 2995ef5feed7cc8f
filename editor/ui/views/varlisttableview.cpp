/*
 * Implements the variable table view. It frames the selected cells of one column as the rows an
 * edit will change and stores each frame in the model under kMarkRole. It drops those frames
 * whenever the current cell moves, rows are removed or their order may change. Key and mouse
 * handling route Return, clicks into the selection, copy, paste, undo and redo. The flags
 * m_editing, m_moveDownAfterCommit and m_inCommit pass between edit, keyPressEvent and commitData,
 * so a commit moves down only for a single selected cell. Newly shown property columns are fitted
 * to at most 200 pixels.
 */
#include "varlisttableview.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include "propertymanager.h"
#include "propertyselectordelegate.h"
#include "tableitemmodel.h"
#include "uiplatform.h"
#include "varlistviewheader.h"
#include "viewservices.h"

namespace dk::gridedit::ui {

namespace {

constexpr int kRowHeight = 20;
constexpr int kFittedWidthLimit = 200;
// Frame kinds of a marked cell, by whether the cells above and below are marked too.
constexpr int kSides = 1, kTop = 2, kBottom = 3, kBox = 4;

}  // namespace

VarListTableView::VarListTableView(QWidget* parent) : VarListView(parent) {
  auto* header = new VarListViewHeader(Qt::Horizontal, this);
  header->setSectionsClickable(true);
  header->setHighlightSections(true);
  setHorizontalHeader(header);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // Clicking a row header selects that whole row.
  connect(verticalHeader(), &QHeaderView::sectionClicked, this, &QTableView::selectRow);
}

// UiCheck reports a model that is not a VarListTableModel, but the null is still returned, so
// callers test it.
VarListTableModel* VarListTableView::tableModel() const {
  auto* table = qobject_cast<VarListTableModel*>(model());
  UiCheck(table != nullptr, "v");
  return table;
}

Delegate::PropertySelectorDelegate* VarListTableView::selectorDelegate() const {
  auto* selector = qobject_cast<Delegate::PropertySelectorDelegate*>(itemDelegate());
  UiCheck(selector != nullptr, "del");
  return selector;
}

// Null for a column outside the property list or when no table model is set.
const PropertyInfo* VarListTableView::propertyAt(int column) const {
  auto* table = qobject_cast<VarListTableModel*>(model());
  if (!table || column < 0 || column >= propertyCount()) return nullptr;
  return &table->properties().property(column);
}

int VarListTableView::propertyCount() const {
  auto* table = qobject_cast<VarListTableModel*>(model());
  return table ? static_cast<int>(table->properties().properties().size()) : 0;
}

void VarListTableView::setModel(QAbstractItemModel* model) {
  auto* table = qobject_cast<VarListTableModel*>(model);
  if (!UiCheck(table != nullptr, "vltm")) return;
  // Removes every connection from the previous table to this view, so its signals can no longer
  // clear marks that belong to the new one.
  if (auto* old = qobject_cast<VarListTableModel*>(this->model()))
    disconnect(old, nullptr, this, nullptr);
  // Marked row numbers belong to the old model and are dropped without writing to it.
  m_markedRows.clear();
  VarListView::setModel(model);
  // Marks stay with their cells while the rows move: drop them before they could frame
  // other variables.
  connect(table, &VarListTableModel::rowOrderMayChange, this, &VarListTableView::clearMarks);
  // Removal is handled in two steps: rowsGoing records the surviving marks at their new rows, and
  // rowsGone clears them there.
  connect(table, &QAbstractItemModel::rowsAboutToBeRemoved, this, &VarListTableView::rowsGoing);
  connect(table, &QAbstractItemModel::rowsRemoved, this, &VarListTableView::rowsGone);
}

// ---- marks

void VarListTableView::markCurrentColumn() { markSelectionInColumn(currentIndex().column()); }

void VarListTableView::markSelectionInColumn(int column) {
  clearMarks();
  QAbstractItemModel* table = model();
  QItemSelectionModel* selection = selectionModel();
  if (!table || !selection) return;
  const int rows = table->rowCount();
  // A row counts when it is in range, selected and shows a value; an empty cell breaks a run just
  // as an unselected one does.
  auto counts = [&](int row) {
    if (row < 0 || row >= rows) return false;
    const QModelIndex cell = table->index(row, column);
    return selection->isSelected(cell) && !cell.data(Qt::DisplayRole).isNull();
  };
  // above, here and below slide down the rows, so each kind depends on its neighbours: runs 2..4
  // and 7 give 2 top, 3 sides, 4 bottom and 7 box.
  bool above = false;
  bool here = counts(0);
  for (int r = 0; r < rows; ++r) {
    const bool below = counts(r + 1);
    if (here) {
      m_markedRows.append(r);
      const int kind = above ? (below ? kSides : kBottom) : (below ? kTop : kBox);
      table->setData(table->index(r, column), kind, kMarkRole);
    }
    above = here;
    here = below;
  }
  // Set even when no row was marked, so later clears write to this column.
  m_markedColumn = column;
}

void VarListTableView::clearMarks() {
  QAbstractItemModel* table = model();
  // Works on a copy with the member already emptied, so markedRows is empty whatever the writes
  // trigger; rows past the current row count are skipped.
  const QList<int> rows = m_markedRows;
  m_markedRows.clear();
  if (!table) return;
  for (int row : rows)
    if (row < table->rowCount()) table->setData(table->index(row, m_markedColumn), 0, kMarkRole);
}

void VarListTableView::clearSelectionAndMarks() {
  if (selectionModel()) selectionModel()->clearSelection();
  clearMarks();
}

void VarListTableView::rowsGoing(const QModelIndex&, int first, int last) {
  // The marks of the rows that stay, where those rows will be.
  const int removed = last - first + 1;
  for (int row : m_markedRows) {
    if (row < first) m_marksAfterRemoval.append(row);
    else if (row > last) m_marksAfterRemoval.append(row - removed);
  }
  // The old row numbers stop holding once the rows go, so they are dropped here.
  m_markedRows.clear();
}

// Runs after the removal and clears the surviving marks at their shifted rows, so no row stays
// framed after a removal.
void VarListTableView::rowsGone(const QModelIndex&, int, int) {
  const QList<int> rows = m_marksAfterRemoval;
  m_marksAfterRemoval.clear();
  m_markedRows = rows;
  clearMarks();
}

// Adds the whole row, first to last column, to the selection without clearing what is already
// selected.
void VarListTableView::selectRowAdding(int row) {
  if (!model() || !selectionModel()) return;
  const QItemSelection cells(model()->index(row, 0),
                             model()->index(row, model()->columnCount() - 1));
  selectionModel()->select(cells, QItemSelectionModel::Select);
}

void VarListTableView::selectCell(const QModelIndex& index) {
  if (selectionModel()) selectionModel()->select(index, QItemSelectionModel::Select);
}

// ---- columns

void VarListTableView::showColumnFitted(int column) {
  // Columns already shown keep their current width.
  if (!isColumnHidden(column)) return;
  showColumn(column);
  resizeColumnToContents(column);
  // Example: content that fits at 350 pixels is cut to 200.
  if (columnWidth(column) > kFittedWidthLimit) setColumnWidth(column, kFittedWidthLimit);
}

void VarListTableView::showProperty(int column) {
  const PropertyInfo* property = propertyAt(column);
  if (!property) return;
  // Hidden properties get no column shown here; a group property's column is refreshed either way.
  if (!property->hidden()) showColumnFitted(column);
  if (!property->childIds().empty())
    if (VarListTableModel* table = tableModel()) table->refreshGroupColumn(column);
}

void VarListTableView::hidePropertyColumn(int column) { hideColumn(column); }

bool VarListTableView::isPropertyColumnHidden(int column) const { return isColumnHidden(column); }

int VarListTableView::propertyColumnOf(const QModelIndex& index) const { return index.column(); }

bool VarListTableView::isPropertyColumnEmpty(int column) const {
  auto* table = qobject_cast<VarListTableModel*>(model());
  // Columns outside the model count as empty.
  if (!table || column < 0 || column >= table->columnCount()) return true;
  return table->isColumnEmpty(column);
}

// ---- editing

void VarListTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  VarListView::currentChanged(current, previous);
  // Repaints the previous cell so nothing drawn for the current cell is left behind.
  if (previous.isValid()) viewport()->update(visualRect(previous));
  if (current.isValid()) {
    // The Button programs receive the variable's path (column 0).
    Services().setCurrentVariablePath(
        ToU16(model()->index(current.row(), 0).data(Qt::DisplayRole).toString()));
    scrollTo(current);
  }
  // Any move of the current cell drops the marks, so they are set again for the next edit.
  clearMarks();
}

void VarListTableView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex cell = indexAt(event->pos());
  // Only a plain left click on an already selected cell is taken over; any modifier or another
  // button goes to the base view.
  if (cell.isValid() && selectionModel() && selectionModel()->isSelected(cell) &&
      event->modifiers() == Qt::NoModifier && event->button() == Qt::LeftButton) {
    // A click into the selection edits all of its cells in this column.
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    edit(cell);
    return;
  }
  VarListView::mousePressEvent(event);
}

void VarListTableView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::Paste)) {
    paste();
  } else if (event->matches(QKeySequence::Undo)) {
    if (VarListTableModel* table = tableModel()) table->undo();
  } else if (event->matches(QKeySequence::Redo)) {
    if (VarListTableModel* table = tableModel()) table->redo();
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Return in an open editor requests the move down from commitData and lets the base view
    // handle the key.
    if (m_editing) {
      m_moveDownAfterCommit = true;
      VarListView::keyPressEvent(event);
      return;
    }
    // Opened as the platform opens editors, so that Return in it asks for the move down.
    edit(currentIndex(), QAbstractItemView::AllEditTriggers, nullptr);
  } else {
    VarListView::keyPressEvent(event);
    return;
  }
  // Copy, paste, undo, redo and opening the editor all consume the key.
  event->accept();
}

bool VarListTableView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // A new edit never inherits a pending move down; m_editing stays set only if an editor actually
  // opened.
  m_moveDownAfterCommit = false;
  m_editing = true;
  const bool opened = VarListView::edit(index, trigger, event);
  if (!opened) m_editing = false;
  return opened;
}

// The slot clears m_editing on return, so Return in this editor asks for no move down.
void VarListTableView::edit(const QModelIndex& index) {
  m_moveDownAfterCommit = false;
  m_editing = true;
  VarListView::edit(index);
  m_editing = false;
}

void VarListTableView::commitData(QWidget* editor) {
  // Moving the current cell commits the open editor again: that commit was just made.
  if (m_inCommit) return;
  m_inCommit = true;
  VarListView::commitData(editor);
  // The move down happens only with exactly one selected cell; with several, the current cell
  // stays where the edit began.
  const bool moveDown = m_moveDownAfterCommit && selectionModel() &&
                        selectionModel()->selectedIndexes().size() == 1;
  m_moveDownAfterCommit = false;
  m_editing = false;
  const QModelIndex current = currentIndex();
  // On the last row there is no row to move to.
  if (moveDown && current.row() + 1 < model()->rowCount())
    selectionModel()->setCurrentIndex(model()->index(current.row() + 1, current.column()),
                                      QItemSelectionModel::ClearAndSelect);
  m_inCommit = false;
}

// ---- clipboard

void VarListTableView::copy() {
  // Only the current cell's displayed text is copied, whatever else is selected.
  QApplication::clipboard()->setText(currentIndex().data(Qt::DisplayRole).toString());
}

void VarListTableView::paste() {
  const QModelIndex current = currentIndex();
  const QString text = QApplication::clipboard()->text();
  // No current cell or an empty clipboard ends the paste without a message.
  if (current.row() < 0 || current.column() < 0 || text.isEmpty()) return;
  Delegate::PropertySelectorDelegate* selector = selectorDelegate();
  if (!selector) return;
  const int column = current.column();
  // Valid text first marks the selected cells of the current column, then goes to the delegate to
  // write; cells without a value are not marked and stay empty.
  if (selector->isValidCellValue(column, text)) {
    markSelectionInColumn(column);
    selector->makeEditAction(QVariant(text));
    return;
  }
  const PropertyInfo* property = propertyAt(column);
  // A refused paste shows one box naming the text and the property's display name.
  Services().information(this, tr("Invalid Paste"),
                         tr("Cannot paste") + " \"" + text + "\" " + tr("into") + " " +
                             (property ? ToQString(property->displayName()) : QString()));
}

}  // namespace dk::gridedit::ui
