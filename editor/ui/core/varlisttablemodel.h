// The variable table: one row per shared variable, one column per property definition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cellvalue.h"
#include "changerecord.h"
#include "columnlayout.h"
#include "dependentwriter.h"
#include "editpath.h"
#include "hostservices.h"
#include "modelhost.h"
#include "modelsink.h"
#include "propertymanager.h"
#include "rowsorter.h"
#include "rowvariables.h"
#include "simpleitemmodel.h"
#include "undohistory.h"
#include "variableinfo.h"

namespace dk::gridedit {

using dk::project::IdkProjectItemChange;

class ProjectNotices;
class UndoableAction;

// Cell edits go to the host, dependents and group cells follow, edits made while activation
// moves to the host's user-interface thread are deferred, and every user change is an
// undoable action on the model's history. The model coordinates: its columns, row variables,
// sorting, dependents, edit path and history are units of their own.
class VarListTableModel : public SimpleItemModel, public ModelSink {
 public:
  VarListTableModel(const PropertyManager& properties, ModelHost& host, ModelView* view);
  ~VarListTableModel() override;

  // Called when the model has no rows left after a project went away: the window closes.
  void setCloseHandler(std::function<void()> close) { m_close = std::move(close); }

  ModelView* view() const { return m_view; }
  int32_t rowOfIndex(const ModelIndex& index) const { return index.row; }
  int32_t columnOfIndex(const ModelIndex& index) const { return index.column; }
  int32_t nameColumn() const { return m_layout.nameColumn(); }
  int32_t pathColumn() const { return m_layout.pathColumn(); }
  bool isCommitting() const override { return m_committing; }
  const PropertyManager& properties() const { return m_layout.properties(); }

  // Rows come and go with variables.
  int32_t addVariable(const VariableInterface& variable, const std::u16string& name,
                      const std::u16string& path,
                      const std::vector<std::u16string>& values) override;
  bool containsVariable(const VariableInterface& variable) const override;
  // The row of a variable of the model; -1 when it is not in the model.
  int32_t rowOf(const VariableInterface& variable) const;
  VariableInterface variableAt(int32_t row) const;
  void renameVariable(const VariableInterface& variable, const std::u16string& name) override;
  void setVariablePath(const VariableInterface& variable, const std::u16string& path) override;
  // values: one host text per column.
  void loadValues(const VariableInterface& variable,
                  const std::vector<std::u16string>& values) override;
  void removeVariable(const VariableInterface& variable) override;
  // rows ascending.
  void removeVariableRows(const std::vector<int32_t>& rows);
  // Posts the removal of a project's rows to the GUI thread (callable from any thread); a
  // model destroyed before the delivery is left alone.
  void postRemoveProject(const std::u16string& projectName) override;
  // Removes the rows of the variables whose path lies in the project (on the GUI thread).
  void removeProject(const std::u16string& projectName);

  // Cells.
  bool setData(const ModelIndex& index, const CellValue& value, int32_t role) override;
  bool setDataInternal(const ModelIndex& index, CellValue value, int32_t role, bool deferred);
  // setData with the edit role, handing back the changes it caused.
  bool setDataRecording(const ModelIndex& index, CellValue value,
                        std::vector<ChangeRecord>& changes);
  // The value into the table and, for ordinary properties, to the host: no records, no
  // dependents, no deferral.
  bool storeCell(const ModelIndex& index, CellValue value);
  bool commitRow(int32_t row);
  CellValue cellValue(int32_t row, int32_t column) const;
  bool isColumnEmpty(int32_t column) const;
  void refreshGroupColumn(int32_t column);
  // Rereads the variable's properties from the host into its row (a refused undo commit).
  void reloadRow(int32_t row);

  // Ordering: order 0 ascending, anything else descending. order[i] is the old row that goes
  // to place i.
  void sort(int32_t column, int32_t order);
  void applyRowOrder(const std::vector<int32_t>& order);

  // The stacks.
  void doAction(std::unique_ptr<UndoableAction> action);
  void undo() { m_history.undo(); }
  void redo() { m_history.redo(); }
  void clearHistory() { m_history.clear(); }
  bool canUndo() const { return m_history.canUndo(); }
  bool canRedo() const { return m_history.canRedo(); }

  // The host's notice of changed, deleted and changed-property items, from a host thread:
  // posted to the GUI thread through the dispatcher; the caller waits for it to be carried out
  // unless activation is moving to the GUI thread. Nothing while no editor is open.
  static void itemsChanged(ProjectNotices& notices, IdkProjectItem** items, uint32_t itemCount,
                           IdkProjectItem** deleted, uint32_t deletedCount,
                           IdkProjectItemChange** changes, uint32_t changeCount);

  // A deferred edit of a variable's cell, carried out now; false when the host refused it.
  // An edit of a variable that has left the model is dropped (true).
  bool applyDeferredEdit(const VariableInterface& variable, int32_t column,
                         const CellValue& value);
  bool noDefer() const { return m_noDefer; }

  // The header text of a column, with its group's before it.
  std::u16string headerText(int32_t column) const { return m_layout.headerText(column); }
  // Conversions of a column's cell texts from and to the host's texts; false when a text
  // does not read as the column's number.
  std::u16string hostToDisplay(int32_t column, const std::u16string& text) const {
    return m_layout.hostToDisplay(column, text);
  }
  bool displayToHost(int32_t column, std::u16string text, std::u16string& out) const {
    return m_layout.displayToHost(column, std::move(text), out);
  }

 private:
  // The model as its dependent writes see it.
  class DependentLink;

  // The edit-role setData, taking over the value.
  bool setEditValue(const ModelIndex& index, CellValue&& value);
  // setDataInternal's edit of a cell, not deferred, taking over the value.
  bool editCell(const ModelIndex& index, CellValue&& value);
  bool dependentWrite(const ModelIndex& index, CellValue&& value);
  // storeCell of a place in the table.
  bool storeValue(const ModelIndex& index, CellValue&& value);
  void updateGroupCell(int32_t row, int32_t column);
  bool setCell(int32_t row, int32_t column, CellValue&& value);
  // setCell of a cell that follows from another (a dependent, a group cell); a column whose
  // update is already under way in the row is not entered again.
  bool setFollowingCell(int32_t row, int32_t column, CellValue&& value);
  void rebuildIndex(bool clearHistoryToo);
  bool isValidRow(int32_t row) const { return m_vars.isValidRow(row); }
  // renameVariable, setVariablePath and loadValues of a variable whose row is likely hint.
  void renameVariableAt(const VariableInterface& variable, int32_t hint,
                        const std::u16string& name);
  void setVariablePathAt(const VariableInterface& variable, int32_t hint,
                         const std::u16string& path);
  void loadValuesAt(const VariableInterface& variable, int32_t hint,
                    const std::vector<std::u16string>& values);
  const PropertyInfo& propertyOf(int32_t column) const { return m_layout.info(column); }

  ColumnLayout m_layout;
  EditPath m_editPath{m_layout};
  DependentWriter m_dependents{m_layout};
  ModelHost& m_host;
  ModelView* m_view;
  bool m_removing = false;
  bool m_committing = false;
  bool m_noDefer = false;
  // Cell changes are gathered into m_changes only inside setDataRecording.
  bool m_recording = false;
  RowVariables m_vars;
  std::vector<int32_t> m_nonNullCounts;
  UndoHistory m_history{*this};
  std::vector<ChangeRecord> m_changes;
  RowSorter m_sorter;
  std::function<void()> m_close;
  // Reached by removals posted from other threads; cleared when the model goes.
  std::shared_ptr<VarListTableModel*> m_self;
};

}  // namespace dk::gridedit
