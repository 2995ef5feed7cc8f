// Receiver: the callback object that the real-time library calls when a subscribed value
// changes; it keeps the client's items by subscription id and passes each value notification
// on to one callback.
#pragma once

#include <cstdint>
#include <map>

#include "coretypes/atomiccounter.h"
#include "coretypes/criticalsection.h"
#include "orbel.h"
#include "time/absolutetime.h"

namespace kv::dkhbq::orbelclient {

using orbel::HRESULT;

// Called on a real-time library thread for every value notification, with the receiver's
// userData, the subscription id, the notification's words and its time.
using ValueCallback = void (*)(std::uint32_t userData, std::int32_t id, std::uint32_t a1,
                               std::uint32_t a2, std::uint32_t a3, std::uint32_t a4,
                               std::uint32_t a5, const kv::hbq::AbsTime& time);

class Receiver : public orbel::IOrbelRealTimeReceiver2 {
 public:
  // One reference, the creator's.
  Receiver();
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override;
  std::uint32_t DK_STDCALL AddRef() override;
  std::uint32_t DK_STDCALL Release() override;
  HRESULT DK_STDCALL OnValueChange(std::int32_t id, std::uint32_t a1, std::uint32_t a2,
                                   std::uint32_t a3, std::uint64_t fileTime) override;
  HRESULT DK_STDCALL OnConnectionChange(std::int32_t id, std::uint32_t state) override;
  HRESULT DK_STDCALL OnError(std::int32_t id, HRESULT error) override;
  void DK_STDCALL OnSynchronized(std::int32_t id) override;
  HRESULT DK_STDCALL OnValueChangeWithStatus(std::int32_t id, std::uint32_t a1, std::uint32_t a2,
                                             std::uint32_t a3, std::uint32_t a4,
                                             std::uint32_t a5, std::uint64_t fileTime) override;

  void SetValueCallback(ValueCallback callback) { valueCallback_ = callback; }
  void SetUserData(std::uint32_t userData) { userData_ = userData; }

  bool HasItem(std::int32_t id);
  // Stores item (taking over its reference) under id; false, with item released, when the id
  // has an item already.
  bool AddItem(std::int32_t id, dk::com::IUnknown* item);
  // The item of id with a reference added, or null.
  dk::com::IUnknown* FindItem(std::int32_t id);
  // Releases the item of id, outside the lock; nothing for an id without one.
  void RemoveItem(std::int32_t id);
  void ReleaseAllItems();

 protected:
  virtual ~Receiver();

 private:
  std::map<std::int32_t, dk::com::IUnknown*> items_;
  kv::hbq::AtomicCounter count_{1};
  kv::hbq::CriticalSection lock_;
  // Set before the receiver is handed to the real-time library and not changed afterwards.
  ValueCallback valueCallback_ = nullptr;
  std::uint32_t userData_ = 0;
};

}  // namespace kv::dkhbq::orbelclient
