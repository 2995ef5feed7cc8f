// Cookie jars against std::unordered_map: making, looking up and disposing records.
#include <benchmark/benchmark.h>

#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "cookies/cookies.h"

namespace {

// Each timed iteration makes, finds or disposes this many records, and SetItemsProcessed counts
// them, so rates come out per record.
constexpr int kBatch = 1000;

template <size_t N>
using Record = std::array<uint8, N>;

// A lock that does nothing, giving the map's cost without synchronization next to the std::mutex
// variant.
struct NoLock {
  void lock() {}
  void unlock() {}
};

// The record table a caller would otherwise keep: ids from a counter. Measured bare and, as
// the equivalent of the jar's thread-safe table, under a std::mutex.
template <size_t N, typename Mutex>
class MapTable {
 public:
  uint32 Add(const Record<N>& r) {
    std::lock_guard hold(mutex_);
    records_.emplace(next_, r);
    return next_++;
  }
  Record<N>* Find(uint32 id) {
    std::lock_guard hold(mutex_);
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
  }
  bool Remove(uint32 id, Record<N>* out) {
    std::lock_guard hold(mutex_);
    auto it = records_.find(id);
    if (it == records_.end()) return false;
    *out = it->second;
    records_.erase(it);
    return true;
  }

 private:
  Mutex mutex_;
  std::unordered_map<uint32, Record<N>> records_;
  uint32 next_ = 1;
};

// A shuffled order of lookups, so that neither side is helped by walking in index order.
std::vector<size_t> LookupOrder() {
  std::vector<size_t> order(kBatch);
  // A fixed seed gives the same order on every run and for both sides.
  uint32 state = 12345;
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Fisher-Yates shuffle: position i swaps with one in [0, i], picked from the generator state
  // shifted right by 8.
  for (size_t i = order.size() - 1; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    std::swap(order[i], order[(state >> 8) % (i + 1)]);
  }
  return order;
}

template <size_t N>
void BM_JarNew(benchmark::State& state) {
  MCJar jar = MCNewBigJar(N);
  std::vector<MCCookie> cookies(kBatch);
  const Record<N> r{};
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) cookies[i] = MCNewCookie(jar, &r);
    // Only making is timed. Disposing under pause frees the slots; without it the jar's 1024 ×
    // 1024 slots would run out after about a thousand iterations.
    state.PauseTiming();
    for (MCCookie c : cookies) MCDisposeCookie(jar, c, nullptr);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  MCDisposeJar(jar);
}

template <size_t N, typename Mutex>
void BM_MapNew(benchmark::State& state) {
  MapTable<N, Mutex> table;
  std::vector<uint32> ids(kBatch);
  const Record<N> r{};
  Record<N> out;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) ids[i] = table.Add(r);
    state.PauseTiming();
    // Removing under pause empties the map between iterations, as the jar side does.
    for (uint32 id : ids) table.Remove(id, &out);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

template <size_t N>
void BM_JarGetInfoPtr(benchmark::State& state) {
  MCJar jar = MCNewBigJar(N);
  std::vector<MCCookie> cookies(kBatch);
  const Record<N> r{};
  for (MCCookie& c : cookies) c = MCNewCookie(jar, &r);
  const std::vector<size_t> order = LookupOrder();
  for (auto _ : state) {
    for (size_t i : order) {
      UPtr p;
      // The lookup reads the slot without taking the jar's lock, and DoNotOptimize keeps the
      // pointer from being discarded.
      MCGetCookieInfoPtr(jar, cookies[i], &p);
      benchmark::DoNotOptimize(p);
    }
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  MCDisposeJar(jar);
}

template <size_t N, typename Mutex>
void BM_MapFind(benchmark::State& state) {
  MapTable<N, Mutex> table;
  std::vector<uint32> ids(kBatch);
  const Record<N> r{};
  for (uint32& id : ids) id = table.Add(r);
  const std::vector<size_t> order = LookupOrder();
  for (auto _ : state) {
    for (size_t i : order) benchmark::DoNotOptimize(table.Find(ids[i]));
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

template <size_t N>
void BM_JarDispose(benchmark::State& state) {
  MCJar jar = MCNewBigJar(N);
  std::vector<MCCookie> cookies(kBatch);
  const Record<N> r{};
  Record<N> out;
  for (auto _ : state) {
    // Making is untimed here, so only disposal with its copy of the record is measured.
    state.PauseTiming();
    for (MCCookie& c : cookies) c = MCNewCookie(jar, &r);
    state.ResumeTiming();
    // Each record is copied out on disposal, just as Remove copies into out.
    for (MCCookie c : cookies) MCDisposeCookie(jar, c, &out);
  }
  // out is marked as used once after the loop, so the copies cannot be dropped.
  benchmark::DoNotOptimize(out);
  state.SetItemsProcessed(state.iterations() * kBatch);
  MCDisposeJar(jar);
}

template <size_t N, typename Mutex>
void BM_MapDispose(benchmark::State& state) {
  MapTable<N, Mutex> table;
  std::vector<uint32> ids(kBatch);
  const Record<N> r{};
  Record<N> out;
  for (auto _ : state) {
    state.PauseTiming();
    for (uint32& id : ids) id = table.Add(r);
    state.ResumeTiming();
    for (uint32 id : ids) table.Remove(id, &out);
  }
  benchmark::DoNotOptimize(out);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

// For each record size, registers the jar against the map bare and under a std::mutex, for making,
// finding and disposing.
#define DK_COOKIE_BENCHMARKS(N)         \
  BENCHMARK(BM_JarNew<N>);              \
  BENCHMARK(BM_MapNew<N, NoLock>);      \
  BENCHMARK(BM_MapNew<N, std::mutex>);  \
  BENCHMARK(BM_JarGetInfoPtr<N>);       \
  BENCHMARK(BM_MapFind<N, NoLock>);     \
  BENCHMARK(BM_MapFind<N, std::mutex>); \
  BENCHMARK(BM_JarDispose<N>);          \
  BENCHMARK(BM_MapDispose<N, NoLock>);  \
  BENCHMARK(BM_MapDispose<N, std::mutex>)

// The jar stores and loads 4-byte records as one atomic word and 24-byte records by memcpy, so
// both paths are measured.
DK_COOKIE_BENCHMARKS(4);
DK_COOKIE_BENCHMARKS(24);

}  // namespace
