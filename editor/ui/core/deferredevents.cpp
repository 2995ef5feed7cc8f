/*
 * Queues actions posted from any thread and carries them out on the GUI thread, one per GUI
 * callback. post counts each event as pending, queues it and asks the UI to call deliverNext;
 * customEvent then runs it, unless the host reports a thread switch. In that case a clone is
 * reposted with a higher repost count, and once the count passes kMaxReposts the event runs
 * anyway. flush runs what is pending at once on the GUI thread, and dropEventsOf removes the
 * queued events that act on a model. SetDataEvent applies a deferred cell edit; UpdateModelsEvent
 * passes project item deletions and changes to ProjectNotices.
 */
#include "deferredevents.h"

#include "com/bstr.h"
#include "uiplatform.h"
#include "varlisttablemodel.h"

namespace dk::gridedit {

namespace {

// Null until SetSwitchStateSource is called; with no source, every check reads as no switch.
std::atomic<SwitchStateSource*> g_switchSource{nullptr};
// Raised by every post, lowered at the start of every delivery (or drop) of a deferred event.
std::atomic<int32_t> g_pendingCount{0};

template <typename T>
void AddReferences(const std::vector<T*>& list) {
  for (T* p : list) {
    if (p) p->AddRef();
  }
}

template <typename T>
void ReleaseReferences(const std::vector<T*>& list) {
  for (T* p : list) {
    if (p) p->Release();
  }
}

}  // namespace

std::atomic<DeferredActionEventDispatcher*> DeferredActionEventDispatcher::M_inst{nullptr};

void SetSwitchStateSource(SwitchStateSource* source) {
  g_switchSource.store(source, std::memory_order_release);
}

ThreadSwitch CurrentThreadSwitch() {
  SwitchStateSource* source = g_switchSource.load(std::memory_order_acquire);
  int32_t state = 0;
  // No source, or a failed read, counts as None; otherwise the read state is cast to ThreadSwitch.
  if (!source || !source->read(state)) return ThreadSwitch::None;
  return static_cast<ThreadSwitch>(state);
}

bool InSwitchToQt() { return CurrentThreadSwitch() == ThreadSwitch::ToQt; }
bool InSwitchToLoaderUI() { return CurrentThreadSwitch() == ThreadSwitch::ToLoaderUI; }

DeferredActionEventDispatcher& DeferredActionEventDispatcher::instance() {
  // Made once, safely also when two threads post first at the same moment; never freed.
  static DeferredActionEventDispatcher* dispatcher = [] {
    auto* made = new DeferredActionEventDispatcher();
    M_inst.store(made, std::memory_order_release);
    return made;
  }();
  return *dispatcher;
}

void DeferredActionEventDispatcher::post(std::unique_ptr<DeferredActionEvent> event,
                                         std::atomic<uint8_t>* done) {
  if (!event) return;
  DeferredActionEventDispatcher& dispatcher = instance();
  // A waiting poster first runs what is already pending, then pumps UI events until the event sets
  // done. UpdateModelsEvent does this at the end of execute.
  if (done) flush();
  dispatcher.enqueue(std::move(event));
  if (!done) return;
  while (done->load(std::memory_order_acquire) == 0) Ui().processEvents(1);
}

void DeferredActionEventDispatcher::enqueue(std::unique_ptr<DeferredActionEvent> event) {
  // Counted before the event is visible in the queue, so a delivery's decrement can never come
  // before this increment.
  g_pendingCount.fetch_add(1, std::memory_order_acq_rel);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_queue.push_back(std::move(event));
  }
  // One GUI callback per event. Flushes and drops can leave a callback with no event, which
  // deliverNext allows. Capturing this is valid because the dispatcher is never freed.
  Ui().postToGuiThread([this] { deliverNext(); });
}

void DeferredActionEventDispatcher::deliverNext() {
  std::unique_ptr<DeferredActionEvent> event;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // A flush or a dropped model may have taken this tick's event already.
    if (m_queue.empty()) return;
    event = std::move(m_queue.front());
    m_queue.pop_front();
  }
  // Runs outside the lock: the event may post or flush, and both take m_lock, which is not
  // recursive.
  customEvent(std::move(event));
}

void DeferredActionEventDispatcher::flush() {
  DeferredActionEventDispatcher* dispatcher = M_inst.load(std::memory_order_acquire);
  if (!dispatcher || g_pendingCount.load(std::memory_order_acquire) <= 0) return;
  // Events act on objects of the GUI thread: another thread leaves them to that thread's
  // deliveries, which keep the posting order.
  if (!Ui().isGuiThread() || dispatcher->m_flushing.load()) return;
  dispatcher->m_flushing.store(true);
  std::size_t count;
  {
    std::lock_guard<std::mutex> guard(dispatcher->m_lock);
    count = dispatcher->m_queue.size();
  }
  // Those pending now; what host threads post meanwhile waits for its own delivery.
  for (; count > 0; --count) dispatcher->deliverNext();
  dispatcher->m_flushing.store(false);
}

bool DeferredActionEventDispatcher::isProcessing() {
  DeferredActionEventDispatcher* dispatcher = M_inst.load(std::memory_order_acquire);
  // True during a flush, or while any event executes.
  return dispatcher && (dispatcher->m_flushing.load() || dispatcher->m_executing.load());
}

int32_t DeferredActionEventDispatcher::pendingCount() {
  return g_pendingCount.load(std::memory_order_acquire);
}

void DeferredActionEventDispatcher::dropEventsOf(const VarListTableModel* model) {
  DeferredActionEventDispatcher* dispatcher = M_inst.load(std::memory_order_acquire);
  if (!dispatcher) return;
  std::deque<std::unique_ptr<DeferredActionEvent>> dropped;
  {
    std::lock_guard<std::mutex> guard(dispatcher->m_lock);
    auto& queue = dispatcher->m_queue;
    for (auto it = queue.begin(); it != queue.end();) {
      if ((*it)->actsOn(model)) {
        dropped.push_back(std::move(*it));
        it = queue.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Dropped events are destroyed at return, outside the lock, so an UpdateModelsEvent releases its
  // references without holding m_lock.
  g_pendingCount.fetch_sub(static_cast<int32_t>(dropped.size()), std::memory_order_acq_rel);
}

void DeferredActionEventDispatcher::customEvent(std::unique_ptr<DeferredActionEvent> event) {
  // Lowered before any decision; a repost raises it again through enqueue.
  g_pendingCount.fetch_sub(1, std::memory_order_acq_rel);
  // During a flush, or past kMaxReposts, the event runs even while a switch is reported.
  if (m_flushing.load() || event->repostCount() > kMaxReposts) {
    Ui().warning("Maximum number of reposted attempts reached. Processing event.");
    carryOut(*event);
    return;
  }
  if (CurrentThreadSwitch() == ThreadSwitch::None) {
    carryOut(*event);
    return;
  }
  std::unique_ptr<DeferredActionEvent> copy = event->clone();
  // With no clone, the event runs now. SetDataEvent returns none when its model is noDefer.
  if (!copy) {
    carryOut(*event);
    return;
  }
  // For example, an event at count 0 is reposted at 1, and so on, until a delivery sees a count
  // above kMaxReposts.
  copy->setRepostCount(event->repostCount() + 1);
  // No done pointer, so the repost neither flushes nor waits.
  post(std::move(copy), nullptr);
}

void DeferredActionEventDispatcher::carryOut(DeferredActionEvent& event) {
  // Nested deliveries (a flush inside an executing action) keep the flag until the outer ends.
  bool outer = !m_executing.exchange(true);
  event.execute();
  if (outer) m_executing.store(false);
}

void SetDataEvent::execute() {
  UiCheck(m_model->applyDeferredEdit(m_variable, m_column, m_value), "setDataSuccess");
}

std::unique_ptr<DeferredActionEvent> SetDataEvent::clone() const {
  // A noDefer model gets no copy, so the dispatcher runs the edit at once.
  if (m_model->noDefer()) return nullptr;
  return std::make_unique<SetDataEvent>(m_model, m_variable, m_column, m_value);
}

UpdateModelsEvent::UpdateModelsEvent(ProjectNotices& notices, std::vector<IdkProjectItem*> items,
                                     std::vector<IdkProjectItem*> deleted,
                                     std::vector<IdkProjectItemChange*> changes,
                                     std::atomic<uint8_t>* done)
    : m_notices(notices),
      m_items(std::move(items)),
      m_deleted(std::move(deleted)),
      m_changeRecords(std::move(changes)),
      m_done(done) {
  // With a done flag no references are taken or released. Without one, each non-null item and
  // change is AddRef'd here and Released in the destructor.
  if (m_done) return;
  AddReferences(m_items);
  AddReferences(m_deleted);
  AddReferences(m_changeRecords);
}

UpdateModelsEvent::~UpdateModelsEvent() {
  if (m_done) return;
  ReleaseReferences(m_items);
  ReleaseReferences(m_deleted);
  ReleaseReferences(m_changeRecords);
}

std::unique_ptr<DeferredActionEvent> UpdateModelsEvent::clone() const {
  // Each clone shares the pointers and the done flag but takes its own references, so destroying
  // the original after a repost does not release the copy's.
  return std::make_unique<UpdateModelsEvent>(m_notices, m_items, m_deleted, m_changeRecords,
                                             m_done);
}

void UpdateModelsEvent::execute() {
  // Deletions are applied before changes.
  for (IdkProjectItem* item : m_deleted) {
    if (item && m_notices.isVariable(item)) m_notices.removeVariable(item);
  }
  for (IdkProjectItemChange* change : m_changeRecords) {
    if (change) applyChange(change);
  }
  // Set after all work, with release order, matching the acquire load the waiting poster makes in
  // post.
  if (m_done) m_done->store(1, std::memory_order_release);
}

void UpdateModelsEvent::applyChange(IdkProjectItemChange* change) {
  IdkProjectItem* item = nullptr;
  uint32_t kind = 0;
  // A failed GetItem, a null item or a failed GetKind skips the change; an item already obtained
  // is still released.
  if (!UiCheck(dk::com::Succeeded(change->GetItem(&item)) && item, "S_OK == hr") ||
      !UiCheck(dk::com::Succeeded(change->GetKind(&kind)), "S_OK == hr")) {
    if (item) item->Release();
    return;
  }
  if (kind == kRenamed) {
    m_notices.itemNameChanged(item);
  } else if (kind == kMoved || kind == kMovedToo) {
    m_notices.itemMoved(item);
  } else if (kind == kPropertyChanged && m_notices.isVariable(item)) {
    dk::com::BSTR name = nullptr;
    dk::com::BSTR second = nullptr;
    // Only the property named "Internal_ForceUpdate" refreshes the variable. The name is compared
    // at its full SysStringLen length, and both strings are freed whether or not the call
    // succeeded.
    if (UiCheck(dk::com::Succeeded(change->GetProperty(&name, &second)), "S_OK == hr") && name &&
        std::u16string(name, dk::com::SysStringLen(name)) == u"Internal_ForceUpdate") {
      m_notices.refreshVariable(item);
    }
    dk::com::SysFreeString(name);
    dk::com::SysFreeString(second);
  }
  // Releases the reference GetItem returned.
  item->Release();
}

}  // namespace dk::gridedit
