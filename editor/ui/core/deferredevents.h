// Deferred actions and their dispatcher: work that reaches the GUI thread as posted events,
// postponed (reposted) while activation moves between the host's user-interface thread and the
// GUI thread, at most 21 times; and the busy test that the editor asks before it starts
// anything that could change the table under a pending action.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include <vector>

#include "cellvalue.h"
#include "hostservices.h"

namespace dk::gridedit {

using dk::project::IdkProjectItemChange;

class VarListTableModel;

// What carrying out the host's item notices asks of the project adapter.
class ProjectNotices {
 public:
  virtual ~ProjectNotices() = default;
  // True while an editor window (a registered model) is open.
  virtual bool hasOpenEditor() = 0;
  // True when the item is a shared variable.
  virtual bool isVariable(IdkProjectItem* item) = 0;
  // Every open model drops the variable's row.
  virtual void removeVariable(IdkProjectItem* item) = 0;
  virtual void itemNameChanged(IdkProjectItem* item) = 0;
  virtual void itemMoved(IdkProjectItem* item) = 0;
  // The open models read the variable's row again.
  virtual void refreshVariable(IdkProjectItem* item) = 0;
};

// Which user-interface thread activation is moving to.
enum class ThreadSwitch : int32_t { None = 0, ToQt = 1, ToLoaderUI = 2 };

// Where the switch state comes from: the adapter reads its stored Qt-thread host. read()
// answers false when there is no host or the call fails.
class SwitchStateSource {
 public:
  virtual ~SwitchStateSource() = default;
  virtual bool read(int32_t& state) = 0;
};

// Installs the source (null: none, which reads as no switch); the caller keeps it alive.
void SetSwitchStateSource(SwitchStateSource* source);
ThreadSwitch CurrentThreadSwitch();
bool InSwitchToQt();
bool InSwitchToLoaderUI();

class DeferredActionEvent {
 public:
  virtual ~DeferredActionEvent() = default;
  // Carries the action out, on the GUI thread.
  virtual void execute() = 0;
  // A new event with the same payload, or null when the action must not be postponed. The
  // repost count is not copied.
  virtual std::unique_ptr<DeferredActionEvent> clone() const = 0;
  // True when the event acts on the model; a model that goes drops its pending events.
  virtual bool actsOn(const VarListTableModel*) const { return false; }

  int32_t repostCount() const { return m_repostCount; }
  void setRepostCount(int32_t count) { m_repostCount = count; }

 private:
  int32_t m_repostCount = 0;
};

class DeferredActionEventDispatcher {
 public:
  // Posts the event (ownership passes; null does nothing). With done, the caller first flushes
  // (on the GUI thread) and then serves its own thread's events in passes of at most 1 ms until
  // the flag is nonzero.
  static void post(std::unique_ptr<DeferredActionEvent> event, std::atomic<uint8_t>* done);
  // Carries out, on the GUI thread, every deferred event still pending; elsewhere, or inside a
  // flush, nothing.
  static void flush();
  // An instance exists and it is flushing or executing.
  static bool isProcessing();
  // Deferred events posted and not yet delivered.
  static int32_t pendingCount();
  // Drops the pending events that act on the model (it is going away).
  static void dropEventsOf(const VarListTableModel* model);

  static constexpr int32_t kMaxReposts = 20;

 private:
  DeferredActionEventDispatcher() = default;
  static DeferredActionEventDispatcher& instance();
  void enqueue(std::unique_ptr<DeferredActionEvent> event);
  // The posted tick: delivers the oldest pending event, if any is left.
  void deliverNext();
  void customEvent(std::unique_ptr<DeferredActionEvent> event);
  void carryOut(DeferredActionEvent& event);

  static std::atomic<DeferredActionEventDispatcher*> M_inst;

  std::mutex m_lock;
  std::deque<std::unique_ptr<DeferredActionEvent>> m_queue;
  // Set and cleared on the GUI thread; read by the busy test from any thread.
  std::atomic<bool> m_flushing{false};
  std::atomic<bool> m_executing{false};
};

// A cell edit made while activation moves to the host's user-interface thread. It names its
// variable, not its row: rows move and go while it waits.
class SetDataEvent : public DeferredActionEvent {
 public:
  SetDataEvent(VarListTableModel* model, const VariableInterface& variable, int32_t column,
               CellValue value)
      : m_model(model), m_variable(variable), m_column(column), m_value(std::move(value)) {}

  void execute() override;
  std::unique_ptr<DeferredActionEvent> clone() const override;
  bool actsOn(const VarListTableModel* model) const override { return model == m_model; }

 private:
  VarListTableModel* m_model;
  VariableInterface m_variable;
  int32_t m_column;
  CellValue m_value;
};

// The host's notice of changed items (carried, not used), deleted items and change records.
// Posted without a waiting sender, it holds one reference on every item and record, deleted
// ones too: the host may free them before the event is carried out.
class UpdateModelsEvent : public DeferredActionEvent {
 public:
  // Item kinds of change that the editor follows.
  enum ChangeKind : uint32_t { kRenamed = 2, kMoved = 8, kPropertyChanged = 16, kMovedToo = 32 };

  UpdateModelsEvent(ProjectNotices& notices, std::vector<IdkProjectItem*> items,
                    std::vector<IdkProjectItem*> deleted,
                    std::vector<IdkProjectItemChange*> changes, std::atomic<uint8_t>* done);
  ~UpdateModelsEvent() override;
  UpdateModelsEvent(const UpdateModelsEvent&) = delete;
  UpdateModelsEvent& operator=(const UpdateModelsEvent&) = delete;

  void execute() override;
  std::unique_ptr<DeferredActionEvent> clone() const override;

 private:
  void applyChange(IdkProjectItemChange* change);

  ProjectNotices& m_notices;
  std::vector<IdkProjectItem*> m_items;
  std::vector<IdkProjectItem*> m_deleted;
  std::vector<IdkProjectItemChange*> m_changeRecords;
  std::atomic<uint8_t>* m_done;
};

}  // namespace dk::gridedit
