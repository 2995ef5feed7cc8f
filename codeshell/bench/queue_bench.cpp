// Enqueue-and-dequeue pairs through the queue module's run routine, as the host calls it, with
// the stand-in engine as host, against a std::deque of strings under a std::mutex.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <string>

#include "../tests/queuenode.h"

namespace {

using namespace dk::codeshell::testing;
using RunQueue = MgErr(uint16*, int32*, uint32*, LStrHandle*, int32*, int32*, int32*, int32*, int32*, LStrHandle*,
                       dk::codeshell::rt::Array1DHandle<LStrHandle>*);

// Both benchmarks move this same 35-character string, so their per-pair costs can be compared.
const std::string kText = "a queued element of moderate length";

void BM_ModulePairs(benchmark::State& state) {
  UseQueueNode();
  // If the module fails to load, the benchmark is skipped rather than calling a routine that was
  // never bound.
  if (QueueModule().Load() != 0) {
    state.SkipWithError("load failed");
    return;
  }
  {
    QueueNode node;
    // One queue is obtained for the whole run, and every iteration uses its refnum.
    const uint32 q = node.Obtain("bench", 0);
    auto run = QueueModule().Routine<RunQueue>(dk::codeshell::kRunSlot);
    LStrHandle in = NewString(kText);
    LStrHandle out = nullptr;
    for (auto _ : state) {
      for (uint16 op : {uint16{kQEnqueue}, uint16{kQDequeue}}) {
        // The run routine writes the wait result back into flags. Resetting flags to 0 makes every
        // call a fresh step that is neither waiting nor marked as nothing; refnum is reloaded the
        // same way.
        node.flags = 0;
        node.refnum = q;
        // An enqueue reads from in, and a dequeue writes into out. out starts null and is filled
        // by the first dequeue.
        LStrHandle* element = op == kQEnqueue ? &in : &out;
        run(&op, &node.error, &node.refnum, &node.name, &node.flags, &node.occurrence, &node.count, &node.consumers,
            &node.producers, element, &node.array);
      }
    }
    // Each pair leaves the queue empty, and the last dequeued element must equal the enqueued
    // text.
    if (Text(out) != kText) state.SkipWithError("wrong element");
    DisposeString(in);
    DisposeString(out);
  }
  QueueModule().Unload();
  // One item means one enqueue-and-dequeue pair.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ModulePairs);

// The comparison case takes the lock twice per pair, once for each operation, just as the module
// takes its frame lock once per run call.
void BM_DequeUnderMutexPairs(benchmark::State& state) {
  std::deque<std::string> queue;
  std::mutex lock;
  std::string out;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> hold(lock);
      queue.push_back(kText);
    }
    {
      std::lock_guard<std::mutex> hold(lock);
      out = queue.front();
      queue.pop_front();
    }
    // This keeps the copy into out from being optimized away.
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DequeUnderMutexPairs);

}  // namespace

BENCHMARK_MAIN();
