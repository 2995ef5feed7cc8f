// Value-change managers enabled, subscribed, cancelled and disabled on several threads while
// the stand-in real-time library delivers on its own: nothing is lost, leaked or reported, and
// every event posted names a subscription of its own event reference.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include "binding/tests/engine_fixture.h"
#include "dozara_testing.h"
#include "notifications/diagramevents.h"
#include "notifications/evtexports.h"
#include "notifications/tests/notifications_fixture.h"

namespace kv::dkhbq::refnum {
namespace {

using kv::hbq::dk::testing::Engine;

TEST(ValueChangeThreadsTest, EnablingAndDisablingWhileValuesArrive) {
  testing::UseEngine();
  ReduvizTest_Reset();
  DozaraTest_Reset();
  testing::ReportCatcher reports;
  testing::HostArrays arrays;
  constexpr int kThreads = 4;
  constexpr int kRounds = 25;

  std::vector<uint32_t> events(kThreads);
  for (uint32_t& event : events) event = testing::NewValueChangeEvent();
  EVTStringArrayHandle urls = arrays.Urls({"\\\\m\\p\\a", "\\\\m\\p\\b", "\\\\m\\p\\c"});
  EVTIdArrayHandle ids = arrays.Ids({1, 2, 3});
  EVTIdArrayHandle cancelled = arrays.Ids({2});
  std::atomic<bool> stop{false};
  std::atomic<int> failures{0};

  // Values keep arriving for every id any thread subscribes, in bursts a little apart: a
  // drain loop holds the registry lock for as long as its item keeps bringing new samples.
  std::thread feeder([&] {
    for (int burst = 0; burst < 2000 && !stop; ++burst) {
      for (int32_t id = 1; id <= 3; ++id) testing::Queue(id, {{double(id)}, {id + 0.5}}, true);
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      uint32_t event = events[size_t(t)];
      int32_t context = 0;
      for (int round = 0; round < kRounds; ++round) {
        if (EVT_EnableValueChangeNotifications(&event) != 0) ++failures;
        if (EVT_RequestValueChangeNotifications(&event, &context, urls, ids,
                                                uint32_t(round % 2)) != 0) {
          ++failures;
        }
        std::this_thread::yield();
        if (EVT_CancelValueChangeNotifications(&event, cancelled) != 0) ++failures;
        if (EVT_DisableValueChangeNotifications(&event) != 0) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  stop = true;
  feeder.join();
  EXPECT_EQ(ReduvizTest_WaitDelivered(10000), 1);

  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(testing::Reports().empty()) << testing::Reports().front();
  EXPECT_EQ(TheDiagramEvents().Count(), 0u);
  EXPECT_EQ(ReduvizTest_LiveRealTimes(), 0);
  EXPECT_EQ(ReduvizTest_LiveItems(), 0);
  EXPECT_EQ(Engine().LiveVariants(), 0);
  EXPECT_EQ(Engine().CleanupProcCount(), 0);
  for (uint32_t event : events) {
    for (const testing::PostedEvent& posted : testing::TakeEvents(event)) {
      EXPECT_TRUE(posted.data.id == 1 || posted.data.id == 2 || posted.data.id == 3);
      EXPECT_NE(posted.data.variant, nullptr);
    }
  }
}

}  // namespace
}  // namespace kv::dkhbq::refnum
