// OrbelClient: one Orbel session (handed in or its own), one real-time object and the receiver
// it calls; subscriptions by id and reads of their current values.
#pragma once

#include <cstdint>

#include "coretypes/criticalsection.h"
#include "orbel.h"
#include "orbelclient/lcexception.h"
#include "orbelclient/receiver.h"
#include "time/absolutetime.h"
#include "url/orbelurl.h"
#include "vardata/vardata.h"

namespace kv::dkhbq::orbelclient {

class OrbelClient {
 public:
  // session may be null: the client then makes and starts a session of its own. A session
  // handed in gets a reference of the client's own, released when the client goes.
  explicit OrbelClient(orbel::IOrbelSession* session);
  OrbelClient(const OrbelClient&) = delete;
  OrbelClient& operator=(const OrbelClient&) = delete;
  virtual ~OrbelClient();

  // Subscribes the URL (machine form; a machine "localhost" is replaced by this machine's
  // name) under id. LCException: E_INVALIDARG for an id already subscribed, the library's
  // negative result for a refused subscription, and for a client without a real-time object
  // the result its creation gave (E_POINTER when it gave none).
  void Subscribe(std::int32_t id, const kv::hbq::OrbelURL& url, std::uint32_t mode);
  // Releases the id's item; nothing for an id that is not subscribed.
  void Unsubscribe(std::int32_t id);
  // The item's current sample into the outputs that flags names (kRead* bits of orbel.h);
  // nothing is written for an id that is not subscribed or an item without a value interface.
  void ReadItemValue(std::int32_t id, std::uint32_t* flags, kv::hbq::VarData* value,
                     std::uint32_t status[2], std::int32_t* extra, kv::hbq::AbsTime* time);
  void ReleaseAllItems();

  void SetValueCallback(ValueCallback callback) { receiver_->SetValueCallback(callback); }
  void SetUserData(std::uint32_t userData) { receiver_->SetUserData(userData); }

  bool HasRealTime() const { return realTime_ != nullptr; }

 private:
  Receiver* receiver_;
  orbel::IOrbelRealTime* realTime_ = nullptr;
  kv::hbq::CriticalSection lock_;
  orbel::IOrbelSession* session_ = nullptr;
  bool ownsSession_ = false;
  // What _NewOrbelRealTime@12 answered.
  orbel::HRESULT realTimeResult_ = 0;
};

}  // namespace kv::dkhbq::orbelclient
