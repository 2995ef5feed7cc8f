// Vector: growth, element lifetimes, bounds, deep copies and failures midway.
#include "coretypes/vector.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "coretypes/stringbase.h"
#include "coretypes/tests/taskmem_faults.h"

namespace kv::hbq {
namespace {

// Counts live objects; the copy numbered throwAt (from 1) throws.
struct Tracked {
  static inline int live = 0;
  static inline int copies = 0;
  static inline int throwAt = 0;
  int value;
  explicit Tracked(int v) : value(v) { ++live; }
  Tracked(const Tracked& other) : value(other.value) {
    // The copy is counted before it may throw. A throwing copy never finishes construction, so it
    // adds nothing to live and runs no destructor.
    if (++copies == throwAt) throw std::runtime_error("copy");
    ++live;
  }
  ~Tracked() { --live; }
};

class VectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tracked::live = 0;
    Tracked::copies = 0;
    Tracked::throwAt = 0;
  }
  // Every test must end with no Tracked alive, which catches leaks and double destruction.
  void TearDown() override { EXPECT_EQ(Tracked::live, 0); }
};

TEST_F(VectorTest, CapacitiesRunOneThreeSevenFifteen) {
  Vector<int> v;
  // An empty vector owns no block.
  EXPECT_EQ(v.begin(), nullptr);
  // Each growth takes capacity c to 2c + 1: 0 to 1, 1 to 3, 3 to 7 and 7 to 15.
  const std::size_t expected[] = {1, 3, 3, 7, 7, 7, 7, 15};
  for (int i = 0; i < 8; ++i) {
    v.push_back(i);
    EXPECT_EQ(v.capacity(), expected[i]) << "after " << i + 1;
  }
  for (int i = 0; i < 8; ++i) EXPECT_EQ(v.at(i), i);
}

TEST_F(VectorTest, CopiesAreDeepAndExact) {
  Vector<String> v;
  for (const char* text : {"a", "bb", "ccc"}) v.push_back(String(text));
  Vector<String> copy(v);
  EXPECT_EQ(copy.capacity(), 3u);
  copy[0] = "changed";
  EXPECT_EQ(v[0].view(), "a");
  // Different c_str pointers show that the String elements were copied, not shared.
  EXPECT_NE(copy[1].c_str(), v[1].c_str());
  Vector<String> assigned;
  assigned = v;
  EXPECT_EQ(assigned.at(2).view(), "ccc");
  const int values[] = {4, 5};
  Vector<int> range(values, values + 2);
  EXPECT_EQ(range.capacity(), 2u);
  Vector<int> empty(values, values);
  EXPECT_EQ(empty.begin(), nullptr);
  Vector<int> emptyCopy(empty);
  EXPECT_EQ(emptyCopy.begin(), nullptr);
}

TEST_F(VectorTest, AtChecksTheIndex) {
  Vector<int> v;
  EXPECT_THROW(v.at(0), exception::OutOfRange);
  v.push_back(1);
  const Vector<int>& constant = v;
  EXPECT_EQ(constant.at(0), 1);
  try {
    constant.at(1);
    ADD_FAILURE() << "no exception";
  } catch (const exception::OutOfRange& e) {
    EXPECT_EQ(e.code(), static_cast<std::int32_t>(0x8ABC7007));
    EXPECT_STREQ(e.what(), "Out of range");
  }
}

TEST_F(VectorTest, PushingAnOwnElementIntoAFullVectorCopiesIt) {
  Vector<Tracked> v;
  v.push_back(Tracked(7));
  // The vector is full (capacity 1), so v[0] is copied into the new block while the old block
  // still lives. The old block is freed only afterwards.
  v.push_back(v[0]);
  v.push_back(v[1]);
  EXPECT_EQ(v.at(2).value, 7);
  EXPECT_EQ(Tracked::live, 3);
}

TEST_F(VectorTest, ClearAndDestructionEndEveryElement) {
  Vector<Tracked> v;
  for (int i = 0; i < 5; ++i) v.push_back(Tracked(i));
  EXPECT_EQ(Tracked::live, 5);
  v.clear();
  EXPECT_EQ(Tracked::live, 0);
  EXPECT_EQ(v.capacity(), 0u);
  v.push_back(Tracked(1));
}

TEST_F(VectorTest, AFailureMidwayLeavesTheVectorAsItWas) {
  Vector<Tracked> v;
  for (int i = 0; i < 3; ++i) v.push_back(Tracked(i));
  // Three elements fill capacity 3, so the push grows the vector. Copy 1 is element 0, and copy 2,
  // element 1, throws. The one built copy is destroyed and the new block freed.
  Tracked::throwAt = Tracked::copies + 2;  // the second element's copy into the new block
  EXPECT_THROW(v.push_back(Tracked(9)), std::runtime_error);
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v.capacity(), 3u);
  EXPECT_EQ(Tracked::live, 3);
  {
    testing::TaskMemFaults faults;
    // The next request is the push's block allocation.
    faults.FailRequest(1);
    EXPECT_THROW(v.push_back(Tracked(9)), std::bad_alloc);
  }
  EXPECT_EQ(v.size(), 3u);
  EXPECT_EQ(v.at(2).value, 2);
  // This time the second element's copy throws inside Vector's copy constructor.
  Tracked::throwAt = Tracked::copies + 2;
  EXPECT_THROW(Vector<Tracked>{v}, std::runtime_error);
  // Only the three originals remain; the temporaries and partial copies are gone.
  EXPECT_EQ(Tracked::live, 3);
}

}  // namespace
}  // namespace kv::hbq
