// One operation on one project item, run directly on the item or, when the item's project
// demands it, handed to the host with a completion callback while the calling thread waits,
// serving its own events.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "com/unknown.h"
#include "hostservices.h"

namespace dk::gridedit {

using dk::com::HRESULT;
using dk::project::IdkEnumProjectItems;
using dk::project::IdkProject;
using dk::project::IdkProjectCallback;
using dk::project::IdkVariableObject;
using dk::project::ProjectItemInfo;

class ProjectsInterface;
class UiPlatform;

enum class RequestKind : int32_t {
  kGetInfo = 0,
  kGetName = 1,
  kGetParent = 2,
  kGetChildren = 3,
  kGetHostObject = 4,
  kCommit = 5,
};

// What a dispatched request and its callbacks share. The callback holds it, not the request:
// a completion that comes after the request finished (a second one, or one after a refused
// dispatch) finds it closed and does nothing.
struct RequestState {
  std::mutex lock;
  bool pending = false;
  // Set by the first completion, a dropped callback or the request's end: later completions
  // are ignored.
  bool closed = false;
  // The platform whose pass the request's thread is in while it waits, else null. A
  // completion wakes it under the lock, so one that comes after the wait never reaches it.
  UiPlatform* waiter = nullptr;

  IdkProjectItem* item = nullptr;  // the request's item, for the liveness test
  ProjectsInterface* adapter = nullptr;
  VariableInterface variable;

  HRESULT result = dk::com::E_FAIL;
  ProjectItemInfo info = dk::project::EmptyProjectItemInfo();
  dk::com::BSTR name = nullptr;
  IdkProjectItem* parent = nullptr;
  IdkEnumProjectItems* children = nullptr;
  IdkVariableObject* hostObject = nullptr;
  bool commitResult = false;

  RequestState() = default;
  RequestState(const RequestState&) = delete;
  RequestState& operator=(const RequestState&) = delete;
  ~RequestState();
};

class ProjectItemRequest {
 public:
  // Takes the item's project when the item answers IdkProjectItemState.
  explicit ProjectItemRequest(IdkProjectItem* item);
  ~ProjectItemRequest();
  ProjectItemRequest(const ProjectItemRequest&) = delete;
  ProjectItemRequest& operator=(const ProjectItemRequest&) = delete;

  // Each answers the HRESULT; the output goes to out only on success of the direct call or
  // after a completion (a refused dispatch leaves it untouched).
  HRESULT getInfo(ProjectItemInfo* out);
  HRESULT getName(dk::com::BSTR* out);
  HRESULT getParent(IdkProjectItem** out);
  HRESULT getChildren(IdkEnumProjectItems** out);
  HRESULT getHostObject(IdkVariableObject** out);
  bool commit(ProjectsInterface* adapter, const VariableInterface& variable);

  bool mustDispatch();
  // Hands the operation to the host; false when there is no project or dispatcher, or the
  // host refuses.
  bool dispatch(RequestKind kind);
  // Serves the calling thread's events in passes of at most 1 ms until the completion ran;
  // the completion (or the callback's drop) ends the pass it comes in.
  void wait();

  // The operations as they run on an item, directly or in a completion.
  static HRESULT hostObjectOf(IdkProjectItem* item, IdkVariableObject** out);
  // False for a null item; otherwise whether the request's own item says it is attached.
  static bool itemAlive(IdkProjectItem* requestItem, IdkProjectItem* item);
  // Runs the kind on item into state (E_FAIL, commit false, when the item is not alive), then
  // finishes the request.
  static void complete(RequestState& state, RequestKind kind, IdkProjectItem* item);
  static void finish(RequestState& state);

  IdkProject* project() const { return m_project.get(); }

 private:
  // Dispatches kind and waits; false when the host refused.
  bool dispatchAndWait(RequestKind kind);
  // One kind with a pointer output: directly on the item, or dispatched, the output then
  // taken from the state's field.
  template <typename T, typename Direct>
  HRESULT run(RequestKind kind, T** out, T* RequestState::*field, Direct direct);

  IdkProjectItem* m_item;
  dk::com::CkvComPtr<IdkProject> m_project;
  std::shared_ptr<RequestState> m_state;
};

// The completion callback the host receives; its last Release deletes it. Dropped without a
// completion, it finishes its request as failed, so that the waiter never waits for ever.
class ProjectItemCallback final : public IdkProjectCallback {
 public:
  ProjectItemCallback(std::shared_ptr<RequestState> state, RequestKind kind);
  ~ProjectItemCallback();

  HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override;
  std::uint32_t DK_STDCALL Release() override;
  HRESULT DK_STDCALL Completed(IdkProjectItem* item) override;

  // Callbacks alive in the process (tests check that none leaks).
  static int32_t liveCount();

 private:
  std::shared_ptr<RequestState> m_state;
  RequestKind m_kind;
  std::atomic<std::uint32_t> m_refs{0};
};

}  // namespace dk::gridedit
