// The stand-in project window of the host, as both targets build it: one service provider (the
// site a provider keeps) with the user-interface services, whose Qt thread host has a scripted
// switch state, and the project services, which resolve monikers and open scripted host
// programs; projects with item observers, a dispatch state and a dispatcher that completes on
// a thread of its own as scripted; item trees under a nameless root; change records and the
// item's host object. Every object counts itself, so tests can check that references balance.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "projectwindow/dkproject.h"

namespace dk::project::standin {

using dk::com::CkvComPtr;

// Stand-in objects alive in the process.
int32_t LiveObjects();

// Reference counting shared by the stand-in objects.
class Counted {
 public:
  Counted();
  virtual ~Counted();
  std::uint32_t addRef() { return ++m_refs; }
  std::uint32_t release();

 private:
  std::atomic<std::uint32_t> m_refs{0};
};

#define DK_STANDIN_COUNTED                                            \
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }    \
  std::uint32_t DK_STDCALL Release() override { return release(); }

class Project;

enum class ItemKind { kRoot, kProject, kLibrary, kFolder, kVariable, kOther };

// The item classes the stand-in gives its items.
inline constexpr GUID kVariableItemClass = MakeGuid("{9BA597C5-4996-4622-B9BB-444431834D0D}");
inline constexpr GUID kLibraryItemClass = MakeGuid("{ABC740D6-F254-4BBC-5675-8858F35B820E}");
inline constexpr GUID kOtherItemClass = MakeGuid("{8DF12EF0-9B63-4346-99D9-34B3172FFFBA}");

// One item of a project tree, with the four item interfaces.
class ProjectItem final : public Counted,
                          public IdkProjectItem,
                          public IdkProjectItemState,
                          public IdkVariableObject,
                          public IdkPropertyBagSource {
 public:
  ProjectItem(Project* project, ItemKind kind, std::u16string name, int32_t number);
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;

  HRESULT DK_STDCALL GetInfo(ProjectItemInfo* out) override;
  HRESULT DK_STDCALL GetName(BSTR* out) override;
  HRESULT DK_STDCALL GetParent(IdkProjectItem** out) override;
  HRESULT DK_STDCALL GetChildren(IdkEnumProjectItems** out) override;
  HRESULT DK_STDCALL GetProject(IdkProject** out) override;
  HRESULT DK_STDCALL IsDetached(std::int32_t* out) override;
  HRESULT DK_STDCALL GetVariable(DkVariableHandle* out) override;
  HRESULT DK_STDCALL GetPropertyBag(IUnknown** out) override;

  // Builds the tree: a counted child under this item.
  ProjectItem* add(ItemKind kind, const std::u16string& name, DkVariableHandle variable = 0);
  // Takes the item out of its parent's children and marks it detached.
  void detach();
  void rename(const std::u16string& name);
  // Moves the item below another parent.
  void moveTo(ProjectItem* parent);

  ItemKind kind() const { return m_kind; }
  int32_t number() const { return m_number; }
  ProjectItem* parent() const { return m_parent; }
  const std::vector<CkvComPtr<ProjectItem>>& children() const { return m_children; }
  void setDetached(bool detached) { m_detached = detached; }
  IdkProjectItem* asItem() { return this; }
  // Queries that fail from now on (E_FAIL): "GetInfo", "GetName", "GetParent", "GetChildren".
  void failQuery(const std::string& name) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_failing.push_back(name);
  }
  // The property bag of a variable (none: GetPropertyBag answers null).
  void setPropertyBag(IUnknown* bag) { m_bag = bag; }
  IUnknown* propertyBag() const { return m_bag.get(); }
  // The threads on which GetName ran, for tests of dispatched requests.
  std::vector<std::thread::id> nameThreads() const;

 private:
  ~ProjectItem() override;
  bool failing(const char* name) const;

  Project* m_project;
  ItemKind m_kind;
  std::u16string m_name;
  int32_t m_number;
  ProjectItem* m_parent = nullptr;
  std::vector<CkvComPtr<ProjectItem>> m_children;
  DkVariableHandle m_variable = 0;
  std::atomic<bool> m_detached{false};
  std::vector<std::string> m_failing;
  CkvComPtr<IUnknown> m_bag;
  mutable std::mutex m_lock;
  std::vector<std::thread::id> m_nameThreads;
};

// A plain counted object: a property bag, an opaque item object.
class PlainObject final : public Counted, public IUnknown {
 public:
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
};

// How the dispatcher treats an accepted or refused dispatch.
enum class CompletionScript {
  kCompletes,          // accepts; Completed once, on the dispatcher thread
  kRefuses,            // refuses, keeps nothing
  kRefusesThenLate,    // refuses, yet calls Completed afterwards
  kCompletesTwice,     // accepts; Completed twice
  kNever,              // accepts; drops the callback without calling Completed
  kDetaches,           // accepts; the item leaves the project, then Completed
  kDetachedItem,       // accepts; Completed with no item
};

// A project: its tree below a nameless root, its observers, dispatch state and dispatcher.
class Project final : public Counted, public IdkProject, public IdkProjectDispatch {
 public:
  explicit Project(const std::u16string& name);
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;

  HRESULT DK_STDCALL GetDispatchState(IdkDispatchState** out) override;
  HRESULT DK_STDCALL GetItemObject(const ProjectItemInfo* record, IUnknown** out) override;
  HRESULT DK_STDCALL AddItemObserver(IUnknown* observer, std::uint32_t reserved1,
                                     std::uint32_t reserved2, std::uint32_t* cookie) override;
  HRESULT DK_STDCALL RemoveItemObserver(std::uint32_t cookie) override;
  HRESULT DK_STDCALL Dispatch(IdkProjectCallback* callback, IdkProjectItem* item,
                              std::int32_t flags) override;

  ProjectItem* root() const { return m_root.get(); }
  ProjectItem* item() const { return m_item; }
  // The item with the number, or null.
  ProjectItem* find(int32_t number) const;
  int32_t nextNumber() { return m_nextNumber++; }

  // Calls must be dispatched from every thread but the dispatcher's own.
  void setMustDispatch(bool must) { m_mustDispatch = must; }
  void setScript(CompletionScript script) { m_script = script; }
  // Lets the dispatcher wait before it completes (a late completion).
  void setCompletionDelayMs(int32_t ms) { m_delayMs = ms; }
  // Dispatches accepted and completions delivered so far.
  int32_t dispatches() const { return m_dispatches; }
  int32_t completions() const { return m_completions; }
  // Waits until the dispatcher has run every job given to it.
  void drain();
  bool onDispatcherThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

  // Observers: the cookies given, and the change notice to each observer.
  std::vector<std::uint32_t> observerCookies() const;
  void notifyItemsChanged(std::vector<IdkProjectItem*> items,
                          std::vector<IdkProjectItem*> deleted,
                          std::vector<IdkProjectItemChange*> changes);
  // Ends the dispatcher; the project then completes nothing more.
  void shutdown();

 private:
  ~Project() override;
  void post(std::function<void()> job);
  void run();

  CkvComPtr<ProjectItem> m_root;
  ProjectItem* m_item = nullptr;
  int32_t m_nextNumber = 1;
  std::atomic<bool> m_mustDispatch{false};
  std::atomic<CompletionScript> m_script{CompletionScript::kCompletes};
  std::atomic<int32_t> m_delayMs{0};
  std::atomic<int32_t> m_dispatches{0};
  std::atomic<int32_t> m_completions{0};

  mutable std::mutex m_lock;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  int32_t m_running = 0;
  bool m_stop = false;
  std::thread m_thread;
  std::map<std::uint32_t, CkvComPtr<IUnknown>> m_observers;
  std::uint32_t m_nextCookie = 1;
};

// A change record of kind 2, 8, 16 or 32 about an item, with a property name for kind 32.
class ItemChange final : public Counted, public IdkProjectItemChange {
 public:
  ItemChange(std::uint32_t kind, IdkProjectItem* item, std::u16string property = {});
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  HRESULT DK_STDCALL GetKind(std::uint32_t* out) override;
  HRESULT DK_STDCALL GetItem(IdkProjectItem** out) override;
  HRESULT DK_STDCALL Reserved5() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved6() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved7() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved8() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL GetProperty(BSTR* name, BSTR* second) override;

 private:
  ~ItemChange() override = default;
  std::uint32_t m_kind;
  CkvComPtr<IdkProjectItem> m_item;
  std::u16string m_property;
};

// The host object behind an item UI: slot 6 gives its project item (or null).
class ItemHostObject final : public Counted, public IdkItemHostObject {
 public:
  explicit ItemHostObject(IdkProjectItem* item) : m_item(item) {}
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  HRESULT DK_STDCALL Reserved3() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved4() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved5() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL GetProjectItem(IdkProjectItem** out) override;

 private:
  ~ItemHostObject() override = default;
  CkvComPtr<IdkProjectItem> m_item;
};

// What a host program gives back, by terminal, and what its runs received.
struct ProgramScript {
  std::map<int32_t, int32_t> booleans;
  std::map<int32_t, int32_t> integers;
  std::map<int32_t, std::string> bytes;
  std::map<int32_t, std::u16string> strings;
  std::map<int32_t, std::vector<std::u16string>> arrays;
};

struct ProgramRun {
  std::u16string path;
  std::map<int32_t, std::string> stringInputs;  // as given: ANSI bytes
  std::map<int32_t, std::string> byteInputs;
  void* owner = nullptr;
};

class ProjectWindow;

// An opened host program (IdkVI) playing its script.
class HostProgramObject final : public Counted, public IdkVI {
 public:
  HostProgramObject(ProjectWindow* window, std::u16string path, ProgramScript script);
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  HRESULT DK_STDCALL Reserved3() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved4() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved5() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL GetBoolean(std::int32_t terminal, std::int32_t* out) override;
  HRESULT DK_STDCALL GetInteger(std::int32_t terminal, std::int32_t* out) override;
  HRESULT DK_STDCALL GetBytes(std::int32_t terminal, void** data, std::int32_t* size) override;
  HRESULT DK_STDCALL GetString(std::int32_t terminal, BSTR* out) override;
  HRESULT DK_STDCALL GetStringArray(std::int32_t terminal, BSTR** array,
                                    std::uint32_t* count) override;
  HRESULT DK_STDCALL Reserved11() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved12() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved13() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved14() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL SetString(std::int32_t terminal, const char* text,
                               std::int32_t flags) override;
  HRESULT DK_STDCALL Reserved16() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved17() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL SetBytes(std::int32_t terminal, std::int32_t size, const void* data) override;
  HRESULT DK_STDCALL Reserved19() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved20() override { return dk::com::E_NOTIMPL; }
  HRESULT DK_STDCALL Run(std::int32_t mode, void* owner) override;

 private:
  ~HostProgramObject() override = default;
  ProjectWindow* m_window;
  ProgramScript m_script;
  ProgramRun m_inputs;
};

// The Qt thread host as the user-interface services hand it out: a scripted switch state.
class LoomhostStandin final : public Counted, public ILoomhost {
 public:
  DK_STANDIN_COUNTED
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override;
  HRESULT DK_STDCALL CreateWidget(WidgetFactory factory, QWidget** out) override;
  HRESULT DK_STDCALL FindDropTarget(WId window, IQtDropTarget** out) override;
  HRESULT DK_STDCALL IsQtThread(int* out) override;
  HRESULT DK_STDCALL GetSwitchState(int* out) override;

  void setSwitchState(SwitchState state) { m_state = state; }
  void setQtThread(std::thread::id id) { m_qtThread = id; }
  int32_t widgetsCreated() const { return m_widgets; }

 private:
  ~LoomhostStandin() override = default;
  std::atomic<SwitchState> m_state{NoSwitch};
  std::thread::id m_qtThread;
  std::atomic<int32_t> m_widgets{0};
};

// The window: the site with its service provider and two services, and the projects.
class ProjectWindow {
 public:
  ProjectWindow();
  ~ProjectWindow();
  ProjectWindow(const ProjectWindow&) = delete;
  ProjectWindow& operator=(const ProjectWindow&) = delete;

  // The site a provider keeps (answers IdkServiceProvider), counted.
  CkvComPtr<IUnknown> site();
  LoomhostStandin* loomhost() const { return m_loomhost.get(); }

  // A new project with its project item below a nameless root.
  Project* addProject(const std::u16string& name);
  const std::vector<CkvComPtr<Project>>& projects() const { return m_projects; }

  // Scripts by program file name (the path's last part); a program without a script does not
  // open.
  void setProgram(const std::u16string& fileName, ProgramScript script);
  // The ten programs of the editor and a Button program ("GDE Button.vi"), with plain answers:
  // the type list names "Double" and "Int32".
  void setStandardPrograms();
  std::vector<ProgramRun> runs() const;
  int32_t opens(const std::u16string& fileName) const;
  void recordRun(const ProgramRun& run);

  // Failures: the service provider answers no service, GetLoomhost fails.
  void setServicesFail(bool fail) { m_servicesFail = fail; }
  void setLoomhostFails(bool fail) { m_loomhostFails = fail; }
  bool servicesFail() const { return m_servicesFail; }
  bool loomhostFails() const { return m_loomhostFails; }
  IUnknown* lastLoomhostRequester() const { return m_lastRequester; }
  void setLastLoomhostRequester(IUnknown* requester) { m_lastRequester = requester; }

  // The program the project services open for a path, or null.
  IUnknown* openProgram(const std::u16string& path);
  // The item a moniker's item number names, or null.
  ProjectItem* findItem(int32_t number) const;

 private:
  CkvComPtr<IUnknown> m_site;
  CkvComPtr<LoomhostStandin> m_loomhost;
  std::vector<CkvComPtr<Project>> m_projects;
  mutable std::mutex m_lock;
  std::map<std::u16string, ProgramScript> m_programs;
  std::map<std::u16string, int32_t> m_opens;
  std::vector<ProgramRun> m_runs;
  std::atomic<bool> m_servicesFail{false};
  std::atomic<bool> m_loomhostFails{false};
  std::atomic<IUnknown*> m_lastRequester{nullptr};
};

}  // namespace dk::project::standin
