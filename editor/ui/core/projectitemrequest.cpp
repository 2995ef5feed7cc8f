/*
 * Runs project item operations either directly on the item or, when the item's project reports
 * that it must dispatch, by handing a ProjectItemCallback to the project's dispatcher and serving
 * the calling thread's events until the callback reports. The request and every callback share one
 * RequestState through a shared_ptr, guarded by its mutex. In that state, pending drives the wait
 * loop, closed lets only the first completion, a drop or the request's end count, and the output
 * fields carry results back. Outputs are moved out of the state, so its destructor frees only what
 * no caller took.
 */
#include "projectitemrequest.h"

#include <utility>

#include "projectsinterface.h"
#include "uiplatform.h"

namespace dk::gridedit {

using dk::com::CkvComPtr;
using dk::com::E_FAIL;
using dk::com::E_INVALIDARG;
using dk::com::E_NOINTERFACE;
using dk::com::E_POINTER;
using dk::com::Failed;
using dk::com::S_OK;
using dk::com::Succeeded;
using dk::project::IdkDispatchState;
using dk::project::IdkProjectDispatch;
using dk::project::IdkProjectItemState;

namespace {

// Callbacks constructed minus callbacks destroyed; read by liveCount.
std::atomic<int32_t> gLiveCallbacks{0};

template <typename I>
void ReleaseIf(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Under the state's lock: the request no longer waits, and its thread's pass ends now.
void EndWait(RequestState& state) {
  state.pending = false;
  if (state.waiter) state.waiter->wakeWaiters();
}

}  // namespace

// Frees outputs still held: ones a completion produced that the caller never took, for example
// because it passed a null out.
RequestState::~RequestState() {
  dk::project::FreeProjectItemInfo(info);
  if (name) dk::com::SysFreeString(name);
  ReleaseIf(parent);
  ReleaseIf(children);
  ReleaseIf(hostObject);
}

ProjectItemRequest::ProjectItemRequest(IdkProjectItem* item)
    : m_item(item), m_state(std::make_shared<RequestState>()) {
  m_state->item = item;
  if (!item) return;
  // When the item does not answer this interface, m_project stays null and every operation runs
  // directly.
  CkvComPtr<IdkProjectItemState> itemState;
  if (Succeeded(item->QueryInterface(dk::project::IID_IdkProjectItemState,
                                     itemState.ReceiveVoid())) &&
      itemState) {
    itemState->GetProject(m_project.Receive());
  }
}

ProjectItemRequest::~ProjectItemRequest() {
  // A completion still to come (the host accepted nothing, or calls once more) finds the
  // request gone.
  std::lock_guard<std::mutex> guard(m_state->lock);
  m_state->closed = true;
  m_state->pending = false;
}

bool ProjectItemRequest::mustDispatch() {
  // No project, no dispatch state or a failed query all mean the operation runs directly.
  if (!m_project) return false;
  CkvComPtr<IdkDispatchState> dispatchState;
  if (Failed(m_project->GetDispatchState(dispatchState.Receive())) || !dispatchState) {
    return false;
  }
  int32_t must = 0;
  if (Failed(dispatchState->MustDispatch(&must))) return false;
  return must != 0;
}

bool ProjectItemRequest::dispatch(RequestKind kind) {
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    // Set before Dispatch because the host may complete inside that call. Setting it afterwards
    // would overwrite the completion's false and leave wait looping.
    m_state->pending = true;
  }
  CkvComPtr<IdkProjectDispatch> dispatcher;
  bool accepted = false;
  if (m_project &&
      Succeeded(m_project->QueryInterface(dk::project::IID_IdkProjectDispatch,
                                          dispatcher.ReceiveVoid())) &&
      dispatcher) {
    // The request holds the callback across the call: a host that refuses it without keeping
    // a reference leaves it to this Release, which frees it.
    CkvComPtr<ProjectItemCallback> callback(new ProjectItemCallback(m_state, kind));
    accepted = Succeeded(dispatcher->Dispatch(callback.get(), m_item, 1));
  }
  // On refusal nothing is awaited. Closing the state makes a completion that still comes do
  // nothing.
  if (!accepted) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    m_state->pending = false;
    m_state->closed = true;
  }
  return accepted;
}

void ProjectItemRequest::wait() {
  std::unique_lock<std::mutex> guard(m_state->lock);
  while (m_state->pending) {
    UiPlatform& platform = Ui();
    // The waiter is published under the lock before unlocking, so a completion that arrives during
    // the pass finds it and wakes it.
    m_state->waiter = &platform;
    guard.unlock();
    platform.processEvents(1);
    guard.lock();
  }
  // Cleared under the lock so that a later completion does not wake a platform this request no
  // longer waits on.
  m_state->waiter = nullptr;
}

bool ProjectItemRequest::dispatchAndWait(RequestKind kind) {
  if (!dispatch(kind)) return false;
  wait();
  return true;
}

HRESULT ProjectItemRequest::getInfo(ProjectItemInfo* out) {
  // On the direct path a null item answers E_POINTER.
  if (!mustDispatch()) return m_item ? m_item->GetInfo(out) : E_POINTER;
  if (!dispatchAndWait(RequestKind::kGetInfo)) return E_FAIL;
  std::lock_guard<std::mutex> guard(m_state->lock);
  if (out) {
    // Precondition: out must hold a valid, possibly empty, info, since its old content is freed
    // here. The state is left empty so its destructor frees nothing twice.
    dk::project::FreeProjectItemInfo(*out);
    *out = std::exchange(m_state->info, dk::project::EmptyProjectItemInfo());
  }
  // The completion's HRESULT, or E_FAIL when the callback was dropped without completing.
  return m_state->result;
}

template <typename T, typename Direct>
HRESULT ProjectItemRequest::run(RequestKind kind, T** out, T* RequestState::*field,
                                Direct direct) {
  if (!mustDispatch()) return m_item ? direct() : E_POINTER;
  if (!dispatchAndWait(kind)) return E_FAIL;
  std::lock_guard<std::mutex> guard(m_state->lock);
  // The caller takes the output over: the state no longer frees it.
  if (out) *out = std::exchange((*m_state).*field, nullptr);
  return m_state->result;
}

HRESULT ProjectItemRequest::getName(dk::com::BSTR* out) {
  // The lambda captures out by reference, so the direct call writes straight into the caller's
  // output.
  return run(RequestKind::kGetName, out, &RequestState::name, [&] { return m_item->GetName(out); });
}

HRESULT ProjectItemRequest::getParent(IdkProjectItem** out) {
  return run(RequestKind::kGetParent, out, &RequestState::parent,
             [&] { return m_item->GetParent(out); });
}

HRESULT ProjectItemRequest::getChildren(IdkEnumProjectItems** out) {
  return run(RequestKind::kGetChildren, out, &RequestState::children,
             [&] { return m_item->GetChildren(out); });
}

HRESULT ProjectItemRequest::getHostObject(IdkVariableObject** out) {
  return run(RequestKind::kGetHostObject, out, &RequestState::hostObject,
             [&] { return hostObjectOf(m_item, out); });
}

bool ProjectItemRequest::commit(ProjectsInterface* adapter, const VariableInterface& variable) {
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    // Stored before dispatching because a completion reads the adapter and variable from the
    // state, not from this call.
    m_state->adapter = adapter;
    m_state->variable = variable;
  }
  if (!mustDispatch()) return adapter->commitOperation(variable);
  if (!dispatchAndWait(RequestKind::kCommit)) return false;
  std::lock_guard<std::mutex> guard(m_state->lock);
  return m_state->commitResult;
}

HRESULT ProjectItemRequest::hostObjectOf(IdkProjectItem* item, IdkVariableObject** out) {
  // A non-null *out is rejected, so an existing reference is never overwritten.
  if (!item || !out || *out) return E_INVALIDARG;
  ProjectItemInfo record = dk::project::EmptyProjectItemInfo();
  item->GetInfo(&record);
  CkvComPtr<IdkProject> project;
  HRESULT hr = item->GetProject(project.Receive());
  // A call that succeeds but yields no project or object counts as E_FAIL, so the next step never
  // uses null.
  if (Succeeded(hr) && !project) hr = E_FAIL;
  if (Succeeded(hr)) {
    CkvComPtr<dk::com::IUnknown> object;
    hr = project->GetItemObject(&record, object.Receive());
    if (Succeeded(hr) && !object) hr = E_FAIL;
    if (Succeeded(hr)) {
      hr = object->QueryInterface(dk::project::IID_IdkVariableObject,
                                  reinterpret_cast<void**>(out));
    }
  }
  // The record is freed on every path, after GetItemObject has used it.
  dk::project::FreeProjectItemInfo(record);
  return hr;
}

bool ProjectItemRequest::itemAlive(IdkProjectItem* requestItem, IdkProjectItem* item) {
  if (!item || !requestItem) return false;
  CkvComPtr<IdkProjectItemState> itemState;
  if (Failed(requestItem->QueryInterface(dk::project::IID_IdkProjectItemState,
                                         itemState.ReceiveVoid())) ||
      !itemState) {
    return false;
  }
  // Starts as detached, so a failed query answers not alive.
  int32_t detached = 1;
  if (Failed(itemState->IsDetached(&detached))) return false;
  return detached == 0;
}

void ProjectItemRequest::complete(RequestState& state, RequestKind kind, IdkProjectItem* item) {
  // The request waits until finish, so its inputs and outputs are this thread's meanwhile.
  HRESULT result = E_FAIL;
  // When the item is not alive, result stays E_FAIL.
  if (itemAlive(state.item, item)) {
    switch (kind) {
      case RequestKind::kGetInfo:
        dk::project::FreeProjectItemInfo(state.info);
        result = item->GetInfo(&state.info);
        break;
      case RequestKind::kGetName:
        result = item->GetName(&state.name);
        break;
      case RequestKind::kGetParent:
        result = item->GetParent(&state.parent);
        break;
      case RequestKind::kGetChildren:
        result = item->GetChildren(&state.children);
        break;
      case RequestKind::kGetHostObject:
        result = hostObjectOf(item, &state.hostObject);
        break;
      case RequestKind::kCommit:
        state.commitResult = state.adapter && state.adapter->commitOperation(state.variable);
        // For a commit the outcome is commitResult; the HRESULT is S_OK whether or not the adapter
        // accepted.
        result = S_OK;
        break;
    }
  } else {
    state.commitResult = false;
  }
  state.result = result;
  // Called last, after the outputs are written without the lock. The waiter reads them only after
  // seeing pending cleared under the lock.
  finish(state);
}

void ProjectItemRequest::finish(RequestState& state) {
  std::lock_guard<std::mutex> guard(state.lock);
  EndWait(state);
}

ProjectItemCallback::ProjectItemCallback(std::shared_ptr<RequestState> state, RequestKind kind)
    : m_state(std::move(state)), m_kind(kind) {
  ++gLiveCallbacks;
}

ProjectItemCallback::~ProjectItemCallback() {
  --gLiveCallbacks;
  std::lock_guard<std::mutex> guard(m_state->lock);
  // Closed means a completion already ran or the request ended or was refused, so there is nothing
  // to finish.
  if (m_state->closed) return;
  // Dropped without a completion: the request fails instead of waiting for ever.
  m_state->closed = true;
  m_state->result = E_FAIL;
  m_state->commitResult = false;
  EndWait(*m_state);
}

int32_t ProjectItemCallback::liveCount() { return gLiveCallbacks.load(); }

HRESULT ProjectItemCallback::QueryInterface(const dk::com::IID& iid, void** out) {
  if (!out) return E_POINTER;
  // Answers only as IdkProjectCallback or IUnknown, adding the reference the caller receives.
  if (iid == dk::project::IID_IdkProjectCallback || iid == dk::com::IID_IUnknown) {
    *out = static_cast<IdkProjectCallback*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

std::uint32_t ProjectItemCallback::AddRef() { return ++m_refs; }

std::uint32_t ProjectItemCallback::Release() {
  std::uint32_t count = --m_refs;
  // The last Release deletes the callback. If no completion came, its destructor then fails the
  // request.
  if (count == 0) delete this;
  return count;
}

HRESULT ProjectItemCallback::Completed(IdkProjectItem* item) {
  {
    std::lock_guard<std::mutex> guard(m_state->lock);
    // Testing and setting closed under the lock lets exactly one completion run. complete runs
    // after the lock is dropped because finish takes the same non-recursive mutex.
    if (m_state->closed) return S_OK;
    m_state->closed = true;
  }
  ProjectItemRequest::complete(*m_state, m_kind, item);
  return S_OK;
}

}  // namespace dk::gridedit
