// The registry of value-change managers. Managers are made under its lock, but never
// destroyed under it: a manager's client may wait for the networking threads, whose
// callbacks wait for this lock.
#include "notifications/diagramevents.h"

#include <utility>
#include <vector>

#include "exceptions/exceptions.h"
#include "login/orbelsessionhelper.h"

namespace kv::dkhbq::refnum {

namespace ex = kv::hbq::exception;
using kv::hbq::RefPtr;

namespace {

// Never destroyed by a static destructor: the library's end empties it (DisableAll), and
// whatever runs after the static destructors still finds it. Only an unload destroys it.
DiagramEvents*& Registry() {
  static DiagramEvents* registry = new DiagramEvents;
  return registry;
}

// Made when the library is loaded.
[[maybe_unused]] DiagramEvents& gRegistryAtLoad = *Registry();

// The managers left to the system at the end of the process, still reachable from here (the
// store must not be dropped as dead).
std::vector<RefPtr<ValueChangeEventManager>>* volatile gAbandoned = nullptr;

}  // namespace

DiagramEvents& TheDiagramEvents() { return *Registry(); }

void EndDiagramEvents() { delete std::exchange(Registry(), nullptr); }

kv::hbq::CriticalSection& GetDiagramEventsLock() { return TheDiagramEvents().Lock(); }

DiagramEvents::~DiagramEvents() { DisableAll(false); }

void DiagramEvents::DisableAll(bool processEnding) {
  std::vector<RefPtr<ValueChangeEventManager>> taken;
  {
    kv::hbq::ScopedLock guard(lock_);
    for (auto& [eventRef, manager] : managers_) {
      if (!processEnding) manager->Withdraw();
      taken.push_back(std::move(manager));
    }
    managers_.clear();
  }
  // Kept for good: their destruction would call into the libraries of an ending process.
  if (processEnding) {
    gAbandoned = new std::vector<RefPtr<ValueChangeEventManager>>(std::move(taken));
  }
}

void DiagramEvents::Enable(std::uint32_t eventRef) {
  kv::hbq::ScopedLock guard(lock_);
  // An existing manager stays; none is made to be thrown away again.
  if (managers_.count(eventRef)) return;
  // The manager registers with the host's cleanup while it is made; a clean-up called then
  // waits for this lock before it can disable it.
  RefPtr<ValueChangeEventManager> made(new ValueChangeEventManager(eventRef));
  managers_.emplace(eventRef, std::move(made));
}

RefPtr<ValueChangeEventManager> DiagramEvents::Find(std::uint32_t eventRef) {
  kv::hbq::ScopedLock guard(lock_);
  auto found = managers_.find(eventRef);
  if (found == managers_.end()) throw ex::ThrownFrom(ex::NotFound(), "DiagramEvents", 108);
  return found->second;
}

void DiagramEvents::Disable(std::uint32_t eventRef) {
  kv::hbq::ScopedLock guard(lock_);
  auto found = managers_.find(eventRef);
  if (found != managers_.end()) {
    RefPtr<ValueChangeEventManager> taken = std::move(found->second);
    managers_.erase(found);
    // Off the host's cleanup before the registry's reference goes: a clean-up then never
    // finds a manager whose last reference is being dropped.
    taken->Withdraw();
    kv::hbq::ScopedUnlock unlocked(lock_);
    taken = RefPtr<ValueChangeEventManager>();
  }
  if (managers_.empty()) kv::dkhbq::login::OrbelSessionHelper::ReleaseInstance();
}

std::size_t DiagramEvents::Count() {
  kv::hbq::ScopedLock guard(lock_);
  return managers_.size();
}

}  // namespace kv::dkhbq::refnum
