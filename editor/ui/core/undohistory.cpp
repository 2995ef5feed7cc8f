// The undo and redo stacks: every action moves between them whole.
#include "undohistory.h"

#include "simpleitemmodel.h"
#include "uiplatform.h"
#include "undoactions.h"

namespace dk::gridedit {

namespace {

void ReportInvalidChange() { Ui().warningBox(u"Invalid Change", u"That change is invalid."); }

}  // namespace

UndoHistory::UndoHistory(const SimpleItemModel& table) : m_table(table) {}

UndoHistory::~UndoHistory() = default;

void UndoHistory::doAction(std::unique_ptr<UndoableAction> action) {
  // A null action is ignored, and neither stack nor listener is touched.
  if (!action) return;
  action->redo();
  if (action->isInvalid()) {
    // Undo takes back whatever part the host accepted, then the action is destroyed; both stacks
    // stay as they were.
    action->undo();
    action.reset();
    ReportInvalidChange();
    return;
  }
  // An empty action is dropped before the redo stack is cleared, so a change that did nothing
  // keeps redo available.
  if (action->isEmpty()) return;
  m_undoStack.push_back(std::move(action));
  clearStack(m_redoStack, false);
  notifyUndo(true);
}

void UndoHistory::undo() {
  if (m_undoStack.empty()) return;
  std::unique_ptr<UndoableAction> action = std::move(m_undoStack.back());
  m_undoStack.pop_back();
  action->undo();
  m_redoStack.push_back(std::move(action));
  // The redo stack is now non-empty; undoEnabled(false) goes out only when this was the last
  // undoable action.
  notifyRedo(true);
  if (m_undoStack.empty()) notifyUndo(false);
}

void UndoHistory::redo() {
  if (m_redoStack.empty()) return;
  std::unique_ptr<UndoableAction> action = std::move(m_redoStack.back());
  m_redoStack.pop_back();
  action->redo();
  if (action->isInvalid()) {
    action->undo();
    // The refused action is destroyed, so it leaves both stacks; the undo stack is untouched and
    // sends no notice.
    action.reset();
    if (m_redoStack.empty()) notifyRedo(false);
    ReportInvalidChange();
    return;
  }
  m_undoStack.push_back(std::move(action));
  notifyUndo(true);
  if (m_redoStack.empty()) notifyRedo(false);
}

void UndoHistory::clear() {
  // Called after every row the host changes: an empty history is the usual case.
  if (m_redoStack.empty() && m_undoStack.empty()) return;
  clearStack(m_redoStack, false);
  clearStack(m_undoStack, true);
}

void UndoHistory::clearStack(Stack& stack, bool undoStack) {
  // An already-empty stack sends no notice, so listeners hear false only when a stack actually
  // empties.
  if (stack.empty()) return;
  while (!stack.empty()) stack.pop_back();
  if (undoStack) {
    notifyUndo(false);
  } else {
    notifyRedo(false);
  }
}

void UndoHistory::notifyUndo(bool enabled) const {
  // Without a listener the notice is simply dropped.
  if (TableModelListener* listener = m_table.listener()) listener->undoEnabled(enabled);
}

void UndoHistory::notifyRedo(bool enabled) const {
  if (TableModelListener* listener = m_table.listener()) listener->redoEnabled(enabled);
}

}  // namespace dk::gridedit
