// The queue's counters under random interleavings of many programs' calls, and eight threads
// driving one queue through the engine's occurrences.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <thread>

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

// One program of the random run: its node and where it stands in its call.
struct Program {
  explicit Program(bool isProducer) : producer(isProducer) {}
  bool producer;
  QueueNode node;
  bool waiting = false;
  bool woken = false;
  std::string pending;
};

// Random steps of three producers and three consumers on a queue of two places, with flushes;
// after every step the queue's status agrees with what the programs know: the element count,
// the listed consumers and producers, and the places held for woken producers. Every element
// comes out exactly once.
TEST_F(QueueStressTest, CountersStayRightAfterEveryStepOfARandomRun) {
  constexpr int32 kMaximum = 2;
  QueueNode observer;
  const uint32 q = observer.Obtain("", kMaximum);
  std::vector<std::unique_ptr<Program>> programs;
  for (int i = 0; i < 6; ++i) programs.push_back(std::make_unique<Program>(i < 3));
  std::mt19937 random(20261214);
  int32 elements = 0;
  int32 made = 0;
  std::multiset<std::string> sent, received;
  // A call that did something moved one element in or out.
  auto account = [&](Program& p) {
    if (p.node.NothingDone()) return;
    if (p.producer) {
      sent.insert(p.pending);
      ++elements;
    } else {
      received.insert(p.node.Element());
      --elements;
    }
  };

  for (int step = 0; step < 600; ++step) {
    Program& p = *programs[random() % programs.size()];
    const QueueOp op = p.producer ? kQEnqueue : kQDequeue;
    if (random() % 10 == 0) {
      const std::vector<std::string> flushed = observer.Flush(q);
      ASSERT_EQ(observer.result, 0);
      received.insert(flushed.begin(), flushed.end());
      elements -= static_cast<int32>(flushed.size());
    } else if (!p.waiting) {
      p.pending = "e" + std::to_string(made++);
      const MgErr r = p.producer ? p.node.Enqueue(q, p.pending) : p.node.Dequeue(q);
      ASSERT_EQ(r, 0);
      p.waiting = p.node.Waiting();
      account(p);
    } else if (p.woken || random() % 3 == 0) {
      const bool gaveUp = !p.woken;
      ASSERT_EQ(p.node.Continue(op, q, gaveUp, 0, p.pending), 0);
      EXPECT_FALSE(p.node.Waiting());
      // A woken program is always served, even when it gives up late.
      EXPECT_EQ(p.node.NothingDone(), gaveUp && !p.woken);
      account(p);
      p.waiting = p.woken = false;
    }
    int32 listedConsumers = 0, listedProducers = 0, wokenProducers = 0;
    for (auto& other : programs) {
      if (other->waiting && !other->woken && other->node.Wait(0) == 1) other->woken = true;
      const bool listed = other->waiting && !other->woken;
      (other->producer ? listedProducers : listedConsumers) += listed ? 1 : 0;
      if (other->producer && other->woken) ++wokenProducers;
    }
    observer.Call(kQStatus, q);
    ASSERT_EQ(observer.count, elements) << step;
    ASSERT_EQ(observer.consumers, listedConsumers) << step;
    ASSERT_EQ(observer.producers, listedProducers) << step;
    if (listedProducers == 0) {
      ASSERT_EQ(observer.flags, kMaximum - wokenProducers) << step;
    }
  }
  for (const std::string& text : observer.Release(q)) received.insert(text);
  EXPECT_EQ(received, sent);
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
