// Value changes delivered end to end, from the stand-in real-time library's worker thread
// through the receiver and the value-change manager to PostDKUserEvent, with 1, 100 and 10,000
// variables subscribed; the reference is the host's post alone, in the same run.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "notifications/diagramevents.h"
#include "notifications/evtexports.h"
#include "notifications/tests/notifications_fixture.h"

namespace {

using namespace kv::dkhbq::refnum;

constexpr int kBatch = 1000;

void ValueChangesEndToEnd(benchmark::State& state) {
  const int subscribed = static_cast<int>(state.range(0));
  testing::UseEngine();
  ReduvizTest_Reset();
  uint32_t event = testing::NewValueChangeEvent();
  testing::Events().KeepUserEvents(event, 0);
  testing::HostArrays arrays;
  std::vector<std::string> urls;
  std::vector<int32_t> ids;
  for (int i = 1; i <= subscribed; ++i) {
    urls.push_back("\\\\m\\Plant\\v" + std::to_string(i));
    ids.push_back(i);
  }
  int32_t context = 0;
  if (EVT_EnableValueChangeNotifications(&event) != 0 ||
      EVT_RequestValueChangeNotifications(&event, &context, arrays.Urls(urls), arrays.Ids(ids),
                                          0) != 0) {
    state.SkipWithError("the variables could not be subscribed");
    return;
  }
  std::vector<testing::QueuedSample> batch;
  for (int i = 0; i < kBatch; ++i) batch.push_back({double(i), uint32_t(i)});

  int32_t id = 1;
  int64_t delivered = 0;
  for (auto _ : state) {
    // One variable's burst of changes, one notification each; the variables take turns.
    testing::Queue(id, batch, false);
    ReduvizTest_WaitDelivered(60000);
    id = id % subscribed + 1;
    delivered += kBatch;
  }
  if (testing::Events().UserEventPosts(event) != delivered) {
    state.SkipWithError("not every value change was posted");
  }
  state.SetItemsProcessed(delivered);
  EVT_DisableValueChangeNotifications(&event);
}
BENCHMARK(ValueChangesEndToEnd)->Arg(1)->Arg(100)->Arg(10000)->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The reference: the host's post of the same event data, called directly.
void HostPostAlone(benchmark::State& state) {
  testing::UseEngine();
  uint32_t event = testing::NewValueChangeEvent();
  testing::Events().KeepUserEvents(event, 0);
  ValueChangeEventData data{};
  int64_t posted = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      data.id = i;
      benchmark::DoNotOptimize(kv::hbq::dk::tagbind::PostDKUserEvent(event, &data));
    }
    posted += kBatch;
  }
  state.SetItemsProcessed(posted);
}
BENCHMARK(HostPostAlone)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
