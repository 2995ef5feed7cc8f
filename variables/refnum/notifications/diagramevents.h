// DiagramEvents: the process's registry of value-change managers by host user event, and its
// lock, which is held while a value change is delivered and given up around calls that
// subscribe or unsubscribe.
#pragma once

#include <cstdint>
#include <map>

#include "coretypes/criticalsection.h"
#include "coretypes/refcounted.h"
#include "notifications/valuechangeeventmanager.h"

namespace kv::dkhbq::refnum {

class DiagramEvents {
 public:
  DiagramEvents() = default;
  DiagramEvents(const DiagramEvents&) = delete;
  DiagramEvents& operator=(const DiagramEvents&) = delete;
  // Lets go of every manager still registered.
  virtual ~DiagramEvents();

  // A manager for eventRef, unless one is registered already (which stays).
  void Enable(std::uint32_t eventRef);
  // The manager of eventRef with a reference; NotFound when there is none. Under the lock.
  kv::hbq::RefPtr<ValueChangeEventManager> Find(std::uint32_t eventRef);
  // Takes the manager out and lets it go outside the lock; once the registry is empty the
  // login service is released. An eventRef without a manager is no error.
  void Disable(std::uint32_t eventRef);

  // Takes every manager out (at unload). While the process ends they are left as they are:
  // their clients' libraries may be detached already, and nothing may call into them.
  void DisableAll(bool processEnding);

  kv::hbq::CriticalSection& Lock() { return lock_; }
  std::size_t Count();

 private:
  kv::hbq::CriticalSection lock_;
  std::map<std::uint32_t, kv::hbq::RefPtr<ValueChangeEventManager>> managers_;
};

// The process's registry, made when the library is loaded and emptied when it is unloaded.
DiagramEvents& TheDiagramEvents();
// Destroys the emptied registry at an unload, after which nothing of the library runs; at the
// end of the process it stays for the callbacks of the managers left running.
void EndDiagramEvents();
kv::hbq::CriticalSection& GetDiagramEventsLock();

}  // namespace kv::dkhbq::refnum
