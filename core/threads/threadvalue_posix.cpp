// POSIX per-thread values: one pthread key with a destructor.
#include <pthread.h>

#include <atomic>

#include "threads/threadvalue.h"

namespace dk::platform {

// Keys are read on every use from every thread: each sits on a cache line of its own, away
// from anything that threads write.
struct alignas(64) ThreadValueKey {
  pthread_key_t key;
};

namespace {
constexpr int kMaxKeys = 8;
ThreadValueKey gKeys[kMaxKeys];
std::atomic<int> gKeysUsed{0};
}  // namespace

ThreadValueKey* NewThreadValueKey(ThreadEndProc onEnd) {
  const int slot = gKeysUsed.fetch_add(1);
  if (slot >= kMaxKeys) return nullptr;
  ThreadValueKey* k = &gKeys[slot];
  return pthread_key_create(&k->key, onEnd) == 0 ? k : nullptr;
}

void* GetThreadValue(ThreadValueKey* key) { return pthread_getspecific(key->key); }

bool SetThreadValue(ThreadValueKey* key, void* value) { return pthread_setspecific(key->key, value) == 0; }

}  // namespace dk::platform
