// The user's changes to the variable table as undoable actions: a value set into one column of
// several rows, find-and-replace over cells, and a new row order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cellvalue.h"
#include "simpleitemmodel.h"
#include "varlisttablemodel.h"

namespace dk::gridedit {

class UndoableAction {
 public:
  explicit UndoableAction(VarListTableModel* model) : m_model(model) {}
  virtual ~UndoableAction() = default;
  UndoableAction(const UndoableAction&) = delete;
  UndoableAction& operator=(const UndoableAction&) = delete;

  VarListTableModel* model() const { return m_model; }
  // Carries the action out (also the first time).
  virtual void redo() = 0;
  virtual void undo() = 0;
  // The action changed nothing and is not worth keeping.
  virtual bool isEmpty() const { return false; }
  // The host refused part of the action.
  virtual bool isInvalid() const { return false; }

 protected:
  VarListTableModel* m_model;
};

// One value set into one column of a list of rows; on the name column of several rows each
// name gets its position appended (Pump1, Pump2, ...).
class EditAction : public UndoableAction {
 public:
  EditAction(VarListTableModel* model, int32_t row, int32_t column, CellValue value);
  EditAction(VarListTableModel* model, std::vector<int32_t> rows, int32_t column,
             CellValue value);
  explicit EditAction(VarListTableModel* model);

  void redo() override;
  // Puts the recorded values back, newest first, and commits each row.
  void undo() override;
  bool isEmpty() const override;
  bool isInvalid() const override { return !m_valid; }

  virtual void accumulateResult(bool ok) { m_valid = m_valid && ok; }
  virtual void clearChanges() { m_changeSets.clear(); }
  virtual void addChanges(std::vector<ChangeRecord> changes) {
    m_changeSets.push_back(std::move(changes));
  }
  const std::vector<std::vector<ChangeRecord>>& changeSets() const { return m_changeSets; }

 protected:
  std::vector<std::vector<ChangeRecord>> m_changeSets;
  std::vector<int32_t> m_targetRows;
  int32_t m_targetColumn = 0;
  CellValue m_newValue;
  bool m_valid = true;
};

// A text with every occurrence of find replaced by replacement, the letter case significant
// or not. The find panel gives the comparison that its matching uses, so that every cell it
// counts as a match is replaced.
using TextReplacer =
    std::function<std::u16string(const std::u16string& text, const std::u16string& find,
                                 const std::u16string& replacement, bool caseSensitive)>;

// Find and replace over a list of cells: every cell set to one text (set mode), or every
// occurrence of a text replaced inside each cell (replace mode).
class ReplaceAllAction : public EditAction {
 public:
  enum CaseSensitivity : int32_t { CaseInsensitive = 0, CaseSensitive = 1 };

  ReplaceAllAction(VarListTableModel* model, std::vector<ModelIndex> cells,
                   std::u16string text);
  ReplaceAllAction(VarListTableModel* model, std::vector<ModelIndex> cells,
                   std::u16string findText, std::u16string replaceText,
                   int32_t caseSensitivity, TextReplacer replacer);

  void redo() override;

 private:
  std::vector<ModelIndex> m_cells;
  std::u16string m_findText;
  std::u16string m_replaceText;
  int32_t m_caseSensitivity = CaseSensitive;
  std::u16string m_fixedText;
  TextReplacer m_replacer;
};

// A new row order: permutation[i] is the old row that goes to place i.
class SortAction : public UndoableAction {
 public:
  SortAction(VarListTableModel* model, std::vector<int32_t> permutation);

  void redo() override;
  void undo() override;
  bool isEmpty() const override;

 private:
  std::vector<int32_t> m_permutation;
  std::vector<int32_t> m_inverse;
};

}  // namespace dk::gridedit
