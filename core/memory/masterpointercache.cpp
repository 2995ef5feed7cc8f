// The per-thread caches of free master pointers.
#include "memory/masterpointercache.h"

#include <atomic>
#include <cstdlib>

#include "threads/threadvalue.h"

namespace {

using namespace dk::memory;

// Each thread keeps a few free master pointers of its own, chained like the zone's free list
// (bit 0 set, so the handle check sees them as free), and moves them to and from the zone's
// list in batches under the zone lock. Taking and returning a master pointer thus costs no
// interlocked instruction most of the time, and threads that allocate at once do not queue
// on the zone lock. A cache of an earlier zone (before a Stop) is dropped untouched.
constexpr int32 kCacheBatch = 64;

constinit std::atomic<uint32> gZoneGeneration{0};

// Each thread writes its cache all the time: the fields sit in the middle of a record of
// twice a cache line, so that the line holding them belongs to this record alone whatever
// the heap's alignment (no false sharing between threads).
constexpr size_t kCacheLine = 64;

struct MasterPointerCache {
  char before[kCacheLine];
  UPtr* head;
  int32 count;
  uint32 generation;
  char after[kCacheLine - sizeof(UPtr*) - 2 * sizeof(uint32)];

  // The cache of this zone's life; an older one is forgotten.
  void Validate() {
    const uint32 current = gZoneGeneration.load(std::memory_order_acquire);
    if (generation != current) {
      head = nullptr;
      count = 0;
      generation = current;
    }
  }
};

// Cuts the first n master pointers off a chain that holds at least n.
UPtr* CutChain(UPtr* first, int32 n, UPtr** rest) {
  UPtr* last = first;
  for (int32 i = 1; i < n; ++i) last = NextFree(last);
  *rest = NextFree(last);
  return last;
}

// The calling thread's cache, read on every take and return; the thread-value key behind it
// only serves to hand the cache back when the thread ends.
constinit thread_local MasterPointerCache* tThreadCache = nullptr;

// A thread that ends gives its master pointers back to the zone.
void ReturnThreadCache(void* value) {
  auto* cache = static_cast<MasterPointerCache*>(value);
  if (tThreadCache == cache) tThreadCache = nullptr;
  DSZone* zone = CurrentZone();
  if (zone && cache->head && cache->generation == gZoneGeneration.load(std::memory_order_acquire)) {
    UPtr* rest = nullptr;
    GiveBack(zone, cache->head, CutChain(cache->head, cache->count, &rest));
  }
  std::free(cache);
}

dk::platform::ThreadValueKey* CacheKey() {
  static dk::platform::ThreadValueKey* const key = dk::platform::NewThreadValueKey(&ReturnThreadCache);
  return key;
}

[[gnu::noinline]] MasterPointerCache* NewThreadCache(dk::platform::ThreadValueKey* key) {
  auto* cache = static_cast<MasterPointerCache*>(std::malloc(sizeof(MasterPointerCache)));
  if (!cache) return nullptr;
  cache->head = nullptr;
  cache->count = 0;
  cache->generation = gZoneGeneration.load(std::memory_order_acquire);
  if (!dk::platform::SetThreadValue(key, cache)) {
    std::free(cache);
    return nullptr;
  }
  return cache;
}

// The calling thread's cache, made on first use; nullptr when none can be had, and then the
// thread works on the zone's free list directly.
[[gnu::noinline]] MasterPointerCache* FindThreadCache() {
  dk::platform::ThreadValueKey* key = CacheKey();
  if (!key) return nullptr;
  auto* cache = static_cast<MasterPointerCache*>(dk::platform::GetThreadValue(key));
  if (!cache) cache = NewThreadCache(key);
  tThreadCache = cache;
  return cache;
}

inline MasterPointerCache* ThreadCache() {
  MasterPointerCache* cache = tThreadCache;
  if (!cache) [[unlikely]]
    cache = FindThreadCache();
  if (cache) cache->Validate();
  return cache;
}

// Moves a batch from the zone's free list (adding a block when it is empty) into the cache.
bool RefillCache(DSZone* zone, MasterPointerCache& cache) {
  UPtr* first = nullptr;
  UPtr* last = nullptr;
  const int32 n = TakeChainFromZone(zone, kCacheBatch, &first, &last);
  if (n == 0) return false;
  StoreMaster(last, FreeLink(cache.head));
  cache.head = first;
  cache.count += n;
  return true;
}

UPtr* PopCache(MasterPointerCache& cache) {
  UPtr* mp = cache.head;
  cache.head = NextFree(mp);
  --cache.count;
  StoreMaster(mp, nullptr);
  return mp;
}

[[gnu::noinline]] UPtr* RefillAndTake(DSZone* zone, MasterPointerCache& cache) {
  return RefillCache(zone, cache) ? PopCache(cache) : nullptr;
}

[[gnu::noinline]] void FlushCache(DSZone* zone, MasterPointerCache& cache) {
  UPtr* first = cache.head;
  UPtr* last = CutChain(first, kCacheBatch, &cache.head);
  cache.count -= kCacheBatch;
  GiveBack(zone, first, last);
}

}  // namespace

namespace dk::memory {

UPtr* TakeMasterPointer(DSZone* zone) {
  MasterPointerCache* cache = ThreadCache();
  if (!cache) [[unlikely]]
    return TakeFromZone(zone);
  if (!cache->head) [[unlikely]]
    return RefillAndTake(zone, *cache);
  return PopCache(*cache);
}

void ReturnMasterPointer(DSZone* zone, UPtr* mp) {
  MasterPointerCache* cache = ThreadCache();
  if (!cache) [[unlikely]] {
    GiveBack(zone, mp, mp);
    return;
  }
  StoreMaster(mp, FreeLink(cache->head));
  cache->head = mp;
  if (++cache->count > 2 * kCacheBatch) [[unlikely]]
    FlushCache(zone, *cache);
}

void DropThreadCaches() { gZoneGeneration.fetch_add(1, std::memory_order_acq_rel); }

int32 ThreadCachedMasterPointers() {
  MasterPointerCache* cache = ThreadCache();
  return cache ? cache->count : 0;
}

}  // namespace dk::memory
