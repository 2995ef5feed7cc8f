// The receiver: reference counting, the notifications and the map of items.
#include "orbelclient/receiver.h"

#include <utility>

namespace kv::dkhbq::orbelclient {

using kv::hbq::ScopedLock;

// count_ starts at 1, the creator's reference. OrbelClient gives that reference back with Release
// in its destructor.
Receiver::Receiver() = default;

Receiver::~Receiver() { ReleaseAllItems(); }

HRESULT Receiver::QueryInterface(const dk::com::IID& iid, void** out) {
  // All three interface ids get the same IOrbelRealTimeReceiver2 pointer, each with a reference
  // added for the caller.
  if (iid == dk::com::IID_IUnknown || iid == orbel::IID_IOrbelRealTimeReceiver2 ||
      iid == orbel::IID_IOrbelRealTimeReceiver) {
    AddRef();
    *out = static_cast<orbel::IOrbelRealTimeReceiver2*>(this);
    return dk::com::S_OK;
  }
  *out = nullptr;
  return dk::com::E_NOINTERFACE;
}

std::uint32_t Receiver::AddRef() { return static_cast<std::uint32_t>(count_.Increment()); }

std::uint32_t Receiver::Release() {
  std::int32_t remaining = count_.Decrement();
  // The object deletes itself at zero. The value returned comes from the local remaining, not from
  // the deleted object.
  if (remaining == 0) delete this;
  return static_cast<std::uint32_t>(remaining);
}

HRESULT Receiver::OnValueChange(std::int32_t id, std::uint32_t a1, std::uint32_t a2,
                                std::uint32_t a3, std::uint64_t fileTime) {
  // The older notification has no extra words, so a4 and a5 are passed on as 0.
  return OnValueChangeWithStatus(id, a1, a2, a3, 0, 0, fileTime);
}

// Connection changes, errors and synchronizations are accepted and otherwise ignored.
HRESULT Receiver::OnConnectionChange(std::int32_t, std::uint32_t) { return dk::com::S_OK; }

HRESULT Receiver::OnError(std::int32_t, HRESULT) { return dk::com::S_OK; }

void Receiver::OnSynchronized(std::int32_t) {}

HRESULT Receiver::OnValueChangeWithStatus(std::int32_t id, std::uint32_t a1, std::uint32_t a2,
                                          std::uint32_t a3, std::uint32_t a4, std::uint32_t a5,
                                          std::uint64_t fileTime) {
  // With no callback set, notifications are acknowledged and dropped.
  if (valueCallback_) {
    valueCallback_(userData_, id, a1, a2, a3, a4, a5, kv::hbq::AbsTime::FromFileTime(fileTime));
  }
  return dk::com::S_OK;
}

bool Receiver::HasItem(std::int32_t id) {
  ScopedLock guard(lock_);
  return items_.count(id) != 0;
}

bool Receiver::AddItem(std::int32_t id, dk::com::IUnknown* item) {
  {
    ScopedLock guard(lock_);
    // emplace keeps an existing entry, so for a duplicate id the item already stored stays and the
    // new one is released.
    if (items_.emplace(id, item).second) return true;
  }
  // The release runs outside lock_, as in RemoveItem and ReleaseAllItems.
  item->Release();
  return false;
}

dk::com::IUnknown* Receiver::FindItem(std::int32_t id) {
  ScopedLock guard(lock_);
  auto found = items_.find(id);
  if (found == items_.end()) return nullptr;
  // The reference is added under lock_, so a RemoveItem on another thread cannot release the item
  // between the find and this AddRef.
  found->second->AddRef();
  return found->second;
}

void Receiver::RemoveItem(std::int32_t id) {
  dk::com::IUnknown* item = nullptr;
  {
    ScopedLock guard(lock_);
    auto found = items_.find(id);
    if (found == items_.end()) return;
    item = found->second;
    items_.erase(found);
  }
  item->Release();
}

void Receiver::ReleaseAllItems() {
  std::map<std::int32_t, dk::com::IUnknown*> taken;
  {
    ScopedLock guard(lock_);
    // The swap empties items_ at once under the lock. The releases then run with no lock held, and
    // later adds go to the fresh map.
    taken.swap(items_);
  }
  for (auto& [id, item] : taken) item->Release();
}

}  // namespace kv::dkhbq::orbelclient
