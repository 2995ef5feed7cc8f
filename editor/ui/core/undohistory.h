// The undo and redo stacks of a table's user changes, with the notices of their emptiness.
#pragma once

#include <memory>
#include <vector>

namespace dk::gridedit {

class SimpleItemModel;
class UndoableAction;

// Owns the actions on its stacks. The table's listener hears undoEnabled and redoEnabled as
// a stack becomes non-empty or empty.
class UndoHistory {
 public:
  explicit UndoHistory(const SimpleItemModel& table);
  ~UndoHistory();
  UndoHistory(const UndoHistory&) = delete;
  UndoHistory& operator=(const UndoHistory&) = delete;

  // Carries the action out and keeps it, clearing the redo stack. An action that the host
  // refused is taken back and reported; one that changed nothing is dropped.
  void doAction(std::unique_ptr<UndoableAction> action);
  void undo();
  // A redo that the host refuses this time is taken back, reported and dropped.
  void redo();
  // The redo stack, then the undo stack, newest action first.
  void clear();
  bool canUndo() const { return !m_undoStack.empty(); }
  bool canRedo() const { return !m_redoStack.empty(); }

 private:
  using Stack = std::vector<std::unique_ptr<UndoableAction>>;
  void clearStack(Stack& stack, bool undoStack);
  void notifyUndo(bool enabled) const;
  void notifyRedo(bool enabled) const;

  const SimpleItemModel& m_table;
  Stack m_undoStack;
  Stack m_redoStack;
};

}  // namespace dk::gridedit
