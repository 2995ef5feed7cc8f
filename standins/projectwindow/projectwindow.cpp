/*
 * Stands in for the host's project window in tests. A site hands out two services: UI services,
 * whose GetLoomhost gives a Qt thread host, and project services, which find items by number and
 * open scripted host programs. Each project owns a tree under a nameless root, whose first child
 * is the project item, and runs a dispatcher thread for posted jobs; Dispatch posts completion
 * jobs according to the project's script. Item numbers come from one process-wide counter, so they
 * differ across projects and windows. A parent holds references to its children, while children
 * refer to their parent and project without one; program objects record their inputs and runs in
 * the window for tests to read.
 */
#include "projectwindow/projectwindow.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "provider/records.h"

namespace dk::project::standin {

using dk::com::E_FAIL;
using dk::com::E_INVALIDARG;
using dk::com::E_NOINTERFACE;
using dk::com::E_NOTIMPL;
using dk::com::E_POINTER;
using dk::com::IID_IUnknown;
using dk::com::S_FALSE;
using dk::com::S_OK;

namespace {

// Raised by every Counted constructor and lowered by every destructor; LiveObjects reports it so
// tests can see that all references were released.
std::atomic<int32_t> gLive{0};
// Shared by all projects. Each root and each added item takes the next number, and findItem and
// ItemFromMoniker depend on numbers not repeating.
std::atomic<int32_t> gNextNumber{1};

template <typename I, typename T>
HRESULT Answer(T* self, void** out) {
  *out = static_cast<I*>(self);
  self->AddRef();
  return S_OK;
}

// The children of an item, counted, from a cursor.
class ChildEnumerator final : public Counted, public IdkEnumProjectItems {
 public:
  // Works on a copy of the children taken when the enumerator is made, so later add, detach or
  // moveTo do not change what it delivers.
  explicit ChildEnumerator(std::vector<CkvComPtr<ProjectItem>> items) : m_items(std::move(items)) {}
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IdkEnumProjectItems) {
      return Answer<IdkEnumProjectItems>(this, out);
    }
    return E_NOINTERFACE;
  }
  // out must have room for count pointers. With 3 items and the cursor at 1, Next(5) delivers 2
  // items, each with a reference added, sets fetched to 2, returns S_FALSE and leaves the cursor
  // at 3.
  HRESULT DK_STDCALL Next(std::uint32_t count, IdkProjectItem** out,
                          std::uint32_t* fetched) override {
    if (!out) return E_POINTER;
    std::uint32_t n = 0;
    while (n < count && m_cursor < m_items.size()) {
      out[n] = m_items[m_cursor++]->asItem();
      out[n]->AddRef();
      ++n;
    }
    if (fetched) *fetched = n;
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT DK_STDCALL Skip(std::uint32_t count) override {
    // Clamps at the end. Skip returns S_FALSE whenever the cursor ends at the end, so with 3 items
    // Skip(3) from 0 gives S_FALSE.
    m_cursor = std::min(m_items.size(), m_cursor + count);
    return m_cursor < m_items.size() ? S_OK : S_FALSE;
  }
  HRESULT DK_STDCALL Reset() override {
    m_cursor = 0;
    return S_OK;
  }
  HRESULT DK_STDCALL Clone(IdkEnumProjectItems** out) override {
    if (!out) return E_POINTER;
    // The clone shares the item references and starts at the same cursor; after that the two
    // cursors move independently.
    auto* copy = new ChildEnumerator(m_items);
    copy->m_cursor = m_cursor;
    return Answer<IdkEnumProjectItems>(copy, reinterpret_cast<void**>(out));
  }

 private:
  ~ChildEnumerator() override = default;
  std::vector<CkvComPtr<ProjectItem>> m_items;
  std::size_t m_cursor = 0;
};

class DispatchState final : public Counted, public IdkDispatchState {
 public:
  // The answer is fixed when the object is made; GetDispatchState makes a new one for each call.
  explicit DispatchState(bool must) : m_must(must) {}
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IdkDispatchState) return Answer<IdkDispatchState>(this, out);
    return E_NOINTERFACE;
  }
  HRESULT DK_STDCALL MustDispatch(std::int32_t* out) override {
    if (!out) return E_POINTER;
    *out = m_must ? 1 : 0;
    return S_OK;
  }

 private:
  ~DispatchState() override = default;
  bool m_must;
};

class UIServices final : public Counted, public IdkUIServices {
 public:
  explicit UIServices(ProjectWindow* window) : m_window(window) {}
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IdkUIServices) return Answer<IdkUIServices>(this, out);
    return E_NOINTERFACE;
  }
#define DK_RESERVED(n) \
  HRESULT DK_STDCALL Reserved##n() override { return E_NOTIMPL; }
  // Slots 3 to 33 answer E_NOTIMPL, so only GetLoomhost does anything.
  DK_RESERVED(3) DK_RESERVED(4) DK_RESERVED(5) DK_RESERVED(6) DK_RESERVED(7) DK_RESERVED(8)
  DK_RESERVED(9) DK_RESERVED(10) DK_RESERVED(11) DK_RESERVED(12) DK_RESERVED(13)
  DK_RESERVED(14) DK_RESERVED(15) DK_RESERVED(16) DK_RESERVED(17) DK_RESERVED(18)
  DK_RESERVED(19) DK_RESERVED(20) DK_RESERVED(21) DK_RESERVED(22) DK_RESERVED(23)
  DK_RESERVED(24) DK_RESERVED(25) DK_RESERVED(26) DK_RESERVED(27) DK_RESERVED(28)
  DK_RESERVED(29) DK_RESERVED(30) DK_RESERVED(31) DK_RESERVED(32) DK_RESERVED(33)
#undef DK_RESERVED
  HRESULT DK_STDCALL GetLoomhost(ILoomhost** out, IUnknown* requester) override {
    if (!out) return E_POINTER;
    // The requester is recorded before the failure switch is checked, so tests see it even when
    // the call fails.
    m_window->setLastLoomhostRequester(requester);
    // On failure *out is left untouched.
    if (m_window->loomhostFails()) return E_FAIL;
    *out = m_window->loomhost();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  ~UIServices() override = default;
  ProjectWindow* m_window;
};

class ProjectServices final : public Counted, public IdkProjectServices {
 public:
  explicit ProjectServices(ProjectWindow* window) : m_window(window) {}
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IdkProjectServices) {
      return Answer<IdkProjectServices>(this, out);
    }
    return E_NOINTERFACE;
  }
  HRESULT DK_STDCALL ItemFromMoniker(pz::CKVIM moniker, IdkProjectItem** out) override {
    if (!out) return E_POINTER;
    // Only the moniker's item number is used, and every project of the window is searched.
    // Detached items are no longer in any tree, so they give E_INVALIDARG.
    ProjectItem* item = m_window->findItem(moniker.itemNumber);
    if (!item) return E_INVALIDARG;
    *out = item->asItem();
    item->AddRef();
    return S_OK;
  }
  HRESULT DK_STDCALL OpenVI(const char16_t* path, IUnknown** out) override {
    if (!out || !path) return E_POINTER;
    *out = m_window->openProgram(path);
    return *out ? S_OK : E_FAIL;
  }

 private:
  ~ProjectServices() override = default;
  ProjectWindow* m_window;
};

// The site: the host's service provider for one provider.
class Site final : public Counted, public IdkServiceProvider {
 public:
  // Each service object is made once here, so every QueryService for a service returns the same
  // object.
  explicit Site(ProjectWindow* window)
      : m_window(window), m_ui(new UIServices(window)), m_project(new ProjectServices(window)) {}
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (!out) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IdkServiceProvider) {
      return Answer<IdkServiceProvider>(this, out);
    }
    return E_NOINTERFACE;
  }
  HRESULT DK_STDCALL QueryService(const GUID* service, const IID* iid, void** out) override {
    if (!out || !service || !iid) return E_POINTER;
    *out = nullptr;
    if (m_window->servicesFail()) return E_FAIL;
    // The service id chooses the object and iid goes to that object's QueryInterface, so asking
    // the UI service for IdkProjectServices gives E_NOINTERFACE.
    if (*service == IID_IdkUIServices) return m_ui->QueryInterface(*iid, out);
    if (*service == IID_IdkProjectServices) return m_project->QueryInterface(*iid, out);
    return E_NOINTERFACE;
  }

 private:
  ~Site() override = default;
  ProjectWindow* m_window;
  CkvComPtr<UIServices> m_ui;
  CkvComPtr<ProjectServices> m_project;
};

BSTR NewText(const std::u16string& text) {
  // Takes the length explicitly, so zero characters inside the text survive; the receiver frees
  // the BSTR.
  return dk::com::SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
}

}  // namespace

int32_t LiveObjects() { return gLive.load(); }

Counted::Counted() { ++gLive; }
Counted::~Counted() { --gLive; }

std::uint32_t Counted::release() {
  std::uint32_t count = --m_refs;
  // The returned count is the one after the decrement; at 0 the object is gone and must not be
  // touched.
  if (count == 0) delete this;
  return count;
}

// Answers only IUnknown; add gives one to each variable item as its property bag.
HRESULT PlainObject::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown) return Answer<IUnknown>(this, out);
  return E_NOINTERFACE;
}

// Items.

ProjectItem::ProjectItem(Project* project, ItemKind kind, std::u16string name, int32_t number)
    : m_project(project), m_kind(kind), m_name(std::move(name)), m_number(number) {}

ProjectItem::~ProjectItem() = default;

HRESULT ProjectItem::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IdkProjectItem) return Answer<IdkProjectItem>(this, out);
  if (iid == IID_IdkProjectItemState) return Answer<IdkProjectItemState>(this, out);
  if (iid == IID_IdkPropertyBagSource) return Answer<IdkPropertyBagSource>(this, out);
  // Only variable items answer IdkVariableObject; the other kinds give E_NOINTERFACE for it.
  if (iid == IID_IdkVariableObject && m_kind == ItemKind::kVariable) {
    return Answer<IdkVariableObject>(this, out);
  }
  return E_NOINTERFACE;
}

bool ProjectItem::failing(const char* name) const {
  std::lock_guard<std::mutex> guard(m_lock);
  // A call is forced to fail when its exact name is in the list that tests set.
  return std::find(m_failing.begin(), m_failing.end(), name) != m_failing.end();
}

HRESULT ProjectItem::GetInfo(ProjectItemInfo* out) {
  if (!out) return E_POINTER;
  if (failing("GetInfo")) return E_FAIL;
  // Frees whatever the record already holds, so out must be an empty or earlier-filled record,
  // never uninitialized memory; the free also resets size and nulls the rest.
  FreeProjectItemInfo(*out);
  std::lock_guard<std::mutex> guard(m_lock);
  out->name = NewText(m_name);
  out->number = static_cast<std::uint32_t>(m_number);
  switch (m_kind) {
    case ItemKind::kVariable: out->itemClass = kVariableItemClass; break;
    case ItemKind::kLibrary: out->itemClass = kLibraryItemClass; break;
    case ItemKind::kOther: out->itemClass = kOtherItemClass; break;
    // Root and project items keep the null class, so their block holds a null GUID.
    default: break;
  }
  // A block of further classes, as the host gives one: the receiver frees it.
  out->block = dk::com::CoTaskAlloc(sizeof(GUID));
  // If the allocation fails, block stays null and blockCount 0, and the call still returns S_OK.
  if (out->block) {
    std::memcpy(out->block, &out->itemClass, sizeof(GUID));
    out->blockCount = 1;
  }
  return S_OK;
}

HRESULT ProjectItem::GetName(BSTR* out) {
  if (!out) return E_POINTER;
  if (failing("GetName")) return E_FAIL;
  std::lock_guard<std::mutex> guard(m_lock);
  // Records the thread of every name read, so tests can check whether names were read on the
  // dispatcher thread or the caller's.
  m_nameThreads.push_back(std::this_thread::get_id());
  *out = NewText(m_name);
  return S_OK;
}

std::vector<std::thread::id> ProjectItem::nameThreads() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nameThreads;
}

HRESULT ProjectItem::GetParent(IdkProjectItem** out) {
  if (!out) return E_POINTER;
  if (failing("GetParent")) return E_FAIL;
  std::lock_guard<std::mutex> guard(m_lock);
  *out = m_parent;
  // The root has no parent, and neither does a detached item; both set *out to null and fail.
  if (!m_parent) return E_FAIL;
  m_parent->AddRef();
  return S_OK;
}

HRESULT ProjectItem::GetChildren(IdkEnumProjectItems** out) {
  if (!out) return E_POINTER;
  if (failing("GetChildren")) return E_FAIL;
  std::lock_guard<std::mutex> guard(m_lock);
  // The snapshot of the children is taken while the item's lock is held.
  return Answer<IdkEnumProjectItems>(new ChildEnumerator(m_children),
                                     reinterpret_cast<void**>(out));
}

HRESULT ProjectItem::GetProject(IdkProject** out) {
  if (!out) return E_POINTER;
  // Unlike the other getters, this has no forced-failure hook; m_project is a plain pointer that
  // gains a reference here.
  if (!m_project) return E_FAIL;
  *out = m_project;
  m_project->AddRef();
  return S_OK;
}

HRESULT ProjectItem::IsDetached(std::int32_t* out) {
  if (!out) return E_POINTER;
  *out = m_detached ? 1 : 0;
  return S_OK;
}

HRESULT ProjectItem::GetVariable(DkVariableHandle* out) {
  if (!out) return E_POINTER;
  *out = m_variable;
  return S_OK;
}

// S_OK with null for items without a bag; only add's variable items get one.
HRESULT ProjectItem::GetPropertyBag(IUnknown** out) {
  if (!out) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_lock);
  *out = m_bag.get();
  if (*out) (*out)->AddRef();
  return S_OK;
}

ProjectItem* ProjectItem::add(ItemKind kind, const std::u16string& name,
                              DkVariableHandle variable) {
  // The child keeps this item's project and takes the next process-wide number; the parent's
  // vector holds the reference, and the child points back without one.
  CkvComPtr<ProjectItem> child(new ProjectItem(m_project, kind, name, gNextNumber++));
  child->m_variable = variable;
  child->m_parent = this;
  if (kind == ItemKind::kVariable) child->m_bag = CkvComPtr<IUnknown>(new PlainObject);
  // Only the push is locked, because the child is not shared before it joins the vector.
  std::lock_guard<std::mutex> guard(m_lock);
  m_children.push_back(child);
  return child.get();
}

// The caller must hold its own reference. self is the last one once the parent's entry is erased,
// so without an outside reference the item is deleted when detach returns. The flag is set even
// for an item with no parent.
void ProjectItem::detach() {
  m_detached = true;
  ProjectItem* parent = m_parent;
  if (!parent) return;
  CkvComPtr<ProjectItem> self(this);
  std::lock_guard<std::mutex> guard(parent->m_lock);
  auto& siblings = parent->m_children;
  siblings.erase(std::remove_if(siblings.begin(), siblings.end(),
                                [this](const CkvComPtr<ProjectItem>& c) { return c.get() == this; }),
                 siblings.end());
  // Cleared under the parent's lock, after the erase, so GetParent then fails.
  m_parent = nullptr;
}

void ProjectItem::rename(const std::u16string& name) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_name = name;
}

void ProjectItem::moveTo(ProjectItem* parent) {
  // self keeps the item alive between detach, which drops the old parent's reference, and the push
  // to the new parent. parent must not be null; the number and m_project stay as they were.
  CkvComPtr<ProjectItem> self(this);
  detach();
  // Undoes the flag that detach set.
  m_detached = false;
  std::lock_guard<std::mutex> guard(parent->m_lock);
  m_parent = parent;
  parent->m_children.push_back(self);
}

// Projects.

Project::Project(const std::u16string& name)
    : m_root(new ProjectItem(this, ItemKind::kRoot, u"", gNextNumber++)) {
  // The project item starts as the root's only child, so a folder path begins with "/" and the
  // project's name, and GetParent of the root fails.
  m_item = m_root->add(ItemKind::kProject, name);
  // Started last, after the tree exists, because run takes m_lock and may run jobs at once.
  m_thread = std::thread([this] { run(); });
}

Project::~Project() {
  // The dispatcher is stopped and joined first, so no job touches the tree while the root's
  // reference is dropped.
  shutdown();
  // The items name the project without a reference; they go with it.
  m_root = CkvComPtr<ProjectItem>();
}

HRESULT Project::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IdkProject) return Answer<IdkProject>(this, out);
  if (iid == IID_IdkProjectDispatch) return Answer<IdkProjectDispatch>(this, out);
  // The project is also an item of its tree: the one whose name is the project's.
  if (iid == IID_IdkProjectItem && m_item) return Answer<IdkProjectItem>(m_item, out);
  return E_NOINTERFACE;
}

// With m_mustDispatch set, a call from the caller's thread gets 1, and a call made inside a job,
// such as from Completed, gets 0.
HRESULT Project::GetDispatchState(IdkDispatchState** out) {
  if (!out) return E_POINTER;
  // The dispatcher's own calls run where the host wants them: they need no dispatch.
  return Answer<IdkDispatchState>(new DispatchState(m_mustDispatch && !onDispatcherThread()),
                                  reinterpret_cast<void**>(out));
}

ProjectItem* Project::find(int32_t number) const {
  // Searches depth first with an explicit stack, starting at the root, which can itself match;
  // detached items are not in the tree and are never found.
  std::vector<ProjectItem*> stack{m_root.get()};
  while (!stack.empty()) {
    ProjectItem* item = stack.back();
    stack.pop_back();
    if (item->number() == number) return item;
    for (const auto& child : item->children()) stack.push_back(child.get());
  }
  return nullptr;
}

HRESULT Project::GetItemObject(const ProjectItemInfo* record, IUnknown** out) {
  if (!record || !out) return E_POINTER;
  // Only the record's number is used; the answer is the item's IdkProjectItem base returned as
  // IUnknown.
  ProjectItem* item = find(static_cast<int32_t>(record->number));
  if (!item) return E_INVALIDARG;
  return item->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(out));
}

HRESULT Project::AddItemObserver(IUnknown* observer, std::uint32_t, std::uint32_t,
                                 std::uint32_t* cookie) {
  if (!observer || !cookie) return E_POINTER;
  std::lock_guard<std::mutex> guard(m_lock);
  *cookie = m_nextCookie++;
  m_observers[*cookie] = observer;
  return S_OK;
}

HRESULT Project::RemoveItemObserver(std::uint32_t cookie) {
  // Declared before the guard, so it is destroyed after the lock is released, and the observer's
  // Release runs outside m_lock even if it calls back into the project.
  CkvComPtr<IUnknown> removed;
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_observers.find(cookie);
  if (found == m_observers.end()) return E_INVALIDARG;
  removed = found->second;
  m_observers.erase(found);
  return S_OK;
}

std::vector<std::uint32_t> Project::observerCookies() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<std::uint32_t> cookies;
  for (const auto& entry : m_observers) cookies.push_back(entry.first);
  return cookies;
}

void Project::notifyItemsChanged(std::vector<IdkProjectItem*> items,
                                 std::vector<IdkProjectItem*> deleted,
                                 std::vector<IdkProjectItemChange*> changes) {
  // Copied under the lock and called outside it, so an observer may add or remove observers during
  // ItemsChanged, and the copy keeps a removed observer alive until its call returns.
  std::vector<CkvComPtr<IUnknown>> observers;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& entry : m_observers) observers.push_back(entry.second);
  }
  for (const auto& observer : observers) {
    CkvComPtr<IdkProjectItemObserver> target;
    // Observers that do not answer IdkProjectItemObserver with S_OK are skipped.
    if (observer->QueryInterface(IID_IdkProjectItemObserver, target.ReceiveVoid()) != S_OK) {
      continue;
    }
    // The arrays are passed as they came; this adds no references to the items or the change
    // records.
    target->ItemsChanged(static_cast<std::uint32_t>(items.size()), items.data(),
                         static_cast<std::uint32_t>(deleted.size()), deleted.data(),
                         static_cast<std::uint32_t>(changes.size()), changes.data());
  }
}

HRESULT Project::Dispatch(IdkProjectCallback* callback, IdkProjectItem* item, std::int32_t) {
  if (!callback) return E_POINTER;
  // Read once, so a test that changes the script mid-call cannot mix two behaviors.
  CompletionScript script = m_script;
  if (script == CompletionScript::kRefuses) return E_FAIL;
  // These references travel in the jobs, which keeps the callback and the item alive until each
  // job ends; run releases them on the dispatcher thread.
  CkvComPtr<IdkProjectCallback> held(callback);
  CkvComPtr<IdkProjectItem> target(item);
  int32_t delay = m_delayMs;
  // The delay sleeps on the dispatcher thread and holds back every later job. m_completions rises
  // before Completed is called.
  auto complete = [this, held, target, delay](IdkProjectItem* with) {
    if (delay > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    ++m_completions;
    held->Completed(with);
  };
  switch (script) {
    // Returns failure but still completes later once, which the Dispatch contract promises only
    // for accepted calls.
    case CompletionScript::kRefusesThenLate:
      post([complete, target] { complete(target.get()); });
      return E_FAIL;
    case CompletionScript::kCompletes:
      post([complete, target] { complete(target.get()); });
      break;
    case CompletionScript::kCompletesTwice:
      post([complete, target] {
        complete(target.get());
        complete(target.get());
      });
      break;
    case CompletionScript::kNever:
      // The job holds only the callback, so its reference is dropped on the dispatcher thread
      // without any Completed.
      post([held] {});
      break;
    case CompletionScript::kDetaches:
      post([complete, target] {
        static_cast<ProjectItem*>(target.get())->setDetached(true);
        complete(target.get());
      });
      break;
    case CompletionScript::kDetachedItem:
      post([complete] { complete(nullptr); });
      break;
    case CompletionScript::kRefuses:
      break;
  }
  // Counts accepted dispatches, including kNever, but not refusals.
  ++m_dispatches;
  return S_OK;
}

void Project::post(std::function<void()> job) {
  std::lock_guard<std::mutex> guard(m_lock);
  // After shutdown the job is dropped here, so the references it captured go on the posting thread
  // and its Completed never comes.
  if (m_stop) return;
  m_jobs.push_back(std::move(job));
  m_wake.notify_all();
}

void Project::run() {
  std::unique_lock<std::mutex> guard(m_lock);
  for (;;) {
    m_wake.wait(guard, [this] { return m_stop || !m_jobs.empty(); });
    // Returns only when the queue is empty; jobs queued before shutdown still run, since post
    // refuses new ones only after m_stop is set.
    if (m_jobs.empty()) return;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    ++m_running;
    guard.unlock();
    // Runs without the lock, so a job may post or call project methods that take m_lock.
    job();
    // The job's references go here, on the dispatcher thread.
    job = nullptr;
    guard.lock();
    --m_running;
    // Wakes drain, which waits for an empty queue with no job running.
    m_wake.notify_all();
  }
}

// Returns at once after shutdown. It must not be called from a job: m_running is then at least 1,
// and it would wait for itself.
void Project::drain() {
  std::unique_lock<std::mutex> guard(m_lock);
  m_wake.wait(guard, [this] { return m_stop || (m_jobs.empty() && m_running == 0); });
}

void Project::shutdown() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_stop = true;
    m_wake.notify_all();
  }
  // A job that drops the last project reference runs the destructor on the dispatcher thread,
  // which cannot join itself. A second shutdown, from the window's destructor and then the
  // project's, finds the thread no longer joinable.
  if (m_thread.joinable() && !onDispatcherThread()) m_thread.join();
}

// Change records and host objects.

ItemChange::ItemChange(std::uint32_t kind, IdkProjectItem* item, std::u16string property)
    : m_kind(kind), m_item(item), m_property(std::move(property)) {}

HRESULT ItemChange::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IdkProjectItemChange) {
    return Answer<IdkProjectItemChange>(this, out);
  }
  return E_NOINTERFACE;
}

HRESULT ItemChange::GetKind(std::uint32_t* out) {
  if (!out) return E_POINTER;
  *out = m_kind;
  return S_OK;
}

HRESULT ItemChange::GetItem(IdkProjectItem** out) {
  if (!out) return E_POINTER;
  *out = m_item.get();
  // S_OK with null when the change has no item.
  if (*out) (*out)->AddRef();
  return S_OK;
}

HRESULT ItemChange::GetProperty(BSTR* name, BSTR* second) {
  if (!name || !second) return E_POINTER;
  *name = NewText(m_property);
  *second = NewText(u"");
  return S_OK;
}

HRESULT ItemHostObject::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IdkItemHostObject) {
    return Answer<IdkItemHostObject>(this, out);
  }
  return E_NOINTERFACE;
}

HRESULT ItemHostObject::GetProjectItem(IdkProjectItem** out) {
  if (!out) return E_POINTER;
  *out = m_item.get();
  // S_OK with null when no item is set.
  if (*out) (*out)->AddRef();
  return S_OK;
}

// Host programs.

HostProgramObject::HostProgramObject(ProjectWindow* window, std::u16string path,
                                     ProgramScript script)
    : m_window(window), m_script(std::move(script)) {
  // The full path is kept, not the file name, so each run record carries the path as it was
  // opened.
  m_inputs.path = std::move(path);
}

HRESULT HostProgramObject::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IdkVI) return Answer<IdkVI>(this, out);
  return E_NOINTERFACE;
}

HRESULT HostProgramObject::GetBoolean(std::int32_t terminal, std::int32_t* out) {
  if (!out) return E_POINTER;
  *out = m_script.booleans.count(terminal) ? m_script.booleans[terminal] : 0;
  return S_OK;
}

HRESULT HostProgramObject::GetInteger(std::int32_t terminal, std::int32_t* out) {
  if (!out) return E_POINTER;
  *out = m_script.integers.count(terminal) ? m_script.integers[terminal] : 0;
  return S_OK;
}

HRESULT HostProgramObject::GetBytes(std::int32_t terminal, void** data, std::int32_t* size) {
  if (!data || !size) return E_POINTER;
  // operator[] adds an empty entry for an unscripted terminal, which yields size 0. The block
  // always has one byte more than the data, so its size is never zero; the caller frees it with
  // the task allocator.
  const std::string& bytes = m_script.bytes[terminal];
  *data = dk::com::CoTaskAlloc(bytes.size() + 1);
  if (!*data) return dk::com::E_OUTOFMEMORY;
  std::memcpy(*data, bytes.data(), bytes.size());
  *size = static_cast<std::int32_t>(bytes.size());
  return S_OK;
}

HRESULT HostProgramObject::GetString(std::int32_t terminal, BSTR* out) {
  if (!out) return E_POINTER;
  *out = NewText(m_script.strings[terminal]);
  return S_OK;
}

HRESULT HostProgramObject::GetStringArray(std::int32_t terminal, BSTR** array,
                                          std::uint32_t* count) {
  if (!array || !count) return E_POINTER;
  const auto& texts = m_script.arrays[terminal];
  *array = static_cast<BSTR*>(dk::com::CoTaskAlloc((texts.size() + 1) * sizeof(BSTR)));
  if (!*array) return dk::com::E_OUTOFMEMORY;
  for (std::size_t i = 0; i < texts.size(); ++i) (*array)[i] = NewText(texts[i]);
  *count = static_cast<std::uint32_t>(texts.size());
  return S_OK;
}

HRESULT HostProgramObject::SetString(std::int32_t terminal, const char* text, std::int32_t) {
  if (!text) return E_POINTER;
  // A later SetString on the same terminal replaces the earlier text.
  m_inputs.stringInputs[terminal] = text;
  return S_OK;
}

HRESULT HostProgramObject::SetBytes(std::int32_t terminal, std::int32_t size, const void* data) {
  // A negative size, or null data with a positive size, is rejected; null data with size 0 stores
  // an empty value.
  if (size < 0 || (!data && size > 0)) return E_INVALIDARG;
  m_inputs.byteInputs[terminal] =
      std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
  return S_OK;
}

HRESULT HostProgramObject::Run(std::int32_t, void* owner) {
  m_inputs.owner = owner;
  // Stores a copy of all inputs set so far, plus the owner; the mode is ignored, and every call
  // adds one record.
  m_window->recordRun(m_inputs);
  return S_OK;
}

// The Qt thread host.

HRESULT LoomhostStandin::QueryInterface(const IID& iid, void** out) {
  if (!out) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ILoomhost) return Answer<ILoomhost>(this, out);
  return E_NOINTERFACE;
}

HRESULT LoomhostStandin::CreateWidget(WidgetFactory factory, QWidget** out) {
  // A null out gives E_FAIL rather than E_POINTER.
  if (!out) return E_FAIL;
  *out = factory ? factory() : nullptr;
  ++m_widgets;
  return S_OK;
}

HRESULT LoomhostStandin::FindDropTarget(WId, IQtDropTarget** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // No drop target is ever found.
  return E_FAIL;
}

HRESULT LoomhostStandin::IsQtThread(int* out) {
  if (!out) return E_POINTER;
  *out = std::this_thread::get_id() == m_qtThread ? 1 : 0;
  return S_OK;
}

HRESULT LoomhostStandin::GetSwitchState(int* out) {
  if (!out) return E_POINTER;
  *out = m_state;
  return S_OK;
}

// The window.

ProjectWindow::ProjectWindow()
    : m_site(CkvComPtr<IUnknown>(new Site(this))), m_loomhost(new LoomhostStandin) {}

ProjectWindow::~ProjectWindow() {
  // Each project's dispatcher is stopped and joined before the window's members go, so no job
  // calls back into a window being torn down.
  for (auto& project : m_projects) project->shutdown();
}

// The same Site on every call, with a reference for the caller.
CkvComPtr<IUnknown> ProjectWindow::site() { return m_site; }

Project* ProjectWindow::addProject(const std::u16string& name) {
  // The window holds the reference; the pointer returned stays valid while the window lives.
  CkvComPtr<Project> project(new Project(name));
  m_projects.push_back(project);
  return project.get();
}

ProjectItem* ProjectWindow::findItem(int32_t number) const {
  for (const auto& project : m_projects) {
    // The first project, in the order added, whose tree holds the number.
    if (ProjectItem* item = project->find(number)) return item;
  }
  return nullptr;
}

void ProjectWindow::setProgram(const std::u16string& fileName, ProgramScript script) {
  std::lock_guard<std::mutex> guard(m_lock);
  // Keyed by file name only; a later call replaces the script, and programs already open keep
  // their copy.
  m_programs[fileName] = std::move(script);
}

void ProjectWindow::setStandardPrograms() {
  ProgramScript yes;
  // These programs answer 1 on boolean terminal 3; the others below are scripted on the terminals
  // shown.
  yes.booleans[3] = 1;
  for (const char16_t* name : {u"GDE Help.vi", u"GDE Import.vi", u"GDE Export.vi",
                               u"GDE Create Bound Variables.vi", u"GDE Create N Variables.vi",
                               u"GDE Can Modify Library.vi", u"GDE Describe TD.vi"}) {
    setProgram(name, yes);
  }
  ProgramScript custom;
  custom.bytes[2] = std::string("\x00\x04\x00\x0a", 4);
  setProgram(u"GDE Custom TD.vi", custom);
  ProgramScript compare;
  compare.integers[3] = 1;
  setProgram(u"GDE Compare TDs.vi", compare);
  ProgramScript list;
  list.arrays[3] = {u"Double", u"Int32"};
  list.arrays[1] = {u"4", u"4"};
  list.bytes[2] = std::string("\x00\x04\x00\x0a\x00\x04\x00\x03", 8);
  setProgram(u"GDE Get TDs.vi", list);
  ProgramScript button;
  button.strings[3] = u"Button \u00e9\u4e2d";
  setProgram(u"GDE Button.vi", button);
}

IUnknown* ProjectWindow::openProgram(const std::u16string& path) {
  // find_last_of gives npos when there is no separator, and npos + 1 wraps to 0, so the whole path
  // is used; "C:\\lib\\GDE Help.vi" becomes "GDE Help.vi".
  std::u16string fileName = path.substr(path.find_last_of(u"\\/") + 1);
  ProgramScript script;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Counted before the lookup, so opens of unscripted names are counted too.
    ++m_opens[fileName];
    auto found = m_programs.find(fileName);
    if (found == m_programs.end()) return nullptr;
    script = found->second;
  }
  IUnknown* program = static_cast<IdkVI*>(new HostProgramObject(this, path, std::move(script)));
  // The one AddRef here is the reference that OpenVI passes to its caller.
  program->AddRef();
  return program;
}

void ProjectWindow::recordRun(const ProgramRun& run) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_runs.push_back(run);
}

std::vector<ProgramRun> ProjectWindow::runs() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_runs;
}

int32_t ProjectWindow::opens(const std::u16string& fileName) const {
  std::lock_guard<std::mutex> guard(m_lock);
  auto found = m_opens.find(fileName);
  // 0 for names never opened.
  return found == m_opens.end() ? 0 : found->second;
}

}  // namespace dk::project::standin
