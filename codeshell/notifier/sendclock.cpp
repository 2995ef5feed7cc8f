// Send times one step apart within a clock tick.
#include "notifier/sendclock.h"

namespace dk::codeshell {

double SendClock::Stamp(double reading) {
  if (reading == lastReading_) {
    // One step after the previous send, not after the reading, so that every further send in
    // the tick is later again.
    lastStamp_ += kStep;
  } else {
    lastReading_ = reading;
    lastStamp_ = reading;
  }
  return lastStamp_;
}

}  // namespace dk::codeshell
