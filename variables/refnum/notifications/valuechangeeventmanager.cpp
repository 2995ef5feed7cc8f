// The value-change manager: subscribing through its client with the registry lock given up,
// delivering value changes under that lock, and the clean-up the host asks for.
#include "notifications/valuechangeeventmanager.h"

#include <exception>

#include "exceptions/exceptions.h"
#include "exceptions/report.h"
#include "login/orbelsessionhelper.h"
#include "notifications/diagramevents.h"
#include "notifications/valuechangeevent.h"

namespace kv::dkhbq::refnum {

namespace ex = kv::hbq::exception;

// The client takes the session that the login helper's instance gives. Per OrbelClient's
// constructor, it adds a reference of its own to that session.
ValueChangeEventManager::ValueChangeEventManager(std::uint32_t eventRef)
    : eventRef_(eventRef),
      client_(kv::dkhbq::login::OrbelSessionHelper::Instance()->GetSession()) {
  // The user data set to eventRef is what OnValueChange later hands to the registry's Find to
  // locate this manager again.
  cleanup_.Register(this, kv::hbq::dk::host::kCleanupInstall);
  client_.SetUserData(eventRef);
  client_.SetValueCallback(&ValueChangeEventManager::OnValueChange);
}

ValueChangeEventManager::~ValueChangeEventManager() {
  cleanup_.Unregister();
  client_.ReleaseAllItems();
}

void ValueChangeEventManager::Subscribe(std::int32_t id, const kv::hbq::OrbelURL& url,
                                        std::uint32_t mode) {
  // drain_ is only ever set and never cleared. One subscription with a nonzero mode makes every
  // later Deliver of this manager drain.
  if (mode != 0) drain_ = true;
  // The registry lock is given up while the client subscribes, because the value callback in
  // OnValueChange takes that same lock. The lock is held again once unlocked goes out of scope,
  // also when LCException leaves.
  kv::hbq::ScopedUnlock unlocked(GetDiagramEventsLock());
  client_.Subscribe(id, url, mode);
}

void ValueChangeEventManager::Unsubscribe(std::int32_t id) {
  kv::hbq::ScopedUnlock unlocked(GetDiagramEventsLock());
  client_.Unsubscribe(id);
}

void ValueChangeEventManager::Deliver(std::int32_t id) {
  // Post is not called after postFailed_ turns true, so the flag stays set and every later Deliver
  // returns before reading.
  if (postFailed_) return;
  DeliverSamples(
      drain_,
      [&](ValueSample& sample) {
        // A read of an id without an item writes nothing, so the sample's flags stay 0 and
        // DeliverSamples ends.
        client_.ReadItemValue(id, &sample.flags, &sample.value, sample.status, &sample.extra,
                              &sample.time);
      },
      [&](const ValueSample& sample) {
        Post(id, sample);
        // Post stores the host's refusal in postFailed_, and returning it here is what stops
        // DeliverSamples.
        return postFailed_;
      });
}

void ValueChangeEventManager::Post(std::int32_t id, const ValueSample& sample) {
  // Any nonzero result counts as a refusal. Exceptions from PostValueChange pass up to the
  // handlers in OnValueChange.
  postFailed_ = PostValueChange(eventRef_, id, sample) != 0;
}

void ValueChangeEventManager::CleanUp() { TheDiagramEvents().Disable(eventRef_); }

void ValueChangeEventManager::RetainForCleanUp() { count.Increment(); }

void ValueChangeEventManager::ReleaseAfterCleanUp() {
  if (count.Decrement() == 0) delete this;
}

void ValueChangeEventManager::OnValueChange(std::uint32_t userData, std::int32_t id,
                                            std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t, std::uint32_t, const AbsTime&) {
  try {
    // The lock is taken before the lookup, so the registry cannot drop the manager between Find
    // and Deliver.
    kv::hbq::ScopedLock guard(GetDiagramEventsLock());
    kv::hbq::RefPtr<ValueChangeEventManager> manager;
    try {
      manager = TheDiagramEvents().Find(userData);
    } catch (const ex::NotFound&) {
      // A userData the registry no longer knows means the manager is gone, and the notification is
      // dropped.
      return;
    }
    // The registry's own reference outlives this one while the lock is held, so the manager
    // is never destroyed here, on a thread its client may wait for.
    manager->Deliver(id);
  } catch (const ex::Exception& e) {
    // Exceptions are reported here instead of being passed back into the real-time library's
    // thread.
    ex::ReportUnexpectedException(e, "ValueChangeEventManager", 51);
  } catch (const std::exception& e) {
    ex::ReportUnexpectedStdException(e, "ValueChangeEventManager", 51);
  }
}

}  // namespace kv::dkhbq::refnum
