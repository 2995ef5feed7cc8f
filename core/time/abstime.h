// The core's 128-bit timestamp arithmetic, the current time, GetFloat64Time and the
// conversion of system file times.
#pragma once

#include <cstddef>

#include "base/dktypes.h"

// Seconds since 1904-01-01 00:00 UTC as one two's-complement 128-bit number X with 64
// fraction bits, stored as four words from the lowest: w[0], w[1] the fraction, w[2], w[3]
// the seconds. The instant is X / 2^64 seconds after the epoch.
struct AbsTime {
  uint32 w[4];
};
static_assert(sizeof(AbsTime) == 16 && offsetof(AbsTime, w) == 0);

// The system's file time: 100-nanosecond ticks since 1601-01-01 UTC, as Windows lays it out.
struct FileTime {
  uint32 low;
  uint32 high;
};
static_assert(sizeof(FileTime) == 8 && offsetof(FileTime, high) == 4);

constexpr uint64 kTicks1601To1904 = 95616288000000000ull;
constexpr uint32 kSeconds1904To1970 = 2082844800u;

// Shifts X right by n bits (left by -n for a negative n); arithmetic fills with the sign.
void AbsTimeShift(AbsTime& t, int32 n, bool arithmetic);
void AbsTimeNot(AbsTime& t);
void AbsTimeIncrement(AbsTime& t);
void AbsTimeNegate(AbsTime& t);
void AbsTimeSubtract(AbsTime& t, const AbsTime& other);
AbsTime AbsTimeFromInt32(int32 seconds);
// Infinities and not-a-number values, and finite values of 2^63 seconds or more in
// magnitude, give the largest AbsTime when positive and the smallest when negative.
AbsTime AbsTimeFromDouble(double seconds);
double AbsTimeToDouble(const AbsTime& t);
AbsTime AbsTimeFromFileTime(uint64 ticks);
// Rounded to the nearest second, ties to even; negative gives 0, not-a-number 0xFFFFFFFF.
uint32 AbsTimeToSeconds32(const AbsTime& t);

AbsTime AbsTimeNow();
// Whole seconds since 1904 now.
uint32 SecondsNow();
// The value is also stored in *out (when given).
uint32 FileTimeToSeconds32(const FileTime* fileTime, uint32* out);

extern "C" {
// Seconds since 1904-01-01 UTC now. A host function bound by name.
void GetFloat64Time(double* out);
}

// The platform's side: the system time as a file time.
uint64 SystemTimeAsFileTime();
