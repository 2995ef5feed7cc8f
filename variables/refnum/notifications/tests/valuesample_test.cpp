// Delivering what a value change brings, over scripted reads: one post without drain mode,
// every queued sample with it, and the ends of the loop.
#include "notifications/valuesample.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace kv::dkhbq::refnum {
namespace {

// A read as the item answers it: the parts it writes and their values.
struct Read {
  // flags says which of the parts below the read writes; the rest of the sample is left as it was.
  uint32_t flags;
  double value;
  uint32_t status0;
  int64_t seconds;
  int32_t extra;
};

// What a post saw; value is -1 when the sample held no value.
struct Posted {
  double value;
  uint32_t status0;
  int64_t seconds;
  int32_t extra;
  bool operator==(const Posted&) const = default;
};

// refusedPost is the post whose answer ends delivery; readsMade is how many reads DeliverSamples
// must make.
struct Case {
  const char* name;
  bool drain;
  std::vector<Read> reads;
  int refusedPost;  // 1-based; 0: none
  std::vector<Posted> posted;
  size_t readsMade;
};

// Lets gtest print the Posted values when the lists differ.
std::ostream& operator<<(std::ostream& out, const Posted& p) {
  return out << "{" << p.value << ", " << p.status0 << ", " << p.seconds << ", " << p.extra << "}";
}

class DeliverSamplesTest : public ::testing::TestWithParam<Case> {};

TEST_P(DeliverSamplesTest, PostsWhatTheReadsBring) {
  const Case& c = GetParam();
  std::deque<Read> script(c.reads.begin(), c.reads.end());
  size_t reads = 0;
  std::vector<Posted> posted;
  DeliverSamples(
      c.drain,
      [&](ValueSample& sample) {
        ++reads;
        // An exhausted script stands for an item that is gone: the read writes nothing into the
        // sample.
        if (script.empty()) return;  // the item is gone: nothing written
        Read r = script.front();
        script.pop_front();
        sample.flags = r.flags;
        if (r.flags & kReadValue) sample.value = VarData(r.value, VarData::kRepDouble);
        if (r.flags & kReadStatus) sample.status[0] = r.status0;
        if (r.flags & kReadTime) sample.time = AbsTime::FromParts(r.seconds, 0);
        if (r.flags & kReadExtra) sample.extra = r.extra;
      },
      [&](const ValueSample& sample) {
        posted.push_back({sample.value.Kind() == VarData::kEmpty ? -1.0 : sample.value.ToDouble(),
                          sample.status[0], sample.time.seconds, sample.extra});
        // Returning true refuses the post; in the refused-post cases no read follows it.
        return static_cast<int>(posted.size()) == c.refusedPost;
      });
  EXPECT_EQ(posted, c.posted);
  EXPECT_EQ(reads, c.readsMade);
}

// Every part of a sample read.
constexpr uint32_t kAll = kReadValue | kReadStatus | kReadTime | kReadExtra;
// The seconds a sample keeps when no read wrote its time, as the unread-parts case expects.
constexpr int64_t kNoTime = INT64_MIN;

// Traced: the whole burst takes three reads that post and a fourth that finds nothing, so 4 reads;
// at a repeat the third read matches the second post, so 3 reads and 2 posts; with partial reads
// the second read writes only value 2 and keeps status 4, time 100 and extra 5 from the first.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeliverSamplesTest,
    ::testing::Values(
        Case{"OneSampleWithoutDrain", false, {{kAll, 1, 7, 100, 3}, {kAll, 2, 7, 101, 3}}, 0,
             {{1, 7, 100, 3}}, 1},
        Case{"NothingFoundPostsNothing", false, {{0, 1, 7, 100, 3}}, 0, {}, 1},
        Case{"NothingFoundInDrainMode", true, {}, 0, {}, 1},
        Case{"UnreadPartsKeepTheirStartValues", false, {{kReadStatus, 0, 9, 0, 0}}, 0,
             {{-1, 9, kNoTime, 0}}, 1},
        Case{"DrainPostsTheWholeBurst",
             true,
             {{kAll, 1, 0, 100, 0}, {kAll, 2, 0, 101, 0}, {kAll, 3, 0, 102, 0}},
             0,
             {{1, 0, 100, 0}, {2, 0, 101, 0}, {3, 0, 102, 0}},
             4},
        Case{"DrainStopsAtARepeatOfThePostedSample",
             true,
             {{kAll, 1, 0, 100, 0}, {kAll, 2, 0, 101, 0}, {kAll, 2, 0, 101, 0},
              {kAll, 3, 0, 102, 0}},
             0,
             {{1, 0, 100, 0}, {2, 0, 101, 0}},
             3},
        Case{"DrainTakesOnlyThePartsARead",
             true,
             {{kAll, 1, 4, 100, 5}, {kReadValue, 2, 0, 0, 0}, {kReadTime, 0, 0, 200, 0}},
             0,
             {{1, 4, 100, 5}, {2, 4, 100, 5}, {2, 4, 200, 5}},
             4},
        Case{"DrainStopsWhenAPostIsRefused",
             true,
             {{kAll, 1, 0, 100, 0}, {kAll, 2, 0, 101, 0}, {kAll, 3, 0, 102, 0},
              {kAll, 4, 0, 103, 0}},
             2,
             {{1, 0, 100, 0}, {2, 0, 101, 0}},
             2},
        Case{"ARefusedFirstPostReadsNoMore", true, {{kAll, 1, 0, 100, 0}, {kAll, 2, 0, 101, 0}},
             1, {{1, 0, 100, 0}}, 1}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::dkhbq::refnum
