// 128-bit AbsTime arithmetic over four 32-bit words, in two 64-bit halves (no 128-bit
// integer type exists for 32-bit x86).
#include "time/abstime.h"

#include <cmath>
#include <cstring>

#include "numeric/numtypes.h"

namespace {

struct Halves {
  uint64 lo, hi;
};

// Words 0 and 1 form the low half (the fraction) and words 2 and 3 the high half (the seconds);
// Join writes them back in the same order.
Halves Split(const AbsTime& t) {
  return {uint64{t.w[0]} | uint64{t.w[1]} << 32, uint64{t.w[2]} | uint64{t.w[3]} << 32};
}

void Join(AbsTime& t, Halves h) {
  t.w[0] = static_cast<uint32>(h.lo);
  t.w[1] = static_cast<uint32>(h.lo >> 32);
  t.w[2] = static_cast<uint32>(h.hi);
  t.w[3] = static_cast<uint32>(h.hi >> 32);
}

bool Negative(const AbsTime& t) { return (t.w[3] & 0x80000000u) != 0; }

constexpr AbsTime kLargest = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x7FFFFFFFu}};
constexpr AbsTime kSmallest = {{0, 0, 0, 0x80000000u}};

}  // namespace

void AbsTimeShift(AbsTime& t, int32 n, bool arithmetic) {
  if (n == 0) return;
  // The fill is the bits shifted in from the top: all ones only for an arithmetic shift of a
  // negative value, zero otherwise. A right shift of 128 or more leaves nothing but the fill, and
  // a left shift of 128 or more leaves zero.
  const uint64 fill = arithmetic && Negative(t) ? ~uint64{0} : 0;
  Halves h = Split(t);
  if (n <= -128) {
    h = {0, 0};
  } else if (n >= 128) {
    h = {fill, fill};
  } else if (n < 0) {
    int32 left = -n;
    if (left >= 64) {
      h = {0, h.lo};
      left -= 64;
    }
    // Left shifts of 64 or more first move the low half up by a whole half, so the remaining count
    // lies in 1..63 and the shift by 64 - left never reaches 64.
    if (left > 0) h = {h.lo << left, h.hi << left | h.lo >> (64 - left)};
  } else {
    int32 right = n;
    if (right >= 64) {
      h = {h.hi, fill};
      right -= 64;
    }
    // Example: hi 0x0123456789ABCDEF and lo 0, shifted right by 4, give lo 0xF000000000000000 and
    // hi 0x00123456789ABCDE.
    if (right > 0) h = {h.lo >> right | h.hi << (64 - right), h.hi >> right | fill << (64 - right)};
  }
  Join(t, h);
}

void AbsTimeNot(AbsTime& t) {
  for (uint32& w : t.w) w = ~w;
}

void AbsTimeIncrement(AbsTime& t) {
  Halves h = Split(t);
  if (++h.lo == 0) ++h.hi;
  Join(t, h);
}

void AbsTimeNegate(AbsTime& t) {
  AbsTimeNot(t);
  AbsTimeIncrement(t);
}

void AbsTimeSubtract(AbsTime& t, const AbsTime& other) {
  const Halves a = Split(t);
  const Halves b = Split(other);
  // The borrow out of the low half is 1 exactly when a.lo < b.lo. For example, 8 seconds minus
  // 2^-64 leaves the low half all ones and 7 seconds.
  Join(t, {a.lo - b.lo, a.hi - b.hi - (a.lo < b.lo ? 1 : 0)});
}

AbsTime AbsTimeFromInt32(int32 seconds) {
  AbsTime t;
  Join(t, {0, static_cast<uint64>(static_cast<int64>(seconds))});
  return t;
}

AbsTime AbsTimeFromDouble(double x) {
  uint64 bits;
  std::memcpy(&bits, &x, sizeof bits);
  const bool negative = (bits >> 63) != 0;
  const int32 e = static_cast<int32>((bits >> 52) & 0x7FF);
  // 2^63 seconds and more do not fit: they saturate as the infinities do.
  if (e >= 1023 + 63) return negative ? kSmallest : kLargest;
  AbsTime t;
  // The 53-bit significand with its hidden bit is worth 2^(e - 1075), so on the 2^-64 scale it
  // needs a right shift of 1011 - e. For 1.0 (e 1023) that is a left shift of 12, giving 2^64, one
  // second. Bits finer than 2^-64 are dropped.
  Join(t, {(bits & ((uint64{1} << 52) - 1)) | uint64{1} << 52, 0});
  AbsTimeShift(t, 1011 - e, false);
  if (negative) AbsTimeNegate(t);
  return t;
}

double AbsTimeToDouble(const AbsTime& t) {
  static const double kScale[4] = {std::ldexp(1.0, -64), std::ldexp(1.0, -32), 1.0, std::ldexp(1.0, 32)};
  if (Negative(t)) {
    AbsTime m = t;
    AbsTimeNegate(m);
    // The smallest value is its own negation; its magnitude is 2^127 / 2^64.
    if (Negative(m)) return -std::ldexp(1.0, 63);
    return -AbsTimeToDouble(m);
  }
  // Each word is scaled by its weight, from 2^-64 up to 2^32, and the terms are added from the
  // lowest word up.
  return ((t.w[0] * kScale[0] + t.w[1] * kScale[1]) + t.w[2] * kScale[2]) + t.w[3] * kScale[3];
}

AbsTime AbsTimeFromFileTime(uint64 ticks) {
  AbsTime x;
  Join(x, {0, ticks});
  AbsTime epoch;
  Join(epoch, {0, kTicks1601To1904});
  AbsTimeSubtract(x, epoch);
  // The ticks go in the high half as a whole number, so after the 1904 epoch is subtracted the
  // double is a tick count since 1904, and times 1e-7 it is seconds. Ticks before 1904 give a
  // negative time.
  return AbsTimeFromDouble(AbsTimeToDouble(x) * 1e-7);
}

uint32 AbsTimeToSeconds32(const AbsTime& t) {
  const double seconds = AbsTimeToDouble(t);
  return seconds < 0 ? 0 : RoundToUInt32(seconds);
}

AbsTime AbsTimeNow() { return AbsTimeFromFileTime(SystemTimeAsFileTime()); }

void GetFloat64Time(double* out) {
  if (out) *out = AbsTimeToDouble(AbsTimeNow());
}

uint32 SecondsNow() {
  double now = 0;
  GetFloat64Time(&now);
  return RoundToUInt32(now);
}

uint32 FileTimeToSeconds32(const FileTime* fileTime, uint32* out) {
  const uint64 ticks = fileTime ? uint64{fileTime->low} | uint64{fileTime->high} << 32 : 0;
  const uint32 seconds = AbsTimeToSeconds32(AbsTimeFromFileTime(ticks));
  if (out) *out = seconds;
  return seconds;
}
