/*
 * Undoable table edits on a VarListTableModel. EditAction writes a value into cells through
 * setDataRecording and keeps the change records of each write; its undo restores the old values
 * newest first and then commits or reloads each row. ReplaceAllAction works out the new text for
 * each cell and reuses EditAction's undo and records. SortAction applies a row permutation and
 * undoes it with that permutation's inverse. Each redo clears the earlier records first, so a redo
 * after an undo records afresh.
 */
#include "undoactions.h"

#include "uiplatform.h"

namespace dk::gridedit {

// ---- EditAction

EditAction::EditAction(VarListTableModel* model, int32_t row, int32_t column, CellValue value)
    : EditAction(model, std::vector<int32_t>{row}, column, std::move(value)) {}

EditAction::EditAction(VarListTableModel* model, std::vector<int32_t> rows, int32_t column,
                       CellValue value)
    : UndoableAction(model),
      m_targetRows(std::move(rows)),
      m_targetColumn(column),
      m_newValue(std::move(value)) {}

EditAction::EditAction(VarListTableModel* model) : UndoableAction(model) {}

void EditAction::redo() {
  clearChanges();
  // The dialog's maximum is the row count, and it takes one step for each row.
  auto progress = Ui().openProgress(static_cast<int32_t>(m_targetRows.size()), m_model->view());
  // When several rows get a value in the name column, each row gets a numbered suffix; for example
  // "x" on three rows becomes "x1", "x2" and "x3".
  const bool numbered = m_targetRows.size() > 1 && m_targetColumn == m_model->nameColumn();
  for (std::size_t i = 0; i < m_targetRows.size(); ++i) {
    progress->step();
    std::u16string text = m_newValue.toText();
    if (numbered) text += CellValue(int64_t(i + 1)).toText();
    std::vector<ChangeRecord> changes;
    accumulateResult(m_model->setDataRecording(
        m_model->index(m_targetRows[i], m_targetColumn), CellValue(std::move(text)), changes));
    // Each write keeps its own set of records, so undo can commit row by row.
    addChanges(std::move(changes));
  }
}

void EditAction::undo() {
  std::size_t total = 0;
  for (const auto& set : m_changeSets) total += set.size();
  // Here the maximum is the total number of records, one step for each restored cell.
  auto progress = Ui().openProgress(static_cast<int32_t>(total), m_model->view());
  // Newest first: a cell changed twice (a dependent) gets its first old value back last.
  for (auto set = m_changeSets.rbegin(); set != m_changeSets.rend(); ++set) {
    // Skipping empty sets keeps the front() call below valid.
    if (set->empty()) continue;
    for (auto record = set->rbegin(); record != set->rend(); ++record) {
      progress->step();
      // The records are made again by the next redo: the value can move.
      m_model->storeCell(m_model->index(record->row, record->column),
                         std::move(record->oldValue));
    }
    // The commit uses the row of the set's first record.
    const int32_t row = set->front().row;
    // A refused commit leaves the host as it is: show what it has.
    if (!m_model->commitRow(row)) m_model->reloadRow(row);
  }
}

// The action is empty when no set holds a record, including when there are no sets at all.
bool EditAction::isEmpty() const {
  for (const auto& set : m_changeSets) {
    if (!set.empty()) return false;
  }
  return true;
}

// ---- ReplaceAllAction

ReplaceAllAction::ReplaceAllAction(VarListTableModel* model, std::vector<ModelIndex> cells,
                                   std::u16string text)
    : EditAction(model), m_cells(std::move(cells)), m_fixedText(std::move(text)) {}

ReplaceAllAction::ReplaceAllAction(VarListTableModel* model, std::vector<ModelIndex> cells,
                                   std::u16string findText, std::u16string replaceText,
                                   int32_t caseSensitivity, TextReplacer replacer)
    : EditAction(model),
      m_cells(std::move(cells)),
      m_findText(std::move(findText)),
      m_replaceText(std::move(replaceText)),
      m_caseSensitivity(caseSensitivity),
      m_replacer(std::move(replacer)) {}

void ReplaceAllAction::redo() {
  clearChanges();
  auto progress = Ui().openProgress(static_cast<int32_t>(m_cells.size()), m_model->view());
  for (const ModelIndex& cell : m_cells) {
    progress->step();
    std::u16string text = m_fixedText;
    // An empty fixed text selects find-and-replace mode, which is what the second constructor
    // leaves; a fixed text is written as it stands.
    if (text.empty()) {
      text = m_model->data(cell, kDisplayRole).toText();
      // Without a comparison the cell keeps its text.
      if (UiCheck(static_cast<bool>(m_replacer), "m_replacer")) {
        // The last argument is true unless the sensitivity is CaseInsensitive.
        text = m_replacer(text, m_findText, m_replaceText, m_caseSensitivity != CaseInsensitive);
      }
    }
    std::vector<ChangeRecord> changes;
    accumulateResult(m_model->setDataRecording(cell, CellValue(std::move(text)), changes));
    addChanges(std::move(changes));
  }
}

// ---- SortAction

SortAction::SortAction(VarListTableModel* model, std::vector<int32_t> permutation)
    : UndoableAction(model), m_permutation(std::move(permutation)) {
  // The inverse maps each target back to its source; for example, [2,0,1] gives [1,2,0].
  m_inverse.assign(m_permutation.size(), 0);
  for (std::size_t i = 0; i < m_permutation.size(); ++i) {
    const auto to = static_cast<std::size_t>(m_permutation[i]);
    // Targets outside the range are skipped, and their inverse slots keep 0.
    if (to < m_inverse.size()) m_inverse[to] = static_cast<int32_t>(i);
  }
}

void SortAction::redo() { m_model->applyRowOrder(m_permutation); }

void SortAction::undo() { m_model->applyRowOrder(m_inverse); }

// Only an identity permutation counts as empty, and so does one with no entries.
bool SortAction::isEmpty() const {
  for (std::size_t i = 0; i < m_permutation.size(); ++i) {
    if (m_permutation[i] != static_cast<int32_t>(i)) return false;
  }
  return true;
}

}  // namespace dk::gridedit
