// Windows per-thread values: one fiber-local slot with a callback, which the system runs at
// the end of every thread.
#include <windows.h>

#include <atomic>
#include <new>

#include "threads/threadvalue.h"

namespace dk::platform {

// Keys are read on every use from every thread: each sits on a cache line of its own.
struct alignas(64) ThreadValueKey {
  DWORD index;
  ThreadEndProc onEnd;
};

namespace {

constexpr int kMaxKeys = 8;

// The slots are given back when this module goes (its static objects end, also when a DLL
// that holds it is unloaded): the system must not call back into code that is gone.
class SlotRelease {
 public:
  constexpr SlotRelease() = default;
  ~SlotRelease() {
    for (int i = 0; i < count_; ++i) FlsFree(indexes_[i].load());
  }
  bool Add(DWORD index) {
    int slot = count_.fetch_add(1);
    if (slot >= kMaxKeys) {
      count_.fetch_sub(1);
      return false;
    }
    indexes_[slot].store(index);
    return true;
  }

 private:
  std::atomic<int> count_{0};
  std::atomic<DWORD> indexes_[kMaxKeys] = {};
};

SlotRelease gSlotRelease;

ThreadValueKey gKeys[kMaxKeys];
std::atomic<int> gKeysUsed{0};

// The slot's callback also runs with the value of a thread that ends before the key is gone.
void WINAPI AtThreadEnd(void* value) {
  // The value is a pair of the procedure and the caller's value (see SetThreadValue).
  auto* pair = static_cast<void**>(value);
  if (!pair) return;
  auto onEnd = reinterpret_cast<ThreadEndProc>(pair[0]);
  void* user = pair[1];
  delete[] pair;
  if (onEnd && user) onEnd(user);
}

}  // namespace

ThreadValueKey* NewThreadValueKey(ThreadEndProc onEnd) {
  const int slot = gKeysUsed.fetch_add(1);
  if (slot >= kMaxKeys) return nullptr;
  ThreadValueKey* k = &gKeys[slot];
  k->onEnd = onEnd;
  k->index = FlsAlloc(&AtThreadEnd);
  if (k->index == FLS_OUT_OF_INDEXES) return nullptr;
  if (!gSlotRelease.Add(k->index)) {
    FlsFree(k->index);
    return nullptr;
  }
  return k;
}

void* GetThreadValue(ThreadValueKey* key) {
  auto* pair = static_cast<void**>(FlsGetValue(key->index));
  return pair ? pair[1] : nullptr;
}

bool SetThreadValue(ThreadValueKey* key, void* value) {
  auto* old = static_cast<void**>(FlsGetValue(key->index));
  if (!value) {
    if (old && !FlsSetValue(key->index, nullptr)) return false;
    delete[] old;
    return true;
  }
  if (old) {
    old[1] = value;
    return true;
  }
  auto* pair = new (std::nothrow) void*[2];
  if (!pair) return false;
  pair[0] = reinterpret_cast<void*>(key->onEnd);
  pair[1] = value;
  if (!FlsSetValue(key->index, pair)) {
    delete[] pair;
    return false;
  }
  return true;
}

}  // namespace dk::platform
