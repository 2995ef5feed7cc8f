// The broken-down calendar time of an AbsTime, in UTC or local time.
#pragma once

#include <ctime>

#include "time/absolutetime.h"

namespace kv::hbq {

// From the time's file time; before 1601, or in the year 10000 or later, raises OutOfRange.
// tm_isdst is -1.
std::tm AbsTimeToUtcTm(const AbsTime& time);
// The file time moved to local time by the system; the same limits as AbsTimeToUtcTm.
std::tm AbsTimeToLocalTmViaSystem(const AbsTime& time);
// The C run time's local time of the whole seconds (to the nearest second when
// roundToNearest is set, else toward zero) under the local-time lock; times that run time
// cannot convert (before 1970, beyond 32-bit counts) go through AbsTimeToLocalTmViaSystem.
std::tm AbsTimeToLocalTm(const AbsTime& time, bool roundToNearest);

}  // namespace kv::hbq
