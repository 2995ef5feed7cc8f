// The EVT_ exports end to end: value changes from the stand-in real-time library posted to the
// stand-in engine's user events, drain mode, the argument checks and the edge cases of
// requests, the host's cleanup, and failures in every outside call.
#include "notifications/evtexports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/tests/engine_fixture.h"
#include "dozara_testing.h"
#include "exceptions/exceptions.h"
#include "notifications/diagramevents.h"
#include "notifications/tests/notifications_fixture.h"
#include "time/absolutetime.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;
using kv::hbq::dk::testing::Engine;
using testing::PostedEvent;
using testing::QueuedSample;

constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x8ABC700F);

class EvtExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseEngine();
    ReduvizTest_Reset();
    DozaraTest_Reset();
    event_ = testing::NewValueChangeEvent();
  }
  void TearDown() override {
    for (uint32_t event : enabled_) EXPECT_EQ(EVT_DisableValueChangeNotifications(&event), 0);
    EXPECT_EQ(TheDiagramEvents().Count(), 0u);
    EXPECT_EQ(ReduvizTest_LiveRealTimes(), 0);
    EXPECT_EQ(ReduvizTest_LiveItems(), 0);
    EXPECT_EQ(Engine().LiveVariants(), 0);
  }

  void Enable(uint32_t event) {
    ASSERT_EQ(EVT_EnableValueChangeNotifications(&event), 0);
    enabled_.push_back(event);
  }
  int32_t Request(const std::vector<std::string>& urls, const std::vector<int32_t>& ids,
                  uint32_t mode = 0) {
    int32_t context = 0;
    return EVT_RequestValueChangeNotifications(&event_, &context, arrays_.Urls(urls),
                                               arrays_.Ids(ids), mode);
  }
  std::vector<PostedEvent> Delivered() {
    EXPECT_EQ(ReduvizTest_WaitDelivered(10000), 1);
    return testing::TakeEvents(event_);
  }
  static std::u16string LastUrl() {
    char16_t text[256] = {};
    ReduvizTest_LastUrl(text, 256);
    return text;
  }
  static double ValueOf(const PostedEvent& posted) {
    // The block of a double: the total size, the code 0x0402, eight bytes.
    double value = 0;
    if (posted.value.size() >= 14) std::memcpy(&value, posted.value.data() + 6, sizeof value);
    return value;
  }

  testing::ReportCatcher reports_;
  testing::HostArrays arrays_;
  uint32_t event_ = 0;
  std::vector<uint32_t> enabled_;
};

TEST_F(EvtExportsTest, AValueChangeArrivesAsAnEventWithEveryPart) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\Rig7\\Plant\\Pressure"}, {17}), 0);
  EXPECT_EQ(LastUrl(), u"\\\\Rig7\\Plant\\Pressure");  // an alias the host cannot resolve
  uint64_t fileTime = 132000000000000000ull;
  ASSERT_EQ(testing::Queue(17, {{2.5, 0x80000000u, 7, -3, fileTime}}, false), 1);
  std::vector<PostedEvent> events = Delivered();
  ASSERT_EQ(events.size(), 1u);
  const auto& data = events[0].data;
  EXPECT_EQ(data.id, 17);
  EXPECT_NE(data.variant, nullptr);
  EXPECT_EQ(data.valueType, 2);
  EXPECT_EQ(ValueOf(events[0]), 2.5);
  kv::hbq::AbsTime time = kv::hbq::AbsTime::FromFileTime(fileTime);
  EXPECT_EQ(data.timeSeconds, time.seconds);
  EXPECT_EQ(data.timeFraction, time.fraction);
  EXPECT_EQ(data.status[0], 0x80000000u);
  EXPECT_EQ(data.status[1], 7u);
  EXPECT_EQ(data.extra, -3);
  EXPECT_TRUE(testing::Reports().empty());
}

TEST_F(EvtExportsTest, ArgumentsAreCheckedFirst) {
  uint32_t zero = 0;
  for (uint32_t* event : {static_cast<uint32_t*>(nullptr), &zero}) {
    EXPECT_EQ(EVT_EnableValueChangeNotifications(event), kInvalidArgument);
    EXPECT_EQ(EVT_RequestValueChangeNotifications(event, nullptr, arrays_.Urls({"\\\\m\\p\\v"}),
                                                  arrays_.Ids({1}), 0),
              kInvalidArgument);
    EXPECT_EQ(EVT_CancelValueChangeNotifications(event, arrays_.Ids({1})), kInvalidArgument);
    EXPECT_EQ(EVT_DisableValueChangeNotifications(event), kInvalidArgument);
  }
  EXPECT_EQ(TheDiagramEvents().Count(), 0u);
  EXPECT_EQ(ReduvizTest_CallCount("NewOrbelRealTime"), 0);
  EXPECT_TRUE(testing::Reports().empty());
}

TEST_F(EvtExportsTest, EdgeCasesOfTheRequests) {
  // Never enabled: an empty request is no error, a request with URLs is.
  EXPECT_EQ(Request({}, {}), 0);
  EXPECT_EQ(EVT_RequestValueChangeNotifications(&event_, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(Request({"\\\\m\\p\\v"}, {1}), kInvalidArgument);
  EXPECT_EQ(EVT_CancelValueChangeNotifications(&event_, arrays_.Ids({})), 0);
  EXPECT_EQ(EVT_CancelValueChangeNotifications(&event_, arrays_.Ids({1})), kInvalidArgument);
  EXPECT_EQ(EVT_DisableValueChangeNotifications(&event_), 0);

  Enable(event_);
  EXPECT_EQ(Request({"\\\\m\\p\\a", "\\\\m\\p\\b", "\\\\m\\p\\c"}, {1, 2}), kInvalidArgument);
  EXPECT_EQ(ReduvizTest_CallCount("Subscribe"), 0);
  // A bare name, a machine alone and a duplicate id are skipped; the rest are subscribed.
  EXPECT_EQ(Request({"Pressure", "\\\\m", "\\\\m\\p\\a", "\\\\m\\p\\b", "\\\\.\\p\\c"},
                    {1, 2, 3, 3, 4}),
            0);
  EXPECT_EQ(ReduvizTest_CallCount("Subscribe"), 2);
  EXPECT_EQ(testing::Queue(3, {{1}}, false), 1);
  EXPECT_EQ(testing::Queue(4, {{2}}, false), 1);
  EXPECT_EQ(testing::Queue(1, {{3}}, false), 0);
  EXPECT_EQ(Delivered().size(), 2u);
  EXPECT_TRUE(testing::Reports().empty());
}

TEST_F(EvtExportsTest, EnablingTwiceKeepsTheFirstManagerAndItsSubscriptions) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\m\\p\\v"}, {5}), 0);
  uint32_t again = event_;
  EXPECT_EQ(EVT_EnableValueChangeNotifications(&again), 0);
  EXPECT_EQ(ReduvizTest_CallCount("NewOrbelRealTime"), 1);
  EXPECT_EQ(testing::Queue(5, {{9}}, false), 1);
  EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(EvtExportsTest, CancelledAndDisabledSubscriptionsPostNothing) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\m\\p\\a", "\\\\m\\p\\b"}, {1, 2}), 0);
  // A notification already under way when the item goes finds nothing to read: no event.
  ReduvizTest_LateDelivery(1);
  EXPECT_EQ(EVT_CancelValueChangeNotifications(&event_, arrays_.Ids({1, 99})), 0);
  EXPECT_EQ(ReduvizTest_LiveItems(), 1);
  EXPECT_EQ(testing::Queue(1, {{1}}, false), 0);
  EXPECT_TRUE(Delivered().empty());
  EXPECT_EQ(ReduvizTest_CallCount("Notify"), 1);

  ReduvizTest_LateDelivery(2);
  uint32_t event = event_;
  EXPECT_EQ(EVT_DisableValueChangeNotifications(&event), 0);
  enabled_.clear();
  EXPECT_TRUE(Delivered().empty());
  EXPECT_EQ(Request({"\\\\m\\p\\a"}, {1}), kInvalidArgument);
  EXPECT_EQ(Engine().CleanupProcCount(), 0);
}

TEST_F(EvtExportsTest, DrainModePostsTheQueuedBurst) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\m\\p\\a"}, {1}), 0);
  // Without drain mode a burst notified once posts one event.
  ASSERT_EQ(testing::Queue(1, {{1}, {2}, {3}}, true), 1);
  EXPECT_EQ(Delivered().size(), 1u);
  ReduvizTest_Reset();

  // A request with a mode turns drain mode on for every id of the manager.
  ASSERT_EQ(Request({"\\\\m\\p\\b"}, {2}, 1), 0);
  ASSERT_EQ(testing::Queue(1, {{4}, {5}, {5}, {6}}, true), 1);
  std::vector<PostedEvent> events = Delivered();
  ASSERT_EQ(events.size(), 2u);  // the repeat of 5 ends the loop
  EXPECT_EQ(ValueOf(events[0]), 4);
  EXPECT_EQ(ValueOf(events[1]), 5);

  ReduvizTest_Reset();
  ASSERT_EQ(testing::Queue(2, {{7}, {8, 1}, {8, 2, 0, 0, 0, kReadStatus}}, true), 1);
  events = Delivered();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(ValueOf(events[2]), 8);
  EXPECT_EQ(events[2].data.status[0], 2u);
  // The loop read once more and found the queue empty.
  EXPECT_EQ(ReduvizTest_CallCount("Read"), 4);
}

TEST_F(EvtExportsTest, ARefusedPostEndsTheDrainAndEveryLaterDelivery) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\m\\p\\a"}, {1}, 1), 0);
  testing::Events().FailAfter("PostDKUserEvent", 1, 5);
  ASSERT_EQ(testing::Queue(1, {{1}, {2}, {3}, {4}}, true), 1);
  EXPECT_EQ(Delivered().size(), 1u);
  EXPECT_EQ(ReduvizTest_CallCount("Read"), 2);
  EXPECT_EQ(Engine().CallCount("PostDKUserEvent"), 2);

  ASSERT_EQ(testing::Queue(1, {{5}}, false), 1);
  EXPECT_TRUE(Delivered().empty());
  EXPECT_EQ(ReduvizTest_CallCount("Read"), 2);
  EXPECT_TRUE(testing::Reports().empty());
}

TEST_F(EvtExportsTest, TheHostsCleanupDisablesTheManager) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\m\\p\\a"}, {1}), 0);
  EXPECT_EQ(Engine().CleanupProcCount(), 1);
  EXPECT_EQ(Engine().RunCleanupProcs(), 1);
  enabled_.clear();
  EXPECT_EQ(TheDiagramEvents().Count(), 0u);
  EXPECT_EQ(Engine().CleanupProcCount(), 0);
  EXPECT_EQ(Request({"\\\\m\\p\\a"}, {1}), kInvalidArgument);
}

TEST_F(EvtExportsTest, FailedConversionsAreReportedAndLaterValuesStillPosted) {
  Enable(event_);
  ASSERT_EQ(Request({"\\\\m\\p\\a"}, {1}), 0);
  Engine().FailNext("HBQFlexToDkVar", 42);
  ASSERT_EQ(testing::Queue(1, {{1}}, false), 1);
  EXPECT_TRUE(Delivered().empty());
  std::vector<std::string> reports = testing::Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("File: ValueChangeEventManager"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("Line: 51"), std::string::npos) << reports[0];

  ASSERT_EQ(testing::Queue(1, {{2}}, false), 1);
  EXPECT_EQ(Delivered().size(), 1u);
}

TEST_F(EvtExportsTest, RefusalsOfTheNetworkLibrariesSkipWhatTheyRefuse) {
  // No session of its own: the real-time object is asked for with none.
  DozaraTest_FailNewSession(1);
  uint32_t first = event_;
  Enable(first);
  ASSERT_EQ(Request({"\\\\m\\p\\a", "\\\\m\\p\\b"}, {1, 2}), 0);
  EXPECT_EQ(ReduvizTest_CallCount("Subscribe"), 2);

  // A refused subscription is skipped; the next URL is still subscribed.
  ReduvizTest_FailSubscribe(1, static_cast<int32_t>(0x80004005));
  ASSERT_EQ(Request({"\\\\m\\p\\c", "\\\\m\\p\\d"}, {3, 4}), 0);
  EXPECT_EQ(testing::Queue(3, {{1}}, false), 0);
  EXPECT_EQ(testing::Queue(4, {{1}}, false), 1);

  // Items without a value interface give nothing to read: no event.
  ReduvizTest_SetValueInterface(0);
  ASSERT_EQ(Request({"\\\\m\\p\\e"}, {5}), 0);
  EXPECT_EQ(testing::Queue(5, {{1}}, false), 1);
  EXPECT_EQ(Delivered().size(), 1u);
  ReduvizTest_SetValueInterface(1);

  // No real-time object: the manager is made, its subscriptions are refused.
  ReduvizTest_RefuseRealTime(static_cast<int32_t>(0x80004005));
  uint32_t second = Engine().NewUserEvent(sizeof(ValueChangeEventData));
  Enable(second);
  int32_t context = 0;
  EXPECT_EQ(EVT_RequestValueChangeNotifications(&second, &context,
                                                arrays_.Urls({"\\\\m\\p\\f"}), arrays_.Ids({6}),
                                                0),
            0);
  ReduvizTest_RefuseRealTime(0);
  EXPECT_EQ(testing::Queue(6, {{1}}, false), 0);

  // A host that cannot install the cleanup procedure leaves the manager working.
  Engine().FailNext("RTSetCleanupProc", 1);
  uint32_t third = Engine().NewUserEvent(sizeof(ValueChangeEventData));
  Enable(third);
  EXPECT_TRUE(testing::Reports().empty());
}

}  // namespace
}  // namespace kv::dkhbq::refnum
