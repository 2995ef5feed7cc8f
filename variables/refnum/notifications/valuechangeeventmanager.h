// ValueChangeEventManager: the subscriptions of one host user event, the delivery of their
// value changes as posted events, and the clean-up that the host's cleanup asks for.
#pragma once

#include <cstdint>

#include "coretypes/refcounted.h"
#include "notifications/cleanup.h"
#include "notifications/valuesample.h"
#include "orbelclient/orbelclient.h"
#include "url/orbelurl.h"

namespace kv::dkhbq::refnum {

class ValueChangeEventManager : public kv::hbq::RefCountedThreadSafePolicy,
                                public kv::dkhbq::cleanup::CleanRequest {
 public:
  // Made under the registry lock: a client over the login service's session, registered with
  // the host's cleanup, its receiver calling OnValueChange with eventRef.
  explicit ValueChangeEventManager(std::uint32_t eventRef);
  ~ValueChangeEventManager() override;

  std::uint32_t EventRef() const { return eventRef_; }

  // Called with the registry lock held, which is given up around the client's call. A nonzero
  // mode turns drain mode on for good. LCException passes on.
  void Subscribe(std::int32_t id, const kv::hbq::OrbelURL& url, std::uint32_t mode);
  void Unsubscribe(std::int32_t id);
  // Under the registry lock: reads and posts what the item brings (drain mode: every queued
  // sample). Nothing once the host has refused a post.
  void Deliver(std::int32_t id);
  // Posts one sample; a refusal stops every later delivery of this manager.
  void Post(std::int32_t id, const ValueSample& sample);

  // Takes the manager off the host's cleanup; the registry does this before it lets go.
  void Withdraw() { cleanup_.Unregister(); }

  // The host's cleanup: the registry disables this manager's event.
  void CleanUp() override;
  void RetainForCleanUp() override;
  void ReleaseAfterCleanUp() override;

  // The receiver's value callback, on a networking thread; only the id and the user data are
  // used.
  static void OnValueChange(std::uint32_t userData, std::int32_t id, std::uint32_t,
                            std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                            const AbsTime&);

 private:
  std::uint32_t eventRef_;
  kv::dkhbq::orbelclient::OrbelClient client_;
  kv::dkhbq::cleanup::Cleanup cleanup_;
  bool drain_ = false;       // under the registry lock
  bool postFailed_ = false;  // under the registry lock
};

}  // namespace kv::dkhbq::refnum
