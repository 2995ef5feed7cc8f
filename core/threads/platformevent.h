// PlatformEvent: the operating system's auto-reset event behind ThEvent, one form per platform.
#pragma once

#include "base/dktypes.h"

class PlatformEvent;

// A platform event remembers one signal that arrives while nobody waits, and each wait
// consumes exactly one signal (auto-reset).
class PlatformEvent {
 public:
  virtual ~PlatformEvent() = default;
  // Signals the event: 1 when a waiter was there to be woken, else 0.
  virtual int32 Set() = 0;
  // Consumes a pending signal without waiting: 1 when one was consumed, else 0.
  virtual int32 TryWait() = 0;
  // Waits for and consumes one signal; a negative timeout means no limit.
  // 0 consumed, 1 timed out, 2 the system wait failed.
  virtual MgErr Wait(int32 timeoutMs) = 0;
  // The three-argument wait that the Windows event does not offer; no platform offers it: 2.
  virtual MgErr WaitWithOptions(int32 timeoutMs, uint32 options, int32* status) = 0;
  // Waits for this event or for other (none allowed), and on Windows for window messages of
  // any kind when withMessages is set. 0 with *otherSignalled 1 when other's signal was
  // consumed, 0 with *wasMessage 1 for a message, 0 when this event's signal was consumed,
  // 1 on timeout, 2 on failure. Both outs start at 0.
  virtual MgErr WaitEither(PlatformEvent* other, bool withMessages, int32 timeoutMs,
                           int32* wasMessage, int32* otherSignalled) = 0;
  // Wait statistics: a count and four times. Neither platform's event keeps any: all zero.
  virtual MgErr Statistics(int32* count, double* time1, double* time2, double* time3,
                           double* time4) = 0;

 protected:
  PlatformEvent() = default;
  PlatformEvent(const PlatformEvent&) = delete;
  PlatformEvent& operator=(const PlatformEvent&) = delete;
};

// A new event in the given state, or nullptr when it cannot be made.
PlatformEvent* CreatePlatformEvent(bool initiallySignalled);
// Closes and deletes the event: the result of closing it (0, or 42 when the close failed).
MgErr DestroyPlatformEvent(PlatformEvent* event);

// How many times any platform event has blocked in the operating system since the process
// began: a test can tell that an uncontended lock never waits.
uint32 PlatformEventSystemWaits();

namespace dk::threads::detail {
void CountSystemWait();
}
