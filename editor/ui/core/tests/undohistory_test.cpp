/*
 * Tests UndoHistory alone, using scripted actions that log each redo, undo and destruction. A
 * listener writes the undo and redo availability notices into the same log, so their order among
 * the actions' steps can be checked. The tests cover moving actions between the stacks, a new
 * action dropping the redo stack, the order in which clear deletes actions, and empty or refused
 * actions being dropped. A refused action is taken back and shown in one warning box.
 */
#include "undohistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tablefixture.h"
#include "undoactions.h"

namespace dk::gridedit {
namespace {

using Log = std::vector<std::string>;

// An action that logs what is done with it; whether it changed something or was refused is
// set by the test, also between its runs.
class ScriptedAction : public UndoableAction {
 public:
  // Read through a reference on every call, so a test can flip it between an action's runs.
  struct Outcome {
    bool empty = false;
    bool invalid = false;
  };
  ScriptedAction(Log& log, std::string name, const Outcome& outcome)
      : UndoableAction(nullptr), m_log(log), m_name(std::move(name)), m_outcome(outcome) {}
  // Logging on destruction shows exactly when the history deletes an action.
  ~ScriptedAction() override { m_log.push_back("delete " + m_name); }
  void redo() override { m_log.push_back("redo " + m_name); }
  void undo() override { m_log.push_back("undo " + m_name); }
  bool isEmpty() const override { return m_outcome.empty; }
  bool isInvalid() const override { return m_outcome.invalid; }

 private:
  Log& m_log;
  std::string m_name;
  // The Outcome must outlive the action, because only the reference is kept.
  const Outcome& m_outcome;
};

// Notices go into the actions' log, so that their order among the actions' steps shows.
class LogListener : public TableModelListener {
 public:
  explicit LogListener(Log& log) : m_log(log) {}
  void undoEnabled(bool on) override { m_log.push_back(on ? "undo on" : "undo off"); }
  void redoEnabled(bool on) override { m_log.push_back(on ? "redo on" : "redo off"); }

 private:
  Log& m_log;
};

class UndoHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui.bindGuiThread();
    SetUiPlatform(&ui);
    table.setListener(&listener);
  }
  void TearDown() override { SetUiPlatform(nullptr); }
  std::unique_ptr<UndoableAction> action(const std::string& name,
                                         const ScriptedAction::Outcome& outcome) {
    return std::make_unique<ScriptedAction>(log, name, outcome);
  }

  gridedit::testing::RecordingUi ui;
  Log log;
  LogListener listener{log};
  SimpleItemModel table{1, CellValue(), CellValue()};
  UndoHistory history{table};
  // The default outcome is neither empty nor invalid, so these actions are kept.
  const ScriptedAction::Outcome changed;
};

TEST_F(UndoHistoryTest, ActionsMoveBetweenTheStacksWithTheirNotices) {
  history.doAction(action("A", changed));
  history.doAction(action("B", changed));
  history.undo();
  history.undo();
  // Both actions are already undone, so this call logs nothing.
  history.undo();  // nothing left: nothing happens
  history.redo();
  history.doAction(action("C", changed));
  history.undo();
  EXPECT_TRUE(history.canUndo());
  EXPECT_TRUE(history.canRedo());
  history.clear();
  EXPECT_EQ(log, (Log{"redo A", "undo on", "redo B", "undo on", "undo B", "redo on", "undo A",
                      "redo on", "undo off", "redo A", "undo on",
                      // A new action drops what could be redone.
                      "redo C", "delete B", "redo off", "undo on", "undo C", "redo on",
                      // The redo stack first, each newest first.
                      "delete C", "redo off", "delete A", "undo off"}));
  EXPECT_FALSE(history.canUndo());
  EXPECT_FALSE(history.canRedo());
  log.clear();
  history.clear();
  history.redo();
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(UndoHistoryTest, AnActionThatChangedNothingOrWasRefusedIsNotKept) {
  const struct {
    const char* what;
    ScriptedAction::Outcome outcome;
    Log log;
    std::size_t boxes;
  } cases[] = {
      {"empty", {true, false}, {"redo X", "delete X"}, 0},
      {"refused", {false, true}, {"redo X", "undo X", "delete X"}, 1},
      {"refused and empty", {true, true}, {"redo X", "undo X", "delete X"}, 1},
  };
  for (const auto& c : cases) {
    // Each case gets a fresh history but shares the table and the log.
    UndoHistory own(table);
    own.doAction(action("A", changed));
    own.undo();
    log.clear();
    ui.boxes.clear();
    // An empty action is just deleted. An invalid one is undone, deleted and shown in one box.
    own.doAction(action("X", c.outcome));
    EXPECT_EQ(log, c.log) << c.what;
    EXPECT_EQ(ui.boxes.size(), c.boxes) << c.what;
    // What could be redone before stays.
    EXPECT_FALSE(own.canUndo()) << c.what;
    EXPECT_TRUE(own.canRedo()) << c.what;
  }
}

TEST_F(UndoHistoryTest, ARedoRefusedThisTimeIsTakenBackReportedAndDropped) {
  ScriptedAction::Outcome outcome;
  history.doAction(action("A", outcome));
  history.undo();
  log.clear();
  // Set after the first run succeeded, so only the redo is refused.
  outcome.invalid = true;
  history.redo();
  EXPECT_EQ(log, (Log{"redo A", "undo A", "delete A", "redo off"}));
  EXPECT_EQ(ui.boxes, (Log{"Invalid Change: That change is invalid."}));
  EXPECT_FALSE(history.canUndo());
  EXPECT_FALSE(history.canRedo());
}

}  // namespace
}  // namespace dk::gridedit
