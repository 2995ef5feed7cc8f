// What Gridedit's tests stand in for: the editor behind the seam (recording, scriptable), a
// project that keeps its observers, project items and the bound objects of item UIs, and a
// host site whose project services resolve monikers by item number.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "explorer/explorer.h"
#include "gridedit/editorseam.h"
#include "gridedit/gridedit.h"
#include "projectwindow/dkproject.h"

namespace gridedit_test {

using namespace dk::gridedit;
using namespace dk::project;
using dk::com::CkvComPtr;
using dk::com::HRESULT;
using dk::com::IID;
using dk::com::IUnknown;
using explorer::MakeMoniker;
using explorer::RecordingHost;
using explorer::RecordingMenu;
using pz::CKVIM;
using pz::CpzCommandId;
using pz::CpzCommandStatus;
using pz::GUID;
using pz::IpzProvider3;
using pz::E_NOINTERFACE;
using pz::E_POINTER;
using pz::S_OK;

// A heap object counted from 1 that answers the given interfaces.
class Object : public explorer::Counted {
 protected:
  template <typename Interface, typename Self>
  HRESULT answer(Self* self, const IID& iid, const IID& own, void** out) {
    if (!out) return E_POINTER;
    if (iid == dk::com::IID_IUnknown || iid == own) {
      *out = static_cast<Interface*>(self);
      addRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
};

// A further provider instance of the factory, as IpzProvider3; null when none is made.
inline CkvComPtr<pz::IpzProvider3> NewProvider() {
  void* out = nullptr;
  if (pzGetProvider(1, &out) != S_OK || !out) return {};
  auto* unknown = static_cast<IUnknown*>(out);
  CkvComPtr<pz::IpzProvider3> provider;
  unknown->QueryInterface(pz::IID_IpzProvider3, provider.ReceiveVoid());
  unknown->Release();
  return provider;
}

// A project item: only its identity and count matter to the provider.
class TestItem : public IdkProjectItem, public Object {
 public:
  explicit TestItem(std::int32_t number) : number(number) {}
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    return answer<IdkProjectItem>(this, iid, IID_IdkProjectItem, out);
  }
  HRESULT DK_STDCALL GetInfo(ProjectItemInfo*) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetName(dk::com::BSTR*) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetParent(IdkProjectItem**) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetChildren(IdkEnumProjectItems**) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetProject(IdkProject**) override { return pz::E_NOTIMPL; }
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  std::uint32_t count() {
    AddRef();
    return Release();
  }
  const std::int32_t number;
};

// A change record: only its identity matters to the provider, which passes it on.
class TestChange : public IdkProjectItemChange, public Object {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    return answer<IdkProjectItemChange>(this, iid, IID_IdkProjectItemChange, out);
  }
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL GetKind(std::uint32_t*) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetItem(IdkProjectItem**) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved5() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved6() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved7() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved8() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetProperty(dk::com::BSTR*, dk::com::BSTR*) override { return pz::E_NOTIMPL; }
  std::uint32_t count() {
    AddRef();
    return Release();
  }
};

// The object an item UI is bound to: the host's primary item UI, which answers the item
// host object. The plug-in only stores and queries it as IpzItemUI, so that interface is
// answered with the same object.
class BoundItem : public IdkItemHostObject, public Object {
 public:
  explicit BoundItem(TestItem* item) : item_(item) {}
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (out && iid == pz::IID_IpzItemUI) {
      *out = static_cast<IUnknown*>(this);
      addRef();
      return S_OK;
    }
    return answer<IdkItemHostObject>(this, iid, IID_IdkItemHostObject, out);
  }
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL Reserved3() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved4() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL Reserved5() override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetProjectItem(IdkProjectItem** out) override {
    *out = item_;
    if (item_) item_->AddRef();
    return S_OK;
  }

 private:
  TestItem* item_;  // not counted: the test keeps it
};

// A project: observers by cookie, each held counted until it is removed. It answers its
// project item, by which the editors know the project's rows.
class TestProject : public IdkProject, public Object {
 public:
  explicit TestProject(TestItem* item = nullptr) : item_(item) {}
  ~TestProject() override {
    for (auto& [cookie, observer] : observers) observer->Release();
  }
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (out && iid == IID_IdkProjectItem) {
      if (!item_) {
        *out = nullptr;
        return E_NOINTERFACE;
      }
      return item_->QueryInterface(iid, out);
    }
    return answer<IdkProject>(this, iid, IID_IdkProject, out);
  }
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL GetDispatchState(IdkDispatchState**) override { return pz::E_NOTIMPL; }
  HRESULT DK_STDCALL GetItemObject(const ProjectItemInfo*, IUnknown**) override {
    return pz::E_NOTIMPL;
  }
  HRESULT DK_STDCALL AddItemObserver(IUnknown* observer, std::uint32_t, std::uint32_t,
                                     std::uint32_t* cookie) override {
    IdkProjectItemObserver* held = nullptr;
    if (observer->QueryInterface(IID_IdkProjectItemObserver, reinterpret_cast<void**>(&held)) <
        0) {
      return E_NOINTERFACE;
    }
    *cookie = nextCookie;
    observers[nextCookie++] = held;
    return S_OK;
  }
  HRESULT DK_STDCALL RemoveItemObserver(std::uint32_t cookie) override {
    removed.push_back(cookie);
    auto found = observers.find(cookie);
    if (found == observers.end()) return pz::E_INVALIDARG;
    found->second->Release();
    observers.erase(found);
    return S_OK;
  }
  // Tells every observer of a change, as the host does.
  void notify(std::vector<IdkProjectItem*> items, std::vector<IdkProjectItem*> deleted,
              std::vector<IdkProjectItemChange*> changes) {
    for (auto& [cookie, observer] : observers) {
      observer->ItemsChanged(static_cast<std::uint32_t>(items.size()), items.data(),
                             static_cast<std::uint32_t>(deleted.size()), deleted.data(),
                             static_cast<std::uint32_t>(changes.size()), changes.data());
    }
  }
  std::uint32_t count() {
    AddRef();
    return Release();
  }

  std::uint32_t nextCookie = 100;
  std::map<std::uint32_t, IdkProjectItemObserver*> observers;
  std::vector<std::uint32_t> removed;

 private:
  TestItem* item_;  // not counted: the test keeps it
};

// The explorer's site with the host's service provider: its project services resolve a
// moniker to the item of the same number; numbers without an item fail.
class ServiceSite : public pz::IpzSite,
                    public IdkServiceProvider,
                    public IdkProjectServices,
                    public Object {
 public:
  HRESULT DK_STDCALL QueryInterface(const IID& iid, void** out) override {
    if (out && iid == IID_IdkServiceProvider) {
      *out = static_cast<IdkServiceProvider*>(this);
      addRef();
      return S_OK;
    }
    return answer<pz::IpzSite>(this, iid, pz::IID_IpzSite, out);
  }
  std::uint32_t DK_STDCALL AddRef() override { return addRef(); }
  std::uint32_t DK_STDCALL Release() override { return release(); }
  HRESULT DK_STDCALL QueryService(const IID* service, const IID* iid, void** out) override {
    if (*service != IID_IdkProjectServices || *iid != IID_IdkProjectServices) return E_NOINTERFACE;
    *out = static_cast<IdkProjectServices*>(this);
    addRef();
    return S_OK;
  }
  HRESULT DK_STDCALL ItemFromMoniker(pz::CKVIM moniker, IdkProjectItem** out) override {
    auto found = items.find(moniker.itemNumber);
    if (found == items.end()) return pz::E_FAIL;
    *out = found->second;
    found->second->AddRef();
    return S_OK;
  }
  HRESULT DK_STDCALL OpenVI(const char16_t*, IUnknown**) override { return pz::E_NOTIMPL; }

  std::map<std::int32_t, TestItem*> items;  // not counted: the test keeps them
};

// One request that reached the editor.
struct OpenRequest {
  pz::IpzProvider3* provider;
  IUnknown* requester;
  std::vector<IdkProjectItem*> items;
  ReadyFlag* ready;
  IUnknown* owner;
};

// The editor: records what the provider asks, answers as scripted, and finishes or drops
// requests when the test says so.
class RecordingEditor : public EditorSeam {
 public:
  RecordingEditor() { SetEditor(this); }
  ~RecordingEditor() override {
    finishAll();
    SetEditor(nullptr);
  }

  bool openEditor(pz::IpzProvider3* provider, IUnknown* requester,
                  std::vector<IdkProjectItem*> items, ReadyFlag* ready, IUnknown* owner) override {
    std::lock_guard<std::mutex> hold(lock);
    ++openCalls;
    if (!windows) {
      for (IdkProjectItem* item : items) item->Release();
      return false;
    }
    owner->AddRef();
    pending.push_back({provider, requester, std::move(items), ready, owner});
    return true;
  }
  bool isBusy() override { return busy; }
  bool hasLoggingOrRealTime() override { return featurePacks; }
  void addProvider(ProjectProvider* provider) override {
    std::lock_guard<std::mutex> hold(lock);
    providers.push_back(provider);
  }
  void removeProject(ProjectProvider* provider, IdkProjectItem* projectItem) override {
    std::lock_guard<std::mutex> hold(lock);
    // Once the teardown of the provider object has begun, it is no longer the created object.
    wholeAtRemoval.push_back(dynamic_cast<pz::CKVComObject<Gridedit>*>(provider) != nullptr);
    for (auto it = providers.rbegin(); it != providers.rend(); ++it) {
      if (*it == provider) {
        providers.erase(std::next(it).base());
        break;
      }
    }
    removedProjects.push_back(projectItem);
  }
  void itemsChanged(std::uint32_t itemCount, IdkProjectItem** items, std::uint32_t deletedCount,
                    IdkProjectItem** deleted, std::uint32_t changeCount,
                    IdkProjectItemChange** changes) override {
    std::lock_guard<std::mutex> hold(lock);
    changed.push_back({std::vector<IdkProjectItem*>(items, items + itemCount),
                       std::vector<IdkProjectItem*>(deleted, deleted + deletedCount),
                       std::vector<IdkProjectItemChange*>(changes, changes + changeCount)});
  }
  bool runItemProgram(ItemProgram program, IdkProjectItem* item) override {
    std::lock_guard<std::mutex> hold(lock);
    programs.push_back({program, item});
    return programAnswers[program];
  }

  // The editor has added the first pending request's items: it releases them, sets the
  // flag and lets the owner go.
  void finishFirst() {
    OpenRequest request = pending.front();
    pending.erase(pending.begin());
    for (IdkProjectItem* item : request.items) item->Release();
    request.ready->store(true);
    request.owner->Release();
  }
  void finishAll() {
    while (!pending.empty()) finishFirst();
  }

  std::mutex lock;
  bool windows = true;
  std::atomic<bool> busy{false};
  bool featurePacks = true;
  std::map<ItemProgram, bool> programAnswers;

  int openCalls = 0;
  std::vector<OpenRequest> pending;
  std::vector<ProjectProvider*> providers;
  std::vector<IdkProjectItem*> removedProjects;
  std::vector<bool> wholeAtRemoval;
  struct Change {
    std::vector<IdkProjectItem*> items, deleted;
    std::vector<IdkProjectItemChange*> changes;
  };
  std::vector<Change> changed;
  std::vector<std::pair<ItemProgram, IdkProjectItem*>> programs;
};

// A further provider instance, initialised with the recording host and a site that resolves
// monikers, with a recording editor installed.
template <class Editor = RecordingEditor>
class HostedProviderTestOf : public ::testing::Test {
 protected:
  void SetUp() override {
    provider = NewProvider();
    ASSERT_TRUE(provider);
    gridedit = static_cast<Gridedit*>(provider.get());
    provider->Initialize(static_cast<pz::IpzSite*>(site), 0, static_cast<pz::IpzHost*>(host), 0);
  }
  void TearDown() override {
    editor.finishAll();
    if (provider) provider->Terminate();
    provider = {};
    site->release();
    host->release();
  }

  Editor editor;
  ServiceSite* site = new ServiceSite;
  explorer::RecordingHost* host = new explorer::RecordingHost;
  CkvComPtr<pz::IpzProvider3> provider;
  Gridedit* gridedit = nullptr;
};
using HostedProviderTest = HostedProviderTestOf<>;

}  // namespace gridedit_test
