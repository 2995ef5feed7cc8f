// The queue under random interleavings of many programs' calls checked against a model of its
// algorithm, a flush racing an enqueue, and eight threads driving one queue through the
// engine's occurrences.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "queuenode.h"

namespace dk::codeshell::testing {
namespace {

class QueueStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UseQueueNode();
    ASSERT_EQ(QueueModule().Load(), 0);
  }
  void TearDown() override { EXPECT_EQ(QueueModule().Unload(), 0); }
};

// A plain model of the queue's algorithm: the elements, the two waiter lists with their
// counters and the programs woken and not yet back, and the occurrences fired and not yet
// waited on. Programs are named by index.
class QueueModel {
 public:
  struct Outcome {
    MgErr result = 0;
    int32 flags = 0;
    // The element a dequeue took, if it took one.
    bool took = false;
    std::string element;
  };
  struct Status {
    int32 count;
    int32 consumers;
    int32 producers;
    int32 size;
    std::vector<std::string> elements;
  };

  QueueModel(int32 maximum, int programs)
      : maximum_(maximum), bounded_(maximum > 0), fired_(static_cast<std::size_t>(programs)) {
    freeSlots_.counter = maximum;
  }

  Outcome Enqueue(int program, int32 flags, const std::string& text) {
    State state{(flags & kNothingDone) != 0, false};
    Outcome out;
    if (bounded_) {
      Step(freeSlots_, program, (flags & kWaiting) == 0, state);
    } else {
      state = {};
    }
    if (!state.nothing) {
      if (flags & kPutFirst) {
        elements_.push_front(text);
      } else {
        elements_.push_back(text);
      }
      Signal(available_);
    }
    out.flags = Flags(state);
    return out;
  }

  Outcome Dequeue(int program, int32 flags) {
    State state{(flags & kNothingDone) != 0, false};
    Outcome out;
    Step(available_, program, (flags & kWaiting) == 0, state);
    if (!state.nothing) {
      if (elements_.empty()) {
        // A flush took the element this consumer was woken for: its claim goes back.
        out.result = 1;
        ++available_.counter;
        ++emptyHanded_;
      } else {
        out.took = true;
        if (flags & kTakeLast) {
          out.element = elements_.back();
          elements_.pop_back();
        } else {
          out.element = elements_.front();
          elements_.pop_front();
        }
        if (bounded_) Signal(freeSlots_);
      }
    }
    out.flags = Flags(state);
    return out;
  }

  // Every element, first to last; each frees a place and is one unit fewer to claim.
  std::vector<std::string> Flush() {
    std::vector<std::string> taken(elements_.begin(), elements_.end());
    for (std::size_t i = 0; i < taken.size(); ++i) {
      if (bounded_) Signal(freeSlots_);
      --available_.counter;
    }
    elements_.clear();
    return taken;
  }

  Status Report() const {
    Status status{static_cast<int32>(elements_.size()), static_cast<int32>(available_.listed.size()), 0, -1,
                  std::vector<std::string>(elements_.begin(), elements_.end())};
    if (bounded_) {
      status.producers = static_cast<int32>(freeSlots_.listed.size());
      status.size = status.count + (status.producers == 0 ? freeSlots_.counter : 0);
    }
    return status;
  }

  // Each counter is what is left to claim once every listed or woken program has its unit.
  bool CountersAgree() const {
    const int32 count = static_cast<int32>(elements_.size());
    return available_.counter == count - available_.Registered() &&
           (!bounded_ || freeSlots_.counter == maximum_ - count - freeSlots_.Registered());
  }

  // How often a woken consumer came back to find its element flushed.
  int EmptyHanded() const { return emptyHanded_; }

  // Whether the program's occurrence was fired since it last asked.
  bool TakeFired(int program) {
    const bool fired = fired_[static_cast<std::size_t>(program)];
    fired_[static_cast<std::size_t>(program)] = false;
    return fired;
  }

 private:
  struct Waiters {
    int32 counter = 0;
    std::deque<int> listed;
    std::set<int> woken;
    int32 Registered() const { return static_cast<int32>(listed.size() + woken.size()); }
  };
  struct State {
    bool nothing = false;
    bool waiting = false;
  };

  static int32 Flags(const State& state) { return (state.nothing ? kNothingDone : 0) | (state.waiting ? kWaiting : 0); }

  static void Step(Waiters& waiters, int program, bool registering, State& state) {
    auto listed = std::find(waiters.listed.begin(), waiters.listed.end(), program);
    if (registering) {
      if (--waiters.counter < 0) {
        waiters.listed.push_back(program);
        state = {true, true};
      } else {
        state = {false, false};
      }
      return;
    }
    waiters.woken.erase(program);
    if (state.nothing) {
      const bool wasListed = listed != waiters.listed.end();
      if (wasListed) {
        waiters.listed.erase(listed);
        ++waiters.counter;
      }
      state = {wasListed, false};
    } else {
      const bool stillListed = listed != waiters.listed.end();
      state = {stillListed, stillListed};
    }
  }

  // One unit more, handed to the first listed program.
  void Signal(Waiters& waiters) {
    ++waiters.counter;
    if (waiters.listed.empty()) return;
    fired_[static_cast<std::size_t>(waiters.listed.front())] = true;
    waiters.woken.insert(waiters.listed.front());
    waiters.listed.pop_front();
  }

  int32 maximum_;
  bool bounded_;
  std::deque<std::string> elements_;
  Waiters available_;
  Waiters freeSlots_;
  std::vector<bool> fired_;
  int emptyHanded_ = 0;
};

// Random calls of three producers, three consumers and an observer on one queue, each checked
// against the model: results, flags, elements taken, flushes, status and which occurrences
// fired. Producers and consumers register, give up, come back woken or not, with either end
// of the queue; flushes come while woken programs have not come back yet, and take what those
// were woken for.
TEST_F(QueueStressTest, RandomCallsAgreeWithTheModel) {
  struct Case {
    const char* what;
    int32 maximum;
    uint32 seed;
  };
  const Case cases[] = {{"bounded", 3, 20261215}, {"unbounded", 0, 7031}};
  constexpr int kPrograms = 6;
  constexpr int kSteps = 400;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QueueNode observer;
    const uint32 q = observer.Obtain("", k.maximum);
    ASSERT_NE(q, 0u);
    QueueModel model(k.maximum, kPrograms);
    std::vector<std::unique_ptr<QueueNode>> nodes;
    for (int i = 0; i < kPrograms; ++i) nodes.push_back(std::make_unique<QueueNode>());
    std::vector<std::string> pending(kPrograms);
    std::mt19937 random(k.seed);
    int made = 0;
    std::multiset<std::string> sent, received;
    auto checkFired = [&](int program) {
      EXPECT_EQ(nodes[static_cast<std::size_t>(program)]->Wait(0) == 1, model.TakeFired(program))
          << "program " << program;
    };

    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE(step);
      const uint32 choice = random() % 10;
      if (choice == 0) {
        const std::vector<std::string> flushed = observer.Flush(q);
        ASSERT_EQ(observer.result, 0);
        ASSERT_EQ(flushed, model.Flush());
        received.insert(flushed.begin(), flushed.end());
      } else if (choice == 1) {
        observer.Call(kQStatus, q, 1);
        const QueueModel::Status expected = model.Report();
        ASSERT_EQ(observer.result, 0);
        EXPECT_EQ(observer.count, expected.count);
        EXPECT_EQ(observer.consumers, expected.consumers);
        EXPECT_EQ(observer.producers, expected.producers);
        EXPECT_EQ(observer.flags, expected.size);
        ASSERT_EQ(Texts(observer.array), expected.elements);
      } else {
        const int p = static_cast<int>(random() % kPrograms);
        QueueNode& node = *nodes[static_cast<std::size_t>(p)];
        const bool producer = p < kPrograms / 2;
        const bool continuing = node.Waiting();
        int32 flags = random() % 2 ? (producer ? kPutFirst : kTakeLast) : 0;
        if (continuing) flags |= kWaiting;
        // On a first call the give-up bit means nothing; on a continuing one it is a timeout.
        if (random() % 2) flags |= kNothingDone;
        if (producer && !continuing) pending[static_cast<std::size_t>(p)] = "e" + std::to_string(made++);
        const std::string& text = pending[static_cast<std::size_t>(p)];
        node.Call(producer ? kQEnqueue : kQDequeue, q, flags, text);
        const QueueModel::Outcome expected = producer ? model.Enqueue(p, flags, text) : model.Dequeue(p, flags);
        ASSERT_EQ(node.result, expected.result) << "program " << p << " flags " << flags;
        ASSERT_EQ(node.flags, expected.flags) << "program " << p << " flags " << flags;
        if (expected.took) {
          ASSERT_EQ(node.Element(), expected.element);
          received.insert(expected.element);
        }
        if (producer && !(expected.flags & kNothingDone)) sent.insert(text);
      }
      ASSERT_TRUE(model.CountersAgree());
      // Only a waiting program can be woken; a firing for any other stays with its occurrence
      // and shows when that program next waits, or at the end.
      for (int i = 0; i < kPrograms; ++i) {
        if (nodes[static_cast<std::size_t>(i)]->Waiting()) checkFired(i);
      }
    }
    for (int i = 0; i < kPrograms; ++i) checkFired(i);
    const std::vector<std::string> rest = observer.Release(q);
    EXPECT_EQ(rest, model.Report().elements);
    received.insert(rest.begin(), rest.end());
    // Every element queued came out once: by a dequeue, a flush or the release.
    EXPECT_EQ(received, sent);
    // The run had consumers whose element a flush took, and checked the calls after theirs.
    EXPECT_GT(model.EmptyHanded(), 0);
  }
}

// A second thread flushes while the first enqueues onto a queue whose consumer waits: a flush
// that begins after the enqueue has returned takes the element, though the consumer was woken
// for it; either the flush or the consumer gets the element, never both, never neither, and
// afterwards the queue serves the next element at once.
TEST_F(QueueStressTest, AFlushRacingAnEnqueueTakesWhatWasQueuedBeforeItAndLosesNothing) {
  struct Case {
    const char* what;
    int32 maximum;
  };
  constexpr int kRounds = 40;
  for (const Case& k : {Case{"unbounded", 0}, Case{"bounded", 3}}) {
    SCOPED_TRACE(k.what);
    int flushedAfter = 0;
    for (int round = 0; round < kRounds; ++round) {
      SCOPED_TRACE(round);
      QueueNode owner, producer, flusher, consumer;
      const uint32 q = owner.Obtain("", k.maximum);
      ASSERT_EQ(consumer.Dequeue(q), 0);
      ASSERT_TRUE(consumer.Waiting());
      const std::string text = "x" + std::to_string(round);
      std::atomic<bool> ready{false}, go{false}, queued{false};
      bool queuedBefore = false;
      std::vector<std::string> flushed;
      std::thread flushing([&] {
        ready.store(true);
        while (!go.load()) std::this_thread::yield();
        queuedBefore = queued.load();
        flushed = flusher.Flush(q);
      });
      // Both threads running before either calls, so that either may come first.
      while (!ready.load()) std::this_thread::yield();
      go.store(true);
      producer.Enqueue(q, text);
      queued.store(true);
      flushing.join();
      ASSERT_EQ(producer.result, 0);
      ASSERT_EQ(producer.flags, 0);
      ASSERT_EQ(flusher.result, 0);
      if (queuedBefore) {
        ASSERT_EQ(flushed, std::vector<std::string>{text});
        ++flushedAfter;
      }
      // The enqueue woke the consumer, whichever came first.
      ASSERT_EQ(consumer.Wait(0), 1);
      consumer.Continue(kQDequeue, q, false);
      EXPECT_EQ(consumer.flags, 0);
      const bool consumerGotIt = consumer.result == 0;
      if (consumerGotIt) {
        EXPECT_EQ(consumer.Element(), text);
      }
      EXPECT_NE(consumerGotIt, flushed == std::vector<std::string>{text}) << "flushed " << flushed.size();
      owner.Call(kQStatus, q);
      EXPECT_EQ(owner.count, 0);
      EXPECT_EQ(owner.flags, k.maximum > 0 ? k.maximum : -1);
      // Nobody claims anything any more: the next element is served at once.
      producer.Enqueue(q, "next");
      ASSERT_EQ(consumer.Dequeue(q), 0);
      EXPECT_EQ(consumer.flags, 0);
      EXPECT_EQ(owner.Release(q), std::vector<std::string>{});
    }
    // Shows that the runs had flushes after an enqueue (which way a race goes is not asserted).
    RecordProperty(std::string(k.what) + "FlushesAfterTheEnqueue", flushedAfter);
  }
}

// A blocking call as a host program makes it: call, wait on the occurrence, call again.
MgErr Blocking(QueueNode& node, QueueOp op, uint32 q, const std::string& text = {}) {
  MgErr r = op == kQEnqueue ? node.Enqueue(q, text) : node.Dequeue(q);
  while (r == 0 && node.Waiting()) {
    const bool timedOut = node.Wait(5000) == 0;
    r = node.Continue(op, q, timedOut, 0, text);
    if (r == 0 && node.NothingDone() && !node.Waiting()) r = op == kQEnqueue ? node.Enqueue(q, text) : node.Dequeue(q);
  }
  return r;
}

TEST_F(QueueStressTest, EightThreadsShareOneBoundedQueue) {
  constexpr int kPerThread = 60;
  QueueNode owner;
  const uint32 q = owner.Obtain("shared", 3);
  std::vector<std::vector<std::string>> got(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([q, t] {
      QueueNode node;
      for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(Blocking(node, kQEnqueue, q, std::to_string(t) + ":" + std::to_string(i)), 0);
      }
    });
    threads.emplace_back([q, t, &got] {
      QueueNode node;
      for (int i = 0; i < kPerThread; ++i) {
        EXPECT_EQ(Blocking(node, kQDequeue, q), 0);
        got[t].push_back(node.Element());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::multiset<std::string> all;
  for (auto& texts : got) all.insert(texts.begin(), texts.end());
  std::multiset<std::string> expected;
  for (int t = 0; t < 4; ++t) {
    for (int i = 0; i < kPerThread; ++i) expected.insert(std::to_string(t) + ":" + std::to_string(i));
  }
  EXPECT_EQ(all, expected);
  // Each producer's elements reach any one consumer in the order they were sent.
  for (auto& texts : got) {
    std::vector<int> last(4, -1);
    for (const std::string& text : texts) {
      const int t = text[0] - '0';
      const int i = std::stoi(text.substr(2));
      EXPECT_GT(i, last[t]);
      last[t] = i;
    }
  }
  owner.Call(kQStatus, q);
  EXPECT_EQ(owner.count, 0);
  EXPECT_EQ(owner.flags, 3);
}

}  // namespace
}  // namespace dk::codeshell::testing
