// The network client and its receiver against the stand-in session and real-time libraries:
// sessions of its own and handed in, subscriptions and their options, value reads, value
// notifications from the real-time library's thread, and every failure of those libraries.
#include "orbelclient/orbelclient.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "com/hresult.h"
#include "dozara_testing.h"
#include "orbelclient/orbellibraries.h"
#include "osdep/hostnames.h"
#include "reduviz_testing.h"

namespace kv::dkhbq::orbelclient {
namespace {

using kv::hbq::AbsTime;
using kv::hbq::OrbelURL;
using kv::hbq::VarData;
using kv::hbq::WString;

// A FILETIME count of 2020-01-02 03:04:05 UTC.
constexpr std::uint64_t kFileTime = 132224294450000000ull;

class OrbelClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReduvizTest_Reset();
    DozaraTest_Reset();
    sessions_ = DozaraTest_LiveSessions();
    balance_ = DozaraTest_StartupBalance();
  }
  void TearDown() override {
    // The checks below hold only if each client built in the test has already been destroyed and
    // has let go of all its real-time objects and items.
    ReduvizTest_Reset();
    EXPECT_EQ(ReduvizTest_LiveRealTimes(), 0);
    EXPECT_EQ(ReduvizTest_LiveItems(), 0);
    EXPECT_EQ(DozaraTest_LiveSessions(), sessions_);
    EXPECT_EQ(DozaraTest_StartupBalance(), balance_);
  }
  static OrbelURL Url(const char16_t* text) { return OrbelURL(text); }
  static std::u16string LastUrl() {
    char16_t text[256];
    ReduvizTest_LastUrl(text, 256);
    return text;
  }

  // The live session count and startup balance recorded in SetUp, which TearDown compares against.
  std::int32_t sessions_ = 0;
  std::int32_t balance_ = 0;
};

// Given no session, the client creates one and passes that same session to the real-time object.
// It starts the session, which raises the startup balance by one. When the client is destroyed it
// calls Stop and Shutdown exactly once each.
TEST_F(OrbelClientTest, WithoutASessionMakesStartsAndStopsItsOwn) {
  {
    OrbelClient client(nullptr);
    ASSERT_TRUE(client.HasRealTime());
    kv::orbel::IOrbelSession* own = DozaraTest_LastSession();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(ReduvizTest_LastSession(), own);
    EXPECT_EQ(DozaraTest_SessionState(own), kDozaraSessionStarted);
    EXPECT_EQ(DozaraTest_StartupBalance(), balance_ + 1);
  }
  EXPECT_EQ(DozaraTest_CallCount("Stop"), 1);
  EXPECT_EQ(DozaraTest_CallCount("Shutdown"), 1);
}

// Written by the stop hook. -1 means the hook never ran, which also fails the final check.
std::int32_t gItemsAtStop = -1;

// The hook is installed after both subscriptions and before the scope closes. It therefore runs
// when the client's own session is stopped during destruction, and it records how many items are
// still live at that moment.
TEST_F(OrbelClientTest, ItsEndReleasesEveryItemBeforeItsSessionStops) {
  {
    OrbelClient client(nullptr);
    client.Subscribe(1, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
    client.Subscribe(2, Url(u"\\\\Rig7\\Plant\\Flow"), 0);
    DozaraTest_SetStopHook([](kv::orbel::IOrbelSession*) {
      gItemsAtStop = ReduvizTest_LiveItems();
    });
  }
  // Clears the hook so that Stop calls in later tests do not write the global.
  DozaraTest_SetStopHook(nullptr);
  EXPECT_EQ(gItemsAtStop, 0);
}

TEST_F(OrbelClientTest, HoldsItsOwnReferenceOnAHandedSession) {
  kv::orbel::IOrbelSession* session = nullptr;
  ASSERT_TRUE(orbelclient::NewOrbelSession(&session));
  session->Start();
  auto client = std::make_unique<OrbelClient>(session);
  EXPECT_EQ(DozaraTest_CallCount("NewOrbelSession"), 1);
  EXPECT_EQ(ReduvizTest_LastSession(), session);
  // The creator lets the session go; the client keeps it alive and usable.
  session->Release();
  // After the creator's Release, the session is still live (one above the baseline) and still
  // started, which is only possible because the client holds its own reference.
  ASSERT_EQ(DozaraTest_LiveSessions(), sessions_ + 1);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStarted);
  client->Subscribe(1, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
  // Destroying the client brings live sessions back to the baseline, so the client's release was
  // the last one, and the Stop count of 0 shows it never stopped the session.
  client.reset();
  // A handed session is released, never stopped, by the client.
  EXPECT_EQ(DozaraTest_CallCount("Stop"), 0);
  EXPECT_EQ(DozaraTest_LiveSessions(), sessions_);
}

// Session creation is made to fail once. The client still creates the real-time object, passes it
// a null session, and subscribing still creates an item.
TEST_F(OrbelClientTest, AFailedSessionLeavesTheRealTimeObjectWithoutOne) {
  DozaraTest_FailNewSession(1);
  OrbelClient client(nullptr);
  EXPECT_EQ(DozaraTest_LiveSessions(), sessions_);
  EXPECT_EQ(ReduvizTest_CallCount("NewOrbelRealTime"), 1);
  EXPECT_EQ(ReduvizTest_LastSession(), nullptr);
  client.Subscribe(1, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
  EXPECT_EQ(ReduvizTest_LiveItems(), 1);
}

// Each case refuses the real-time object with a code. A failure code is raised unchanged by
// Subscribe, while S_FALSE is raised as E_POINTER. In both cases the exception has code -1 and the
// text "unspecified exception". Reads and Unsubscribe neither throw nor touch their outputs.
TEST_F(OrbelClientTest, WithoutARealTimeObjectSubscriptionsFailWithACode) {
  struct Case {
    std::int32_t refused;
    std::int32_t expected;
  } cases[] = {
      {static_cast<std::int32_t>(dk::com::E_OUTOFMEMORY), dk::com::E_OUTOFMEMORY},
      // A success without an object still leaves nothing to subscribe with.
      {dk::com::S_FALSE, dk::com::E_POINTER},
  };
  for (const Case& c : cases) {
    // The refusal must be set before the client is built, because the client creates its real-time
    // object in its constructor.
    ReduvizTest_RefuseRealTime(c.refused);
    {
      OrbelClient client(nullptr);
      EXPECT_FALSE(client.HasRealTime());
      try {
        client.Subscribe(1, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
        ADD_FAILURE() << "subscribed without a real-time object";
      } catch (const LCException& refused) {
        EXPECT_EQ(refused.Result(), c.expected);
        EXPECT_EQ(refused.code(), -1);
        EXPECT_STREQ(refused.what(), "unspecified exception");
      }
      // Marker values. flags must still be 7 after reading an id that has no real-time object
      // behind it.
      std::uint32_t flags = 7;
      VarData value;
      std::uint32_t status[2] = {1, 2};
      std::int32_t extra = 3;
      AbsTime time = AbsTime::Maximum;
      client.ReadItemValue(1, &flags, &value, status, &extra, &time);
      EXPECT_EQ(flags, 7u);
      client.Unsubscribe(1);
    }
    // The refusal is restored to 0 so that the next case and later tests get a real-time object.
    ReduvizTest_RefuseRealTime(0);
  }
  // Across both cases the library's Subscribe was never reached.
  EXPECT_EQ(ReduvizTest_CallCount("Subscribe"), 0);
}

// Mode 0 records mask 13 and flags 15. Each nonzero mode tried (1 and 0x80000000) records mask 29
// and flags 79 and copies the mode into the mode field. Both reserved fields stay zero in every
// case.
TEST_F(OrbelClientTest, OptionsRecordByMode) {
  struct Case {
    std::uint32_t mode;
    std::uint32_t mask;
    std::uint16_t flags;
    std::uint32_t modeField;
  } cases[] = {{0, 13, 15, 0}, {1, 29, 79, 1}, {0x80000000u, 29, 79, 0x80000000u}};
  OrbelClient client(nullptr);
  // Each case uses a fresh id, because subscribing an id that is already in use is refused.
  std::int32_t id = 0;
  for (const Case& c : cases) {
    client.Subscribe(++id, Url(u"\\\\Rig7\\Plant\\Pressure"), c.mode);
    kv::orbel::SubscribeOptions options;
    ReduvizTest_LastOptions(&options);
    EXPECT_EQ(options.presenceMask, c.mask) << c.mode;
    EXPECT_EQ(options.flags, c.flags) << c.mode;
    EXPECT_EQ(options.reserved1, 0u);
    EXPECT_EQ(options.reserved2, 0u);
    EXPECT_EQ(options.mode, c.modeField) << c.mode;
  }
}

// A host of "localhost" in any letter case is replaced by this machine's name. "localhost2" passes
// through unchanged, so the whole host name has to match, not just its start.
TEST_F(OrbelClientTest, LocalhostIsSubscribedUnderThisMachinesName) {
  const WString machine = kv::hbq::osdep::GetLocalMachineName(false);
  const std::u16string local =
      u"\\\\" + std::u16string(machine.c_str(), machine.length()) + u"\\Plant\\Pressure";
  struct Case {
    const char16_t* url;
    std::u16string subscribed;
  } cases[] = {
      {u"\\\\LOCALHOST\\Plant\\Pressure", local},
      {u"\\\\localhost\\Plant\\Pressure", local},
      {u"\\\\Rig7\\Plant\\Pressure", u"\\\\Rig7\\Plant\\Pressure"},
      {u"\\\\localhost2\\Plant\\Pressure", u"\\\\localhost2\\Plant\\Pressure"},
  };
  OrbelClient client(nullptr);
  std::int32_t id = 0;
  for (const Case& c : cases) {
    client.Subscribe(++id, Url(c.url), 0);
    EXPECT_EQ(LastUrl(), c.subscribed);
  }
}

// The second Subscribe with id 4 raises E_INVALIDARG. The library's Subscribe count and the live
// item count both stay at 1, so the first subscription is untouched.
TEST_F(OrbelClientTest, AnIdSubscribedTwiceIsRefusedBeforeTheLibraryIsCalled) {
  OrbelClient client(nullptr);
  client.Subscribe(4, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
  try {
    client.Subscribe(4, Url(u"\\\\Rig7\\Plant\\Flow"), 0);
    ADD_FAILURE() << "the same id subscribed twice";
  } catch (const LCException& refused) {
    EXPECT_EQ(refused.Result(), dk::com::E_INVALIDARG);
  }
  EXPECT_EQ(ReduvizTest_CallCount("Subscribe"), 1);
  EXPECT_EQ(ReduvizTest_LiveItems(), 1);
}

// The library's failure code comes back unchanged in the exception. No item is kept, and the same
// id subscribes successfully afterwards.
TEST_F(OrbelClientTest, ARefusedSubscriptionRaisesTheLibrarysResultAndKeepsNothing) {
  constexpr std::int32_t kRefused = static_cast<std::int32_t>(0x8ABC0123);
  OrbelClient client(nullptr);
  ReduvizTest_FailSubscribe(1, kRefused);
  try {
    client.Subscribe(4, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
    ADD_FAILURE() << "a refused subscription succeeded";
  } catch (const LCException& refused) {
    EXPECT_EQ(refused.Result(), kRefused);
  }
  EXPECT_EQ(ReduvizTest_LiveItems(), 0);
  // The id is free again.
  client.Subscribe(4, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
  EXPECT_EQ(ReduvizTest_LiveItems(), 1);
}

// Unsubscribing an unknown id (3), or id 1 a second time, changes nothing. ReleaseAllItems frees
// whatever is left.
TEST_F(OrbelClientTest, UnsubscribeReleasesTheItemAndIgnoresUnknownIds) {
  OrbelClient client(nullptr);
  client.Subscribe(1, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
  client.Subscribe(2, Url(u"\\\\Rig7\\Plant\\Flow"), 0);
  client.Unsubscribe(3);
  EXPECT_EQ(ReduvizTest_LiveItems(), 2);
  client.Unsubscribe(1);
  EXPECT_EQ(ReduvizTest_LiveItems(), 1);
  client.Unsubscribe(1);
  EXPECT_EQ(ReduvizTest_LiveItems(), 1);
  client.ReleaseAllItems();
  EXPECT_EQ(ReduvizTest_LiveItems(), 0);
}

// Reads into outputs that start as markers: only what the sample's flags name changes.
TEST_F(OrbelClientTest, ReadWritesWhatTheFlagsName) {
  const VarData number = VarData::MakeInt32(25);
  // The bits of flags select the outputs: 1 the value, 2 both status words, 4 the time, 8 extra.
  // The cases try none, each bit alone, all four, and 5. For 5, only the value and the time
  // change, while status stays {7, 7} and extra stays 7.
  struct Case {
    std::uint32_t flags;
  } cases[] = {{0}, {1}, {2}, {4}, {8}, {15}, {5}};
  OrbelClient client(nullptr);
  client.Subscribe(9, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
  for (const Case& c : cases) {
    // The fields in order: flags, the value's address, the two status words, extra, and the
    // FILETIME count.
    ReduvizSample sample{c.flags, &number, {0x11, 0x22}, 0x33, kFileTime};
    ReduvizTest_Queue(9, &sample, 1, 0);
    std::uint32_t flags = 0xFF;
    VarData value;
    std::uint32_t status[2] = {7, 7};
    std::int32_t extra = 7;
    AbsTime time = AbsTime::Maximum;
    // flags is always overwritten with the sample's flags, even when those are 0.
    client.ReadItemValue(9, &flags, &value, status, &extra, &time);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(value.Compare(number) == 0, (c.flags & 1) != 0) << c.flags;
    EXPECT_EQ(status[0], (c.flags & 2) ? 0x11u : 7u) << c.flags;
    EXPECT_EQ(status[1], (c.flags & 2) ? 0x22u : 7u) << c.flags;
    EXPECT_EQ(time == AbsTime::FromFileTime(kFileTime), (c.flags & 4) != 0) << c.flags;
    EXPECT_EQ(extra, (c.flags & 8) ? 0x33 : 7) << c.flags;
  }
  // Waits up to 5000 for the queued samples to be delivered before the client is destroyed.
  ReduvizTest_WaitDelivered(5000);
}

TEST_F(OrbelClientTest, ReadsOfIdsWithoutAValueLeaveTheOutputsAlone) {
  OrbelClient client(nullptr);
  ReduvizTest_SetValueInterface(0);
  client.Subscribe(2, Url(u"\\\\Rig7\\Plant\\Flow"), 0);
  const VarData number = VarData::MakeInt32(1);
  ReduvizSample sample{15, &number, {1, 1}, 1, kFileTime};
  ReduvizTest_Queue(2, &sample, 1, 0);
  for (std::int32_t id : {1, 2}) {
    std::uint32_t flags = 0xAB;
    VarData value = VarData::MakeInt32(4);
    std::uint32_t status[2] = {5, 6};
    std::int32_t extra = 7;
    AbsTime time = AbsTime::Maximum;
    client.ReadItemValue(id, &flags, &value, status, &extra, &time);
    EXPECT_EQ(flags, 0xABu) << id;
    EXPECT_EQ(value.Compare(VarData::MakeInt32(4)), 0) << id;
    EXPECT_EQ(status[0], 5u);
    EXPECT_EQ(status[1], 6u);
    EXPECT_EQ(extra, 7);
    EXPECT_TRUE(time == AbsTime::Maximum);
  }
  EXPECT_EQ(ReduvizTest_CallCount("Read"), 0);
  ReduvizTest_WaitDelivered(5000);
}

// What the value callback saw, for the notification tests.
struct Seen {
  // calls, userData, id, a4, a5 and readFlags are atomics because the library's thread writes them
  // and the test thread reads them. readFlags starts at 0xFF, which means the callback has not
  // read anything.
  std::atomic<int> calls{0};
  std::atomic<std::uint32_t> userData{0};
  std::atomic<std::int32_t> id{0};
  std::atomic<std::uint32_t> a4{0};
  std::atomic<std::uint32_t> a5{0};
  AbsTime time;
  OrbelClient* client = nullptr;
  std::atomic<std::uint32_t> readFlags{0xFF};
};
// The callback is a plain function, so it finds its record through this global. Each test sets it
// and then clears it to null.
Seen* gSeen = nullptr;

// The parameters in order are user data, id, three ignored words, a4, a5 and the time. When client
// is set, the callback reads the same id back from inside the notification, with flags preset to
// 0. A readFlags of 0 therefore means that read wrote nothing.
void RecordValue(std::uint32_t userData, std::int32_t id, std::uint32_t, std::uint32_t,
                 std::uint32_t, std::uint32_t a4, std::uint32_t a5, const AbsTime& time) {
  gSeen->userData = userData;
  gSeen->id = id;
  gSeen->a4 = a4;
  gSeen->a5 = a5;
  gSeen->time = time;
  if (gSeen->client) {
    std::uint32_t flags = 0;
    VarData value;
    std::uint32_t status[2] = {0, 0};
    std::int32_t extra = 0;
    AbsTime read = AbsTime::Minimum;
    gSeen->client->ReadItemValue(id, &flags, &value, status, &extra, &read);
    gSeen->readFlags = flags;
  }
  ++gSeen->calls;
}

// The user data set on the client reaches the callback. The sample's status words arrive as a4 and
// a5, and the FILETIME arrives as an AbsTime. A read made inside the callback sees all 15 flags.
TEST_F(OrbelClientTest, NotificationsReachTheCallbackFromTheLibrarysThread) {
  Seen seen;
  gSeen = &seen;
  {
    OrbelClient client(nullptr);
    client.SetUserData(0xC0FFEE);
    client.SetValueCallback(&RecordValue);
    seen.client = &client;
    client.Subscribe(6, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
    const VarData number = VarData::MakeInt32(3);
    ReduvizSample sample{15, &number, {0xA4, 0xA5}, 0, kFileTime};
    ReduvizTest_Queue(6, &sample, 1, 0);
    // WaitDelivered answers 1 here when the queued sample has been delivered within 5000.
    ASSERT_EQ(ReduvizTest_WaitDelivered(5000), 1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.userData, 0xC0FFEEu);
    EXPECT_EQ(seen.id, 6);
    EXPECT_EQ(seen.a4, 0xA4u);
    EXPECT_EQ(seen.a5, 0xA5u);
    EXPECT_TRUE(seen.time == AbsTime::FromFileTime(kFileTime));
    EXPECT_EQ(seen.readFlags, 15u);
  }
  gSeen = nullptr;
}

// A notification for id 8 still reaches the callback after Unsubscribe. The read inside it finds
// no item and leaves flags at 0.
TEST_F(OrbelClientTest, ALateNotificationAfterUnsubscribeReadsNothing) {
  Seen seen;
  gSeen = &seen;
  {
    OrbelClient client(nullptr);
    client.SetValueCallback(&RecordValue);
    seen.client = &client;
    ReduvizTest_LateDelivery(8);
    client.Subscribe(8, Url(u"\\\\Rig7\\Plant\\Pressure"), 0);
    client.Unsubscribe(8);
    ASSERT_EQ(ReduvizTest_WaitDelivered(5000), 1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.id, 8);
    EXPECT_EQ(seen.readFlags, 0u);
  }
  gSeen = nullptr;
}

// The client that the callback reads through. It is set before the callback is installed and
// cleared after all threads have joined.
std::atomic<OrbelClient*> gReading{nullptr};
std::atomic<int> gDelivered{0};

// Reads the delivered id through the client on every notification, then counts the completed read.
void ReadOnDelivery(std::uint32_t, std::int32_t id, std::uint32_t, std::uint32_t, std::uint32_t,
                    std::uint32_t, std::uint32_t, const AbsTime&) {
  std::uint32_t flags = 0;
  VarData value;
  std::uint32_t status[2] = {0, 0};
  std::int32_t extra = 0;
  AbsTime time;
  gReading.load()->ReadItemValue(id, &flags, &value, status, &extra, &time);
  ++gDelivered;
}

// Threads subscribe, queue and cancel their own ids, and one lets all items go now and then,
// while the real-time library's thread delivers and the callback reads.
TEST_F(OrbelClientTest, SubscriptionsChangeWhileValuesAreDelivered) {
  OrbelClient client(nullptr);
  gReading = &client;
  gDelivered = 0;
  client.SetValueCallback(&ReadOnDelivery);
  const VarData number = VarData::MakeInt32(1);
  std::vector<std::thread> threads;
  for (std::int32_t t = 0; t < 4; ++t) {
    threads.emplace_back([&client, &number, t] {
      for (std::int32_t round = 0; round < 50; ++round) {
        // Ids repeat every five rounds within a thread but never cross threads. For example,
        // thread 2 in round 7 uses 2002. The mode alternates between 0 and 1.
        std::int32_t id = t * 1000 + round % 5;
        client.Subscribe(id, OrbelURL(u"\\\\Rig7\\Plant\\Pressure"), round % 2);
        ReduvizSample sample{15, &number, {1, 2}, 3, kFileTime};
        ReduvizTest_Queue(id, &sample, 1, 0);
        client.Unsubscribe(id);
      }
    });
  }
  // Because this thread runs concurrently, a worker's Unsubscribe may find that its id is already
  // gone.
  threads.emplace_back([&client] {
    for (int round = 0; round < 50; ++round) client.ReleaseAllItems();
  });
  for (std::thread& thread : threads) thread.join();
  ASSERT_EQ(ReduvizTest_WaitDelivered(10000), 1);
  EXPECT_EQ(gDelivered, ReduvizTest_CallCount("Notify"));
  EXPECT_EQ(ReduvizTest_LiveItems(), 0);
  gReading = nullptr;
}

// The receiver starts with one reference from new. IUnknown and both receiver interfaces give S_OK
// with the same pointer and add a reference each time, so each Release answers 1. Every other
// interface gives E_NOINTERFACE and nulls the output.
TEST(ReceiverTest, AnswersItsThreeInterfacesAndCountsReferences) {
  auto* receiver = new Receiver;
  struct Case {
    dk::com::IID iid;
    dk::com::HRESULT result;
  } cases[] = {
      {dk::com::IID_IUnknown, dk::com::S_OK},
      {kv::orbel::IID_IOrbelRealTimeReceiver, dk::com::S_OK},
      {kv::orbel::IID_IOrbelRealTimeReceiver2, dk::com::S_OK},
      {kv::orbel::IID_IOrbelItemValue, dk::com::E_NOINTERFACE},
      {kv::orbel::IID_IOrbelSessionSecurity, dk::com::E_NOINTERFACE},
  };
  for (const Case& c : cases) {
    // out is preset to a non-null value, so the null check proves that a refusal clears it.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(receiver->QueryInterface(c.iid, &out), c.result);
    if (c.result == dk::com::S_OK) {
      EXPECT_EQ(out, static_cast<kv::orbel::IOrbelRealTimeReceiver2*>(receiver));
      EXPECT_EQ(receiver->Release(), 1u);
    } else {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(receiver->AddRef(), 2u);
  EXPECT_EQ(receiver->Release(), 1u);
  EXPECT_EQ(receiver->Release(), 0u);
}

// Without a callback, OnValueChange returns 0 and calls nothing. With one, it passes 0 for a4 and
// a5, which are preset to 9 to show they are overwritten. The connection, error and
// synchronization notifications never reach the callback.
TEST(ReceiverTest, TheNotificationWithoutStatusPassesZeroWords) {
  Seen seen;
  gSeen = &seen;
  auto* receiver = new Receiver;
  receiver->SetUserData(5);
  // Without a callback nothing is called.
  EXPECT_EQ(receiver->OnValueChange(1, 2, 3, 4, kFileTime), 0);
  EXPECT_EQ(seen.calls, 0);
  receiver->SetValueCallback(&RecordValue);
  seen.a4 = 9;
  seen.a5 = 9;
  EXPECT_EQ(receiver->OnValueChange(1, 2, 3, 4, kFileTime), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.a4, 0u);
  EXPECT_EQ(seen.a5, 0u);
  EXPECT_EQ(receiver->OnConnectionChange(1, 1), 0);
  EXPECT_EQ(receiver->OnError(1, dk::com::E_FAIL), 0);
  receiver->OnSynchronized(1);
  EXPECT_EQ(seen.calls, 1);
  receiver->Release();
  gSeen = nullptr;
}

}  // namespace
}  // namespace kv::dkhbq::orbelclient
