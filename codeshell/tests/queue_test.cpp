// The queue module met as the host meets it: several simulated programs sharing queues,
// waiting on their occurrences, and failures injected into the host's calls.
#include <gtest/gtest.h>

#include "queuenode.h"

namespace dk::codeshell::testing {
namespace {

class QueueModuleTest : public ModuleTest {
 protected:
  // The fixture is given the queue module and UseQueueNode, the routine that sets the calling
  // node's type descriptor.
  QueueModuleTest() : ModuleTest(QueueModule(), &UseQueueNode) {}
};

TEST_F(QueueModuleTest, ObtainByNameLookUpAndValidate) {
  QueueNode a, b;
  // A maximum of 0 with a new name makes the queue: flags comes back 1 for the node that made it
  // and 0 for a later node that found it by name.
  const uint32 q = a.Obtain("jobs", 0);
  ASSERT_NE(q, 0u);
  EXPECT_EQ(a.flags, 1);
  EXPECT_EQ(b.Obtain("jobs", 5), q);
  EXPECT_EQ(b.flags, 0);
  EXPECT_EQ(b.error, 0);
  // A maximum of -1 only looks up. An unknown name answers refnum 0 and error 1; a known name
  // answers its refnum.
  EXPECT_EQ(b.Obtain("nobody", -1), 0u);
  EXPECT_EQ(b.error, 1);
  EXPECT_EQ(b.Obtain("jobs", -1), q);
  // Each Obtain with an empty name makes its own queue, and that queue's status reports an empty
  // name.
  const uint32 unnamed1 = b.Obtain("", 0);
  const uint32 unnamed2 = b.Obtain("", 0);
  EXPECT_NE(unnamed1, unnamed2);
  b.Call(kQValidate, unnamed1);
  EXPECT_EQ(b.error, 0);
  b.Call(kQStatus, unnamed1);
  EXPECT_EQ(Text(b.name), "");
  b.Call(kQStatus, q);
  EXPECT_EQ(Text(b.name), "jobs");
  // Once the queue is released, its refnum fails validation, and an enqueue on it reports error 1
  // with kNothingDone set.
  b.Release(unnamed1);
  b.Call(kQValidate, unnamed1);
  EXPECT_EQ(b.error, 1);
  b.Call(kQEnqueue, unnamed1, 0, "x");
  EXPECT_EQ(b.error, 1);
  EXPECT_TRUE(b.NothingDone());
  // Operation 7 lies past kQFlush, and the run routine still answers 0.
  EXPECT_EQ(b.Call(static_cast<QueueOp>(7), q), 0);
}

TEST_F(QueueModuleTest, UnboundedQueueNeverWaitsAndKeepsOrder) {
  QueueNode p, c;
  // A maximum of 0 makes an unbounded queue, so no enqueue sets kWaiting.
  const uint32 q = p.Obtain("", 0);
  for (const char* text : {"b", "c"}) {
    ASSERT_EQ(p.Enqueue(q, text), 0);
    EXPECT_EQ(p.flags, 0);
  }
  // kPutFirst puts "a" ahead of "b" and "c".
  ASSERT_EQ(p.Enqueue(q, "a", kPutFirst), 0);
  // Status with flagsIn 1 also copies the elements into array. Flags answers -1 for this unbounded
  // queue; the bounded tests below read their maximum free places there.
  p.Call(kQStatus, q, 1);
  EXPECT_EQ(p.flags, -1);
  EXPECT_EQ(p.producers, 0);
  EXPECT_EQ(p.count, 3);
  EXPECT_EQ(Texts(p.array), (std::vector<std::string>{"a", "b", "c"}));
  // kTakeLast takes from the end and a plain dequeue from the front: first "c", then "a", which
  // leaves "b" for the flush.
  ASSERT_EQ(c.Dequeue(q, kTakeLast), 0);
  EXPECT_EQ(c.Element(), "c");
  ASSERT_EQ(c.Dequeue(q), 0);
  EXPECT_EQ(c.Element(), "a");
  EXPECT_EQ(c.Flush(q), (std::vector<std::string>{"b"}));
  // Flushing an empty queue answers an empty array and result 0.
  EXPECT_EQ(c.Flush(q), std::vector<std::string>{});
  EXPECT_EQ(c.result, 0);
}

TEST_F(QueueModuleTest, FullQueueMakesTheProducerWaitUntilADequeue) {
  QueueNode p1, p2, c;
  const uint32 q = p1.Obtain("bounded", 2);
  p1.Enqueue(q, "1");
  p1.Enqueue(q, "2");
  // With both places taken, p2's enqueue succeeds as a call but only registers: kWaiting and
  // kNothingDone are set, and its occurrence has not fired yet.
  ASSERT_EQ(p2.Enqueue(q, "3"), 0);
  EXPECT_TRUE(p2.Waiting());
  EXPECT_TRUE(p2.NothingDone());
  c.Call(kQStatus, q);
  EXPECT_EQ(c.producers, 1);
  EXPECT_EQ(c.count, 2);
  EXPECT_EQ(p2.Wait(0), 0);

  // The dequeue frees a place and fires p2's occurrence, so Wait(0) answers 1 and the continued
  // enqueue finds room.
  ASSERT_EQ(c.Dequeue(q), 0);
  EXPECT_EQ(c.Element(), "1");
  EXPECT_EQ(p2.Wait(0), 1);
  ASSERT_EQ(p2.Continue(kQEnqueue, q, false, 0, "3"), 0);
  EXPECT_EQ(p2.flags, 0);
  c.Call(kQStatus, q, 1);
  EXPECT_EQ(Texts(c.array), (std::vector<std::string>{"2", "3"}));
  EXPECT_EQ(c.flags, 2);  // the maximum size: two queued, no free place, nobody waiting
}

TEST_F(QueueModuleTest, AConsumerThatGivesUpIsRemovedAndItsUnitRestored) {
  QueueNode c1, c2, p;
  const uint32 q = p.Obtain("", 0);
  // Dequeuing from an empty queue registers c1 as a waiting consumer.
  c1.Dequeue(q);
  ASSERT_TRUE(c1.Waiting());
  c1.Call(kQStatus, q);
  EXPECT_EQ(c1.consumers, 1);
  // Giving up withdraws c1. It did nothing, the later enqueue does not fire its occurrence, and c2
  // gets the element at once.
  ASSERT_EQ(c1.Continue(kQDequeue, q, true), 0);
  EXPECT_EQ(c1.flags, kNothingDone);
  p.Enqueue(q, "late");
  EXPECT_EQ(c1.Wait(0), 0);
  ASSERT_EQ(c2.Dequeue(q), 0);
  EXPECT_EQ(c2.flags, 0);
  EXPECT_EQ(c2.Element(), "late");
}

TEST_F(QueueModuleTest, AWokenConsumerThatGivesUpLateStillTakesItsElement) {
  QueueNode c, p;
  const uint32 q = p.Obtain("", 0);
  // Here the enqueue fires c's occurrence before c gives up, so the give-up comes late and c still
  // receives the element with flags 0.
  c.Dequeue(q);
  p.Enqueue(q, "mine");
  ASSERT_EQ(c.Continue(kQDequeue, q, true), 0);
  EXPECT_EQ(c.flags, 0);
  EXPECT_EQ(c.Element(), "mine");
}

TEST_F(QueueModuleTest, ReleaseHandsOutEveryElementAndWakesEveryWaiter) {
  QueueNode p1, p2, c, other;
  const uint32 full = p1.Obtain("full", 1);
  p1.Enqueue(full, "kept");
  p2.Enqueue(full, "blocked");
  const uint32 empty = c.Obtain("empty", 0);
  c.Dequeue(empty);
  ASSERT_TRUE(p2.Waiting() && c.Waiting());

  // A release by a node that did not obtain the queue answers the queued elements and fires every
  // waiter's occurrence. The element p2 was blocked with is not among them.
  EXPECT_EQ(other.Release(full), (std::vector<std::string>{"kept"}));
  EXPECT_EQ(other.error, 0);
  EXPECT_EQ(other.Release(empty), std::vector<std::string>{});
  EXPECT_EQ(p2.Wait(0), 1);
  EXPECT_EQ(c.Wait(0), 1);
  // Both woken waiters continue into a released queue and get error 1.
  p2.Continue(kQEnqueue, full, false, 0, "blocked");
  EXPECT_EQ(p2.error, 1);
  c.Continue(kQDequeue, empty, false);
  EXPECT_EQ(c.error, 1);
  EXPECT_EQ(other.Obtain("full", -1), 0u);
}

// A flush takes every element, also the one a woken consumer was woken for: that consumer
// then finds nothing, and a bounded queue has exactly its places free again.
TEST_F(QueueModuleTest, FlushTakesEvenTheElementAWokenConsumerWasWokenFor) {
  QueueNode c, p, f;
  const uint32 q = p.Obtain("", 3);
  c.Dequeue(q);
  p.Enqueue(q, "woken for");
  p.Enqueue(q, "free");
  // The first enqueue fired c's occurrence for "woken for", yet the flush still takes both
  // elements.
  EXPECT_EQ(c.Wait(0), 1);
  EXPECT_EQ(f.Flush(q), (std::vector<std::string>{"woken for", "free"}));
  // c continues and finds nothing: result 1 and flags 0, so it is neither waiting nor marked as
  // having done nothing.
  EXPECT_EQ(c.Continue(kQDequeue, q, false), 1);
  EXPECT_EQ(c.flags, 0);
  f.Call(kQStatus, q);
  EXPECT_EQ(f.count, 0);
  // All 3 places are free again. Three enqueues go in without waiting, the fourth waits and then
  // gives up.
  EXPECT_EQ(f.flags, 3);
  for (const char* text : {"1", "2", "3"}) p.Enqueue(q, text);
  EXPECT_EQ(p.flags, 0);
  p.Enqueue(q, "4");
  EXPECT_TRUE(p.Waiting());
  p.Continue(kQEnqueue, q, true, 0, "4");
}

// A woken consumer that comes back, or gives up, after a flush took its element leaves with
// nothing and claims nothing more: the next element goes at once to the next consumer, and a
// bounded queue takes exactly its maximum again.
TEST_F(QueueModuleTest, AConsumerWhoseElementWasFlushedClaimsNothingMore) {
  struct Case {
    int32 maximum;
    bool gaveUp;
    int32 thirdEnqueueFlags;
  };
  // These are the flags of an enqueue into a full queue: registered to wait, nothing done.
  constexpr int32 kFull = kNothingDone | kWaiting;
  // With maximum 0 the queue is unbounded, so the third enqueue goes in. With maximum 2 the queue
  // is empty after d took "y", so the third enqueue finds it full, whether c came back or gave up.
  for (const Case& k : {Case{0, false, 0}, Case{2, false, kFull}, Case{2, true, kFull}}) {
    SCOPED_TRACE(::testing::Message() << k.maximum << (k.gaveUp ? " gave up" : ""));
    QueueNode c, p, f, d;
    const uint32 q = p.Obtain("", k.maximum);
    c.Dequeue(q);
    p.Enqueue(q, "x");
    ASSERT_EQ(c.Wait(0), 1);
    EXPECT_EQ(f.Flush(q), std::vector<std::string>{"x"});
    EXPECT_EQ(c.Continue(kQDequeue, q, k.gaveUp), 1);
    EXPECT_EQ(c.flags, 0);
    f.Call(kQStatus, q);
    EXPECT_EQ(f.count, 0);
    // c is no longer counted as a consumer, so "y" below is not held for it.
    EXPECT_EQ(f.consumers, 0);

    p.Enqueue(q, "y");
    ASSERT_EQ(d.Dequeue(q), 0);
    EXPECT_EQ(d.flags, 0);
    EXPECT_EQ(d.Element(), "y");
    for (const int32 expected : {0, 0, k.thirdEnqueueFlags}) {
      p.Enqueue(q, "full");
      EXPECT_EQ(p.flags, expected);
    }
    // The producer still waiting gives up before this case's nodes are destroyed.
    if (p.Waiting()) p.Continue(kQEnqueue, q, true, 0, "full");
  }
}

TEST_F(QueueModuleTest, AWaiterWhoseOccurrenceIsGoneIsSkipped) {
  QueueNode gone, p, c;
  const uint32 q = p.Obtain("", 0);
  gone.Dequeue(q);
  // The registered consumer's occurrence is disposed. The enqueue still succeeds, and the element
  // stays for c.
  Engine().DisposeOccurrence(static_cast<uint32>(gone.occurrence));
  EXPECT_EQ(p.Enqueue(q, "x"), 0);
  ASSERT_EQ(c.Dequeue(q), 0);
  EXPECT_EQ(c.flags, 0);
  EXPECT_EQ(c.Element(), "x");
}

// Failures of the host's calls: the operation reports them, every element stays, and the
// counters stay right, as the next programs' calls show.
TEST_F(QueueModuleTest, AFailedDequeueCopyKeepsTheElement) {
  QueueNode p, c;
  const uint32 q = p.Obtain("", 0);
  p.Enqueue(q, "precious");
  // The next host CopyString call fails with 2. The dequeue reports that without registering to
  // wait, and the element stays queued.
  Engine().FailNext("CopyString", 2);
  EXPECT_EQ(c.Dequeue(q), 2);
  EXPECT_TRUE(c.NothingDone());
  EXPECT_FALSE(c.Waiting());
  ASSERT_EQ(c.Dequeue(q), 0);
  EXPECT_EQ(c.flags, 0);
  EXPECT_EQ(c.Element(), "precious");
}

TEST_F(QueueModuleTest, AFailedEnqueueGivesItsPlaceBack) {
  QueueNode p;
  const uint32 q = p.Obtain("", 2);
  // Whether copying the element or inserting it into the list fails, the enqueue reports 2, does
  // nothing, and gives back the place it took.
  for (const char* call : {"CopyString", "HObjListInsert"}) {
    Engine().FailNext(call, 2);
    EXPECT_EQ(p.Enqueue(q, "lost"), 2) << call;
    EXPECT_EQ(p.flags, kNothingDone) << call;
  }
  p.Call(kQStatus, q);
  EXPECT_EQ(p.count, 0);
  // Both places are free: status flags answers 2, and two enqueues go in without waiting.
  EXPECT_EQ(p.flags, 2);
  p.Enqueue(q, "1");
  p.Enqueue(q, "2");
  EXPECT_EQ(p.flags, 0);
}

TEST_F(QueueModuleTest, AFailedRegistrationRestoresTheCounter) {
  QueueNode c1, c2, p;
  const uint32 q = p.Obtain("", 0);
  // Registering c1 fails. No consumer is left counted, as c2 shows by taking "x" at once with
  // flags 0.
  Engine().FailNext("HObjListInsert", 2);
  EXPECT_EQ(c1.Dequeue(q), 2);
  EXPECT_EQ(c1.flags, kNothingDone);
  p.Enqueue(q, "x");
  ASSERT_EQ(c2.Dequeue(q), 0);
  EXPECT_EQ(c2.flags, 0);
  EXPECT_EQ(c2.Element(), "x");
}

TEST_F(QueueModuleTest, AFailedFlushOrReleaseIsReportedAndLosesNothing) {
  QueueNode p, f;
  const uint32 q = p.Obtain("", 0);
  for (const char* text : {"a", "b"}) p.Enqueue(q, text);
  struct Case {
    QueueOp op;
    const char* call;
  };
  // Each case fails one host call inside a flush or release. The call answers 2, array stays
  // empty, and status still finds the queue valid with both elements, which the final release
  // hands out.
  for (const Case& k : {Case{kQFlush, "CopyString"}, Case{kQFlush, "SetArraySize"}, Case{kQRelease, "CopyString"}}) {
    Engine().FailNext(k.call, 2);
    EXPECT_EQ(f.Call(k.op, q), 2) << k.call;
    EXPECT_EQ(Texts(f.array), std::vector<std::string>{}) << k.call;
    f.Call(kQStatus, q);
    EXPECT_EQ(f.error, 0);
    EXPECT_EQ(f.count, 2) << k.call;
  }
  EXPECT_EQ(f.Release(q), (std::vector<std::string>{"a", "b"}));
}

TEST_F(QueueModuleTest, TheHostsCleanupDestroysTheQueue) {
  QueueNode p;
  const uint32 q = p.Obtain("owned", 0);
  p.Enqueue(q, "x");
  const int32 registered = Engine().CleanupProcCount();
  // The cleanup is keyed by the queue's refnum. Firing it answers 1 and removes that one cleanup,
  // after which the queue fails validation and name lookup.
  EXPECT_EQ(Engine().FireCleanup(reinterpret_cast<void*>(static_cast<uintptr_t>(q))), 1);
  EXPECT_EQ(Engine().CleanupProcCount(), registered - 1);
  p.Call(kQValidate, q);
  EXPECT_EQ(p.error, 1);
  EXPECT_EQ(p.Obtain("owned", -1), 0u);
}

// Every allocation of the host's data zone failing in turn while queues are made, filled and
// emptied: each call either works or reports a failure, and the fixture finds no leak.
TEST_F(QueueModuleTest, HeapFailuresAtEveryStepLeaveNothingBehind) {
  QueueNode p, c;
  bool failed = false;
  // stage picks the call that carries the armed failure (0 Obtain, 1 Enqueue, 2 Dequeue); skip
  // sets how far into that call's heap requests the failure falls.
  for (int32 stage = 0; stage < 3; ++stage) {
    for (int32 skip = 0; skip < 8; ++skip) {
      auto arm = [&](int32 at) {
        if (at == stage) FailDuringNextCall(skip);
      };
      arm(0);
      const uint32 q = p.Obtain("q", 1);
      // A failed Obtain answers refnum 0 with an error, so this round has no queue to go on with.
      if (!q) {
        EXPECT_NE(p.error, 0);
        failed = true;
        continue;
      }
      arm(1);
      const MgErr put = p.Enqueue(q, "element");
      arm(2);
      const MgErr got = c.Dequeue(q);
      failed = failed || put || got;
      // An element counts as queued only when the enqueue answered 0 without kNothingDone, and as
      // taken only when the dequeue answered 0 with flags 0. For example, a good put with a failed
      // dequeue expects count 1, and both good expect 0.
      const bool queued = put == 0 && !p.NothingDone();
      const bool taken = got == 0 && c.flags == 0;
      c.Call(kQStatus, q);
      EXPECT_EQ(c.count, (queued ? 1 : 0) - (taken ? 1 : 0)) << stage << " " << skip;
      // Releasing empties the queue and wakes c if it was left waiting, so each round starts with
      // a fresh queue.
      c.Release(q);
    }
  }
  // At least one armed failure must have landed somewhere across the stages.
  EXPECT_TRUE(failed);
}

TEST_F(QueueModuleTest, ArrayOutputsFollowTheNodesTypeDescriptor) {
  QueueNode p;
  const uint32 q = p.Obtain("", 0);
  p.Enqueue(q, "x");
  char text[128];
  struct Case {
    std::vector<Terminal> terminals;
    const char* diagnostic;
  };
  const Case cases[] = {
      {{kNumber, kNumber, kNumber, kString, kNumber}, "SetCINArraySize, elmtNum 10 out of range 0 <= elmtNum < 5"},
      {{kNumber, kNumber, kNumber, kString, kNumber, kNumber, kNumber, kNumber, kNumber, kString, kNumber},
       "non-array detected"},
  };
  for (const Case& k : cases) {
    // Each descriptor differs from UseQueueNode's at the array output. Five terminals stop short
    // of it; eleven with a number last give no array. Each flush answers 1 and adds one
    // diagnostic.
    const std::vector<uint8> td = NodeTypeDescriptor(k.terminals);
    Engine().SetNodeTypeDescriptor(td.data());
    const int32 before = Engine().DiagnosticCount();
    EXPECT_EQ(p.Call(kQFlush, q), 1);
    EXPECT_EQ(Engine().DiagnosticCount(), before + 1);
    Engine().LastDiagnostic(text, sizeof text);
    EXPECT_STREQ(text, k.diagnostic);
  }
  // With the queue node's descriptor back, the element left by the failed flushes is still there.
  UseQueueNode();
  EXPECT_EQ(p.Flush(q), (std::vector<std::string>{"x"}));
}

TEST(QueueModuleLoad, AFailedLoadStepAnswersNonzeroAndFreesWhatWasMade) {
  UseQueueNode();
  const HandleCount before = LiveHandles();
  // AZNewHClr fails at once. The failed load answers nonzero and frees every handle it made.
  Engine().FailNext("AZNewHClr", 0);
  EXPECT_NE(QueueModule().Load(), 0);
  EXPECT_EQ(LiveHandles(), before);
  EXPECT_GT(LoadWithEachHeapRequestFailing(QueueModule()), 0);
}

}  // namespace
}  // namespace dk::codeshell::testing
