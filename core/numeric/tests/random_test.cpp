// Seeding of the random generator.
#include "numeric/random.h"

#include <gtest/gtest.h>

namespace {

// Sources with the same low 14 bits seed the same state, so 0x4001 acts as 1. When those bits are
// zero, as for 0 and 0x4000, the fixed state {1234, 15150, 1234} is used.
TEST(RandomGenerator, SeedsFromTheLow14BitsOfTheSource) {
  struct Case {
    uint32 source;
    RandomState expected;
  };
  const Case cases[] = {
      {1, {1, 8191, 1}},        {0x4001, {1, 8191, 1}},        {3, {3, 8189, 3}},
      {0, {1234, 15150, 1234}}, {0x4000, {1234, 15150, 1234}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    EXPECT_EQ(SeedRandomState(c.source), c.expected);
  }
}

TEST(RandomGenerator, StartSeedsWithOneAndCreatesItsLock) {
  ASSERT_EQ(StartRandomGenerator(), kNoErr);
  // After StartRandomGenerator the state equals what SeedRandomState(1) returns.
  EXPECT_EQ(RandomGeneratorState(), (RandomState{1, 8191, 1}));
  StopRandomGenerator();
}

}  // namespace
