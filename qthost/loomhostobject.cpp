// The Loomhost object and the two exports.
#include "qthost/loomhostobject.h"

#include <mutex>
#include <new>

#include "exceptions/report.h"
#include "qthost/droptargets.h"
#include "qthost/switchstate.h"
#include "qthost/threadid.h"

namespace loomhost {
namespace {

using dk::com::E_FAIL;
using dk::com::E_NOINTERFACE;
using dk::com::E_OUTOFMEMORY;
using dk::com::E_POINTER;
using dk::com::HRESULT;
using dk::com::S_OK;

// The line number named in the report of a surplus Release, alongside kReportFile.
constexpr std::int32_t kSurplusReleaseLine = 101;

// Published with release only after Start succeeds, so a reader that loads it with acquire sees a
// started object; gCreateLock lets only one caller make it.
std::atomic<Loomhost*> gSingleton{nullptr};
std::mutex gCreateLock;

}  // namespace

// This reference on client is dropped in the destructor.
Loomhost::Loomhost(ILoomhostClient* client) : client_(client) {
  if (client_ != nullptr) client_->AddRef();
}

HRESULT Loomhost::QueryInterface(const dk::com::IID& iid, void** out) {
  if (out == nullptr) return E_POINTER;
  // Both IIDs answer the same pointer, and each successful query adds a reference.
  if (iid == dk::com::IID_IUnknown || iid == IID_ILoomhost) {
    AddRef();
    *out = static_cast<ILoomhost*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

std::uint32_t Loomhost::AddRef() {
  // Returns the new count, e.g. 1 becomes 2.
  return static_cast<std::uint32_t>(references_.fetch_add(1, std::memory_order_relaxed) + 1);
}

std::uint32_t Loomhost::Release() {
  // On failure compare_exchange_weak reloads count, so the loop retries with the latest value;
  // e.g. count 2 becomes 1 and returns 1, while count 1 is reported, stays 1 and returns 1, so the
  // object is never deleted.
  std::int32_t count = references_.load(std::memory_order_relaxed);
  do {
    if (count <= 1) {
      kv::hbq::exception::ShowReleaseAssert(kSurplusReleaseCondition, kReportFile,
                                            kSurplusReleaseLine);
      return static_cast<std::uint32_t>(count);
    }
  } while (!references_.compare_exchange_weak(count, count - 1, std::memory_order_relaxed));
  return static_cast<std::uint32_t>(count - 1);
}

HRESULT Loomhost::CreateWidget(WidgetFactory factory, QWidget** out) {
  // A null out gives E_FAIL, not E_POINTER; *out is cleared before the factory check, so a null
  // factory still leaves it null.
  if (out == nullptr) return E_FAIL;
  *out = nullptr;
  if (factory == nullptr) return E_FAIL;
  QWidget* widget = nullptr;
  // The client hears only of a widget actually made; a factory that returns null gives S_OK and no
  // notice.
  thread_.CallFactory(factory, &widget);
  *out = widget;
  // The native window was made on the Qt GUI thread; here its handle is only read.
  if (client_ != nullptr && widget != nullptr) client_->WidgetCreated(widget->internalWinId());
  return S_OK;
}

HRESULT Loomhost::FindDropTarget(WId window, IQtDropTarget** out) {
  return loomhost::FindDropTarget(window, out);
}

HRESULT Loomhost::IsQtThread(int* out) {
  if (out == nullptr) return E_POINTER;
  *out = thread_.IsCurrent() ? 1 : 0;
  return S_OK;
}

HRESULT Loomhost::GetSwitchState(int* out) {
  if (out == nullptr) return E_POINTER;
  *out = CurrentSwitchState();
  return S_OK;
}

}  // namespace loomhost

extern "C" dk::com::HRESULT DK_STDCALL GetLoomhost(ILoomhost** out, ILoomhostClient* client) {
  using namespace loomhost;
  if (out == nullptr) return E_FAIL;
  // Double-checked: the lock is taken only while no object has been published, and the load is
  // repeated under it.
  Loomhost* host = gSingleton.load(std::memory_order_acquire);
  if (host == nullptr) {
    std::lock_guard lock(gCreateLock);
    host = gSingleton.load(std::memory_order_relaxed);
    if (host == nullptr) {
      // The first caller's thread becomes the loader thread; on each failure it is reset to 0, so
      // a later call can try again as the first caller.
      SetLoaderUIThreadId(CurrentThreadId());
      host = new (std::nothrow) Loomhost(client);
      if (host == nullptr) {
        SetLoaderUIThreadId(0);
        return E_OUTOFMEMORY;
      }
      if (!host->Start()) {
        // Deleting it also releases the client reference taken in the constructor.
        Loomhost::DiscardUnstarted(host);
        SetLoaderUIThreadId(0);
        return E_FAIL;
      }
      gSingleton.store(host, std::memory_order_release);
    }
  }
  // Every call, the first included, adds the caller's reference: after one call the count is 2,
  // own plus caller's.
  host->AddRef();
  *out = host;
  return S_OK;
}

extern "C" void SwitchingThreads(std::uint32_t threadId) {
  // The caller's own thread id goes along, so SwitchThreads can check which thread called.
  loomhost::SwitchThreads(loomhost::CurrentThreadId(), threadId);
}
