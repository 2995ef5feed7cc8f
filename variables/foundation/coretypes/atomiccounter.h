// AtomicCounter: a signed 32-bit counter changed by interlocked read-modify-writes.
#pragma once

#include <atomic>
#include <cstdint>

namespace kv::hbq {

class AtomicCounter {
 public:
  explicit AtomicCounter(std::int32_t initial = 0) : value_(initial) {}
  // Copying is removed, so each counter stays one shared location.
  AtomicCounter(const AtomicCounter&) = delete;
  AtomicCounter& operator=(const AtomicCounter&) = delete;

  // The new value.
  std::int32_t Increment() { return value_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  // The new value, so a caller can tell which decrement reached 0, as
  // RefCountedImplementation::Release does.
  std::int32_t Decrement() { return value_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
  std::int32_t Value() const { return value_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::int32_t> value_;
};

// The counter is a bare 32-bit word whose operations need no lock behind them.
static_assert(sizeof(AtomicCounter) == 4 && std::atomic<std::int32_t>::is_always_lock_free);

}  // namespace kv::hbq
