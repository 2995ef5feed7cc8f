// Tagbind loaded as a host program loads it, from a program whose resource folder holds the
// tag-configuration library: the load succeeds, and Tagbind ends with the process's normal
// exit or with an unload while a value-change manager still delivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "binding/tests/engine_fixture.h"
#include "library/tests/hosted/watchdog.h"
#include "notifications/tests/notifications_fixture.h"
#include "osdep/modules.h"

namespace kv::dkhbq::refnum {
namespace {

namespace engine = kv::hbq::dk::testing;
using testing::PostedEvent;
using testing::QueuedSample;

constexpr int32_t kId = 17;

// Tagbind as the host has it: loaded from its file, told the engine's module, its value-change
// exports found by name. Nothing unloads it but Unload: a host may leave it to the process's end.
class HostedTagbind {
 public:
  HostedTagbind() : module_(engine::LoadLibraryAt(TAGBIND_FILE)) {
    if (!module_) return;
    auto* setModule = Find<void(void*)>("SetDKRTModule");
    enable_ = Find<decltype(EVT_EnableValueChangeNotifications)>(
        "EVT_EnableValueChangeNotifications");
    request_ = Find<decltype(EVT_RequestValueChangeNotifications)>(
        "EVT_RequestValueChangeNotifications");
    if (setModule) setModule(engine::Dkrt());
  }

  // Tagbind's own set-up succeeded: the tag-configuration library stays in the process only
  // when it loaded with both entries and the property table was built.
  bool Loaded() const {
    return module_ && enable_ && request_ && kv::hbq::osdep::FindLoadedModule("kvtagdk.dll");
  }

  // A manager for event with one subscription (kId), and the samples delivered and posted.
  bool Deliver(uint32_t event, const std::vector<QueuedSample>& samples) {
    testing::HostArrays arrays;
    int32_t context = 0;
    if (enable_(&event) != 0) return false;
    if (request_(&event, &context, arrays.Urls({"\\\\Rig7\\Plant\\Pressure"}), arrays.Ids({kId}),
                 0) != 0) {
      return false;
    }
    return testing::Queue(kId, samples, false) == 1 && ReduvizTest_WaitDelivered(10000) == 1;
  }

  // An unload that does not end within a minute ends the process, failing the test.
  void Unload() {
    testing::Watchdog watchdog(60, "Tagbind's unload with a manager enabled");
    engine::FreeLibraryAt(std::exchange(module_, nullptr));
  }

 private:
  template <typename F>
  F* Find(const char* name) {
    return reinterpret_cast<F*>(kv::hbq::osdep::FindSymbol(module_, name));
  }

  kv::hbq::osdep::ModuleHandle module_;
  decltype(EVT_EnableValueChangeNotifications)* enable_ = nullptr;
  decltype(EVT_RequestValueChangeNotifications)* request_ = nullptr;
};

// Samples told apart by their extra word.
std::vector<QueuedSample> Samples(int32_t first, int32_t count) {
  std::vector<QueuedSample> samples;
  for (int32_t extra = first; extra < first + count; ++extra) {
    QueuedSample sample{1.5 * extra};
    sample.extra = extra;
    samples.push_back(sample);
  }
  return samples;
}

// How a process that loaded Tagbind comes to its normal exit.
enum class Before { kNothing, kDelivery, kUnloadWhileDelivering };

// Runs in a process of its own: loads Tagbind, does what is asked, and ends the process
// through its normal exit.
void ExitAfterLoading(Before before) {
  testing::UseEngine();
  HostedTagbind tagbind;
  if (!tagbind.Loaded()) std::exit(2);
  if (before != Before::kNothing &&
      !tagbind.Deliver(testing::NewValueChangeEvent(), Samples(0, 3))) {
    std::exit(3);
  }
  if (before == Before::kUnloadWhileDelivering) {
    testing::Queue(kId, Samples(3, 2), false);
    tagbind.Unload();
  }
  std::exit(0);
}

TEST(HostedTagbindTest, AProcessThatLoadedTagbindExitsCleanly) {
  // A fresh process for each case: Tagbind must not be in it before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* label;
    Before before;
  };
  for (const Case& c : {Case{"loaded only", Before::kNothing},
                        Case{"a manager delivering", Before::kDelivery},
                        Case{"unloaded while a manager delivers", Before::kUnloadWhileDelivering}}) {
    SCOPED_TRACE(c.label);
    // The sanitizers' reports at the end fail the exit code and fill the error stream.
    EXPECT_EXIT(ExitAfterLoading(c.before), ::testing::ExitedWithCode(0), "^$");
  }
}

TEST(HostedTagbindTest, UnloadWithAManagerDeliveringEndsAndKeepsThePostedEvents) {
  testing::UseEngine();
  ReduvizTest_Reset();
  HostedTagbind tagbind;
  ASSERT_TRUE(tagbind.Loaded());
  uint32_t event = testing::NewValueChangeEvent();
  ASSERT_TRUE(tagbind.Deliver(event, Samples(0, 3)));
  // More values on their way while the library goes.
  testing::Queue(kId, Samples(3, 2), false);
  tagbind.Unload();
  ReduvizTest_WaitDelivered(10000);
  std::vector<PostedEvent> events = testing::TakeEvents(event);
  ASSERT_GE(events.size(), 3u);
  for (size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].data.id, kId);
    EXPECT_EQ(events[i].data.extra, static_cast<int32_t>(i));
  }
}

}  // namespace
}  // namespace kv::dkhbq::refnum
