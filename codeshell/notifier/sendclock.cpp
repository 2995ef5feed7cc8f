// Send times one step apart within a clock tick.
#include "notifier/sendclock.h"

#include <cmath>
#include <limits>

namespace dk::codeshell {

double SendClock::Stamp(double reading) {
  if (reading == lastReading_) {
    // Near today's time a microsecond is a step or two of a double: the next value up keeps
    // the order without leaping ahead of the clock.
    lastStamp_ = std::nextafter(lastStamp_, std::numeric_limits<double>::infinity());
  } else {
    lastReading_ = reading;
    lastStamp_ = reading;
  }
  return lastStamp_;
}

}  // namespace dk::codeshell
