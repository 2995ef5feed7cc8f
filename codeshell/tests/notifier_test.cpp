// The notifier module met as the host meets it: several simulated programs sending and
// waiting, singly and on sets of notifiers.
#include <gtest/gtest.h>

#include <vector>

#include "modulehost.h"
#include "notifier/sendclock.h"

namespace dk::codeshell::testing {
namespace {

// The operation codes the run routine takes. The enumerators' order gives them the values 0 to 6.
enum NotifierOp : uint16 { kObtain, kStatus, kValidate, kRelease, kWait, kSend, kCancel };
// Flag bits: kNothing reports nothing received, or gives up on a continuing wait; kSeveral waits
// on the refnums set; kLookOnly makes an obtain only look up an existing name.
constexpr int32 kNothing = 1;
constexpr int32 kSeveral = 0x10;
constexpr int32 kLookOnly = static_cast<int32>(0x80000000u);

using RunNotifier = MgErr(uint16*, int32*, uint32*, LStrHandle*, int32*, int32*, double*, LStrHandle*,
                          rt::Array1DHandle<uint32>*, rt::Array1DHandle<LStrHandle>*);

const LoadedModule& NotifierModule() { return Module(NOTIFIER_FILE); }

void UseNotifierNode() {
  // The terminals follow the order of RunNotifier's ten parameters, with 0x0A for the time. The
  // vector is static, so its bytes outlive the call.
  static const std::vector<uint8> td = NodeTypeDescriptor(
      {kNumber, kNumber, kNumber, kString, kNumber, kNumber, {0x0A}, kString, kRefnums, kStrings});
  Engine().SetNodeTypeDescriptor(td.data());
}

// A simulated program with one notifier node.
class NotifierNode {
 public:
  // Each node has its own engine occurrence, which the module fires to wake it.
  NotifierNode() : occurrence(static_cast<int32>(Engine().NewOccurrence())) {}
  ~NotifierNode() {
    DisposeString(name);
    DisposeString(message);
    Engine().DSDisposeHandle(reinterpret_cast<UHandle>(refnums));
    DisposeStrings(&messages);
    Engine().DisposeOccurrence(static_cast<uint32>(occurrence));
  }

  // The name is replaced only for an obtain and the message only for a send. Every field is passed
  // by pointer, so the module's answers land back in them.
  MgErr Call(NotifierOp op, uint32 notifier, int32 flagsIn = 0, const std::string& text = {}) {
    uint16 operation = op;
    refnum = notifier;
    flags = flagsIn;
    if (op == kObtain) {
      DisposeString(name);
      name = NewString(text);
    }
    if (op == kSend) {
      DisposeString(message);
      message = NewString(text);
    }
    result = NotifierModule().Routine<RunNotifier>(kRunSlot)(&operation, &error, &refnum, &name, &flags, &occurrence,
                                                              &time, &message, &refnums, &messages);
    return result;
  }
  // The comma operator makes the call first and then answers the refnum the module wrote.
  uint32 Obtain(const std::string& notifierName) { return Call(kObtain, 0, 0, notifierName), refnum; }
  // A first wait call; last is the time this program last received (negative: never).
  MgErr Wait(uint32 notifier, double last) {
    time = last;
    return Call(kWait, notifier);
  }
  // kWaiting marks a continuing call. Adding kNothing tells the module that this program's wait
  // timed out.
  MgErr Continue(uint32 notifier, bool gaveUp) { return Call(kWait, notifier, kWaiting | (gaveUp ? kNothing : 0)); }
  // The block is a 4-byte dimSize followed by 4 bytes per refnum, so two refnums take 12 bytes.
  // The module writes back the refnums that served, so the tests hand the set in again before each
  // call.
  void SetRefnums(const std::vector<uint32>& set) {
    Engine().DSDisposeHandle(reinterpret_cast<UHandle>(refnums));
    refnums = reinterpret_cast<rt::Array1DHandle<uint32>>(Engine().DSNewHClr(static_cast<uint32>(4 + 4 * set.size())));
    (*refnums)->dimSize = static_cast<int32>(set.size());
    for (std::size_t i = 0; i < set.size(); ++i) (*refnums)->elements[i] = set[i];
  }
  std::vector<uint32> Refnums() const {
    return refnums ? std::vector<uint32>((*refnums)->elements, (*refnums)->elements + (*refnums)->dimSize)
                   : std::vector<uint32>{};
  }
  // Polls with a timeout of 0: 1 when the occurrence was fired, 0 when it was not, without
  // blocking.
  int32 Fired() const { return Engine().WaitOccurrence(static_cast<uint32>(occurrence), 0); }

  MgErr result = 0;
  int32 error = 0;
  uint32 refnum = 0;
  LStrHandle name = nullptr;
  int32 flags = 0;
  int32 occurrence;
  // -1 means this program has never received a message.
  double time = -1;
  LStrHandle message = nullptr;
  rt::Array1DHandle<uint32> refnums = nullptr;
  rt::Array1DHandle<LStrHandle> messages = nullptr;
};

class NotifierModuleTest : public ModuleTest {
 protected:
  NotifierModuleTest() : ModuleTest(NotifierModule(), &UseNotifierNode) {}
};

// An obtain answers flags 1 when it creates a notifier and 0 when it finds one. A look-only obtain
// of an unknown or released name gives refnum 0 and error 1. An unnamed notifier is always a new
// one, and an unknown operation code still answers 0.
TEST_F(NotifierModuleTest, ObtainByNameLookUpStatusAndRelease) {
  NotifierNode a, b;
  const uint32 n = a.Obtain("a");
  EXPECT_EQ(a.flags, 1);
  EXPECT_EQ(b.Obtain("a"), n);
  EXPECT_EQ(b.flags, 0);
  b.Call(kObtain, 0, kLookOnly, "never");
  EXPECT_EQ(b.refnum, 0u);
  EXPECT_EQ(b.error, 1);
  EXPECT_EQ(b.flags, 0);
  const uint32 unnamed = b.Obtain("");
  EXPECT_NE(unnamed, n);
  b.Call(kStatus, unnamed);
  EXPECT_EQ(Text(b.name), "");
  EXPECT_EQ(b.time, 0.0);
  b.Call(kStatus, n);
  EXPECT_EQ(Text(b.name), "a");
  b.Call(kRelease, n);
  EXPECT_EQ(b.error, 0);
  b.Call(kValidate, n);
  EXPECT_EQ(b.error, 1);
  b.Call(kObtain, 0, kLookOnly, "a");
  EXPECT_EQ(b.error, 1);
  EXPECT_EQ(b.Call(static_cast<NotifierOp>(9), unnamed), 0);
}

TEST_F(NotifierModuleTest, SendWakesEveryWaiterAndANewerMessageIsTakenAtOnce) {
  NotifierNode sender, w1, w2, quitter, late;
  const uint32 n = sender.Obtain("n");
  for (NotifierNode* w : {&w1, &w2, &quitter}) {
    ASSERT_EQ(w->Wait(n, -1), 0);
    EXPECT_EQ(w->flags, kNothing | kWaiting);
  }
  // Giving up takes the quitter off the list. The status flags of 2 then count the two programs
  // still waiting.
  ASSERT_EQ(quitter.Continue(n, true), 0);
  EXPECT_EQ(quitter.flags, kNothing);
  sender.Call(kStatus, n);
  EXPECT_EQ(sender.flags, 2);

  // One send wakes every waiter, not just the first. After the send the status shows no waiters
  // left.
  ASSERT_EQ(sender.Call(kSend, n, 0, "hello"), 0);
  for (NotifierNode* w : {&w1, &w2}) {
    EXPECT_EQ(w->Fired(), 1);
    ASSERT_EQ(w->Continue(n, false), 0);
    EXPECT_EQ(w->flags, 0);
    EXPECT_EQ(Text(w->message), "hello");
  }
  EXPECT_EQ(quitter.Fired(), 0);
  sender.Call(kStatus, n);
  EXPECT_EQ(sender.flags, 0);
  const double sent = sender.time;

  // Older than the send: received at once. Seen already: waits.
  ASSERT_EQ(late.Wait(n, sent - 1), 0);
  EXPECT_EQ(late.flags, 0);
  EXPECT_EQ(Text(late.message), "hello");
  // Passing the time of the message already received counts as seen, so the wait registers.
  ASSERT_EQ(late.Wait(n, late.time), 0);
  EXPECT_EQ(late.flags, kNothing | kWaiting);
  late.Continue(n, true);
}

// A cancel keeps the message text but makes a later wait block, and the status time reads 0.
TEST_F(NotifierModuleTest, CancelMakesTheNextWaiterBlockAndKeepsTheText) {
  NotifierNode s, w;
  const uint32 n = s.Obtain("");
  s.Call(kSend, n, 0, "text");
  s.Call(kCancel, n);
  EXPECT_EQ(Text(s.message), "text");
  ASSERT_EQ(w.Wait(n, 0), 0);
  EXPECT_EQ(w.flags, kNothing | kWaiting);
  w.Call(kStatus, n);
  EXPECT_EQ(Text(w.message), "text");
  EXPECT_EQ(w.time, 0.0);
  w.Continue(n, true);
}

// Each send's status time must be greater than the one before.
TEST_F(NotifierModuleTest, SendsGetIncreasingTimes) {
  NotifierNode s;
  const uint32 n = s.Obtain("");
  double previous = 0;
  for (int i = 0; i < 3; ++i) {
    s.Call(kSend, n, 0, "x");
    s.Call(kStatus, n);
    EXPECT_GT(s.time, previous);
    previous = s.time;
  }
}

// A send in the clock tick of the previous one is 0.000001 s after the previous send, so the
// times keep increasing however many sends share a tick; a new reading is taken as it is.
TEST(SendClock, SendsInOneTickAreAMicrosecondApart) {
  struct Case {
    const char* what;
    std::vector<double> readings;
    std::vector<double> times;
  };
  const Case cases[] = {
      {"three sends in a tick of today",
       {3786837945.5, 3786837945.5, 3786837945.5},
       {3786837945.5, 3786837945.500000954, 3786837945.500001907}},
      {"four sends in a tick", {1, 1, 1, 1}, {1, 1.000001, 1.000002, 1.000003}},
      {"a new tick starts from its reading", {100, 100, 101, 101}, {100, 100.000001, 101, 101.000001}},
      {"an earlier reading again is a new tick", {5, 6, 5}, {5, 6, 5}},
      {"a first reading of the clock's start", {0, 0}, {0.000001, 0.000002}},
  };
  // A new clock for each case keeps one case's ticks from carrying into the next. In the last case
  // a fresh clock counts a reading of 0 as its previous tick, so the first stamp is already one
  // step on.
  for (const Case& k : cases) {
    SendClock clock;
    for (std::size_t i = 0; i < k.readings.size(); ++i) {
      // Far closer than a step, and than half a double's spacing near today's time.
      EXPECT_NEAR(clock.Stamp(k.readings[i]), k.times[i], 1e-9) << k.what << ", send " << i;
    }
  }
}

// A released refnum in the set ends the call at once: only that refnum comes back, with error 1
// and no messages. The live notifier is left with no waiter.
TEST_F(NotifierModuleTest, ASetWithAnInvalidRefnumReturnsIt) {
  NotifierNode a, w;
  const uint32 live = a.Obtain("");
  const uint32 dead = a.Obtain("");
  a.Call(kRelease, dead);
  w.SetRefnums({live, dead});
  ASSERT_EQ(w.Call(kWait, 0, kSeveral), 0);
  EXPECT_EQ(w.Refnums(), std::vector<uint32>{dead});
  EXPECT_EQ(Texts(w.messages), std::vector<std::string>{});
  EXPECT_EQ(w.error, 1);
  EXPECT_EQ(w.flags, kSeveral | kNothing);
  a.Call(kStatus, live);
  EXPECT_EQ(a.flags, 0);
}

TEST_F(NotifierModuleTest, ASetWaitsOnEveryNotifierAndLeavesAllListsWhenServed) {
  NotifierNode s, w;
  const uint32 n1 = s.Obtain("one");
  const uint32 n2 = s.Obtain("two");
  w.SetRefnums({n1, n2});
  w.time = -1;
  // Time -1 means no message counts as new, so the set registers on both notifiers.
  ASSERT_EQ(w.Call(kWait, 0, kSeveral), 0);
  EXPECT_EQ(w.flags, kSeveral | kWaiting);
  s.Call(kSend, n2, 0, "second");
  EXPECT_EQ(w.Fired(), 1);
  w.SetRefnums({n1, n2});
  // The continuing call answers only the notifier that served and its message. The status calls
  // then show that the wait left both lists.
  ASSERT_EQ(w.Call(kWait, 0, kSeveral | kWaiting), 0);
  EXPECT_EQ(w.flags, kSeveral);
  EXPECT_EQ(w.Refnums(), std::vector<uint32>{n2});
  EXPECT_EQ(Texts(w.messages), std::vector<std::string>{"second"});
  for (uint32 n : {n1, n2}) {
    s.Call(kStatus, n);
    EXPECT_EQ(s.flags, 0);
  }
  // A newer message on a set is taken without registering.
  w.SetRefnums({n1, n2});
  w.time = 0;
  ASSERT_EQ(w.Call(kWait, 0, kSeveral), 0);
  EXPECT_EQ(w.flags, kSeveral);
  EXPECT_EQ(w.Refnums(), std::vector<uint32>{n2});
}

TEST_F(NotifierModuleTest, ASetWaitThatTimesOutLeavesEveryList) {
  NotifierNode s, w;
  const uint32 n1 = s.Obtain("");
  const uint32 n2 = s.Obtain("");
  w.SetRefnums({n1, n2});
  w.time = -1;
  ASSERT_EQ(w.Call(kWait, 0, kSeveral), 0);
  // The calling program hands the set in again with each call.
  w.SetRefnums({n1, n2});
  // A timeout with the set handed in again takes the program off every list. A later send
  // therefore fires nothing.
  ASSERT_EQ(w.Call(kWait, 0, kSeveral | kWaiting | kNothing), 0);
  EXPECT_EQ(w.flags, kSeveral | kNothing);
  EXPECT_EQ(w.Refnums(), std::vector<uint32>{});
  for (uint32 n : {n1, n2}) {
    s.Call(kStatus, n);
    EXPECT_EQ(s.flags, 0);
  }
  s.Call(kSend, n1, 0, "after");
  EXPECT_EQ(w.Fired(), 0);
}

TEST_F(NotifierModuleTest, AFailedRegistrationInASetTakesBackTheOthers) {
  NotifierNode s, w;
  const uint32 n1 = s.Obtain("");
  const uint32 n2 = s.Obtain("");
  w.SetRefnums({n1, n2});
  // Making HObjListInsert fail with 2 shows up as the run routine's result for a set, but as the
  // error output for a single wait. In both cases the status calls show every earlier registration
  // taken back.
  Engine().FailNext("HObjListInsert", 2);
  EXPECT_EQ(w.Call(kWait, 0, kSeveral), 2);
  EXPECT_EQ(w.flags, kSeveral | kNothing);
  Engine().FailNext("HObjListInsert", 2);
  w.Wait(n1, -1);
  EXPECT_EQ(w.error, 2);
  EXPECT_EQ(w.flags, kNothing);
  for (uint32 n : {n1, n2}) {
    s.Call(kStatus, n);
    EXPECT_EQ(s.flags, 0);
  }
}

TEST_F(NotifierModuleTest, TheHostsCleanupDestroysTheNotifierAndWakesItsWaiters) {
  NotifierNode s, w;
  const uint32 n = s.Obtain("owned");
  w.Wait(n, -1);
  // The notifier's refnum goes in as the cleanup's pointer, and one procedure fires. The waiter is
  // woken and then reads error 1. The name becomes free again, so obtaining it creates a new
  // notifier with flags 1.
  EXPECT_EQ(Engine().FireCleanup(reinterpret_cast<void*>(static_cast<uintptr_t>(n))), 1);
  EXPECT_EQ(w.Fired(), 1);
  w.Continue(n, false);
  EXPECT_EQ(w.error, 1);
  EXPECT_EQ(w.flags, kNothing);
  EXPECT_EQ(s.Obtain("owned"), s.refnum);
  EXPECT_EQ(s.flags, 1);
}

// Leaves a message, an unnamed notifier and a waiting program for Unload. TearDown's handle
// comparison checks that Unload freed them.
TEST_F(NotifierModuleTest, UnloadFreesNotifiersWithMessagesAndWaiters) {
  NotifierNode s, w;
  const uint32 n = s.Obtain("kept");
  s.Call(kSend, n, 0, "left behind");
  s.Obtain("");
  w.Wait(n, s.time);
  EXPECT_TRUE(w.flags & kWaiting);
}

TEST(NotifierModuleLoad, AFailedLoadStepAnswersNonzeroAndFreesWhatWasMade) {
  // At least one of the twelve failing heap requests must make the load fail.
  EXPECT_GT(LoadWithEachHeapRequestFailing(NotifierModule()), 0);
}

}  // namespace
}  // namespace dk::codeshell::testing
