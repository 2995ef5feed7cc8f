// Comparing and merging samples.
#include "notifications/valuesample.h"

namespace kv::dkhbq::refnum {

// The flags are left out. A read that names other parts but holds equal values still counts as a
// repeat in DeliverSamples.
bool ValueSample::SameAs(const ValueSample& other) const {
  return status[0] == other.status[0] && status[1] == other.status[1] && extra == other.extra &&
         time.seconds == other.time.seconds && time.fraction == other.time.fraction &&
         value.Compare(other.value) == 0;
}

// Parts the read did not name keep their earlier values, so a drained sample carries forward what
// earlier reads brought.
void ValueSample::TakeReadParts(const ValueSample& read) {
  if (read.flags & kReadValue) value = read.value;
  if (read.flags & kReadStatus) {
    status[0] = read.status[0];
    status[1] = read.status[1];
  }
  if (read.flags & kReadTime) time = read.time;
  if (read.flags & kReadExtra) extra = read.extra;
}

}  // namespace kv::dkhbq::refnum
