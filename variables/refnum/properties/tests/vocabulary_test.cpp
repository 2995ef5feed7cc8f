// The property dictionary's keys, defaults and key paths.
#include "properties/vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vardata/valueguts.h"
#include "zevurov_testing.h"

namespace kv::dkhbq::refnum {
namespace {

// Dict gives an empty dictionary and Bool a boolean, keeping the case tables short.
VarData Dict() { return VarData::NewDictionary(); }
VarData Bool(bool b) { return VarData::MakeBoolean(b); }

TEST(VocabularyTest, SetPropertyValueStoresOnlyWhatDiffersFromTheDefault) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    uint32_t key;
    VarData value;
    bool stored;
  } cases[] = {
      {kLevelKey, Number(90), false},
      {kLevelKey, Number(75), true},
      {kInvertKey, Bool(true), false},
      {kInvertKey, Bool(false), true},
      {kScalingInvertMaskKey, Number(0), false},  // the representation does not count
      {kScalingInvertMaskKey, Unsigned(0), false},
      {kOnScanKey, Number(1), true},  // the kind does
      {kUnitsKey, VarData(kv::hbq::WString()), false},
      {kUnitsKey, VarData::MakeAnsi(nullptr, 0), true},
      {kRawMaxKey, Number(nan), true},  // a NaN never equals a default
      {kPrototypeKey, Number(0), true},  // no default
  };
  // Each case seeds the key with -1 first, so a case expecting no entry shows that writing the
  // default erased the stored value, not merely skipped the write.
  for (const Case& c : cases) {
    VarData d = Dict();
    d[Key(c.key)] = Number(-1);
    SetPropertyValue(d, c.key, c.value);
    EXPECT_EQ(d.Contains(Key(c.key)), c.stored) << c.key;
    // When the key was erased, this reads the default, so the case also checks that the default
    // compares equal to the value written.
    EXPECT_EQ(GetPropertyValue(d, c.key).Compare(c.value), 0) << c.key;
  }
}

// 202.7 truncates to id 202 (kLevelKey), whose default is 90. A NaN and 1e300 fall outside
// 0..4294967295, text is not a number, and kVersionKey has no table entry. The unsigned mask
// default keeps representation kRepPropertyValue.
TEST(VocabularyTest, DefaultsAreTruncatedKeysAndAbsentForNonNumbers) {
  VarData value;
  ASSERT_TRUE(PropertyKeyDefault(Number(202.7), value));
  EXPECT_EQ(value.ToDouble(), 90);
  EXPECT_FALSE(KeyHasDefault(Number(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_FALSE(KeyHasDefault(Number(1e300)));
  EXPECT_FALSE(KeyHasDefault(VarData(u"202")));
  EXPECT_FALSE(KeyHasDefault(Key(kVersionKey)));
  ASSERT_TRUE(PropertyKeyDefault(Key(kScalingSelectMaskKey), value));
  EXPECT_EQ(value.Representation(), VarData::kRepPropertyValue);
  EXPECT_EQ(value.ToDouble(), 4294967295.0);
}

// The cases pin down the conversion used: 2.9 truncates to 2, a NaN gives 0, and ±1e300 give the
// int32 limits. None of these equals kCurrentDictionaryVersion.
TEST(VocabularyTest, VersionIsTruncatedAndUnreadableVersionsNeverMatch) {
  struct Case {
    VarData version;
    int32_t expected;
  } cases[] = {
      {Number(2.0), 2},
      {Number(2.9), 2},
      {Number(std::numeric_limits<double>::quiet_NaN()), 0},
      {Number(1e300), INT32_MAX},
      {Number(-1e300), INT32_MIN},
  };
  // An empty dictionary has no version key, so the version reads as 0.
  EXPECT_EQ(GetDictionaryVersion(Dict()), 0);
  for (const Case& c : cases) {
    VarData d = Dict();
    d[Key(kVersionKey)] = c.version;
    EXPECT_EQ(GetDictionaryVersion(d), c.expected);
  }
}

// Indexes 0 to 3 round-trip through their prototypes. Index 4 has no prototype and yields an empty
// value. A number in kRepUInt32 is neither kRepPropertyValue nor kRepDouble, so it counts as the
// other type.
TEST(VocabularyTest, DataTypeIndexAndPrototypeMatch) {
  for (int32_t index = 0; index < 4; ++index) {
    EXPECT_EQ(DataTypeIndexOf(PrototypeForDataTypeIndex(index)), index);
  }
  EXPECT_EQ(PrototypeForDataTypeIndex(4).Kind(), VarData::kEmpty);
  EXPECT_EQ(DataTypeIndexOf(VarData(1.0, VarData::kRepUInt32)), kOtherType);
  EXPECT_EQ(DataTypeIndexOf(VarData(u"x")), kOtherType);
}

TEST(VocabularyTest, KeyPathsReadDefaultsOnlyInsideExistingGroups) {
  VarData d = Dict();
  KeyPath rawMax = MakeKeyPath(kScalingKey, kRawMaxKey);
  // Without a Scaling group the walk stops before the last step, so raw max answers empty even
  // though it has a default.
  EXPECT_EQ(GetValueAtKeyPath(d, rawMax).Kind(), VarData::kEmpty);
  EXPECT_FALSE(HasValueAtKeyPath(d, MakeKeyPath(kScalingKey, kScalingEnabledKey)));

  SetValueAtKeyPath(d, rawMax, Number(100));  // the default: the group alone is made
  ASSERT_TRUE(d.Contains(Key(kScalingKey)));
  EXPECT_FALSE(d.Lookup(Key(kScalingKey))->Contains(Key(kRawMaxKey)));
  // Once the group exists, the enabled flag counts as present through its default alone.
  EXPECT_TRUE(HasValueAtKeyPath(d, MakeKeyPath(kScalingKey, kScalingEnabledKey)));
  EXPECT_EQ(GetValueAtKeyPath(d, rawMax).ToDouble(), 100);

  SetValueAtKeyPath(d, rawMax, Number(70));
  EXPECT_EQ(GetValueAtKeyPath(d, rawMax).ToDouble(), 70);

  KeyPath level = MakeKeyPath(kAlarmsKey, kHiHi, kLevelKey);
  // A three-id path creates the Alarms and HiHi groups on the way down.
  SetValueAtKeyPath(d, level, Number(75));
  EXPECT_EQ(GetValueAtKeyPath(d, level).ToDouble(), 75);
  EraseValueAtKeyPath(d, level);
  // Erasing the stored 75 lets the level fall back to its default of 90.
  EXPECT_EQ(GetValueAtKeyPath(d, level).ToDouble(), 90);
  EraseValueAtKeyPath(d, MakeKeyPath(kAlarmsKey, kLo, kLevelKey));  // missing group: no change
  EXPECT_FALSE(d.Lookup(Key(kAlarmsKey))->Contains(Key(kLo)));

  d[Key(kLoggingKey)] = Number(3);  // not a group
  // A number where a group is expected ends the walk with nothing, even though log data has a
  // default.
  EXPECT_EQ(GetValueAtKeyPath(d, MakeKeyPath(kLoggingKey, kLogDataKey)).Kind(), VarData::kEmpty);
  EXPECT_FALSE(HasValueAtKeyPath(d, MakeKeyPath(kLoggingKey, kLogDataKey)));
  EXPECT_FALSE(HasValueAtKeyPath(d, KeyPath()));
}

// The original keeps 5 after the copy's nested value becomes 6, so a write into a nested group of
// a copy must not reach the original's group.
TEST(VocabularyTest, WritingThroughACopySharesNothing) {
  VarData d = Dict();
  SetValueAtKeyPath(d, MakeKeyPath(kScalingKey, kRawMinKey), Number(5));
  VarData copy = d;
  SetValueAtKeyPath(copy, MakeKeyPath(kScalingKey, kRawMinKey), Number(6));
  EXPECT_EQ(GetValueAtKeyPath(d, MakeKeyPath(kScalingKey, kRawMinKey)).ToDouble(), 5);
  EXPECT_EQ(GetValueAtKeyPath(copy, MakeKeyPath(kScalingKey, kRawMinKey)).ToDouble(), 6);
}

TEST(VocabularyTest, LibraryReadFailuresPassOn) {
  VarData d = Dict();
  // While dictionary reads are made to fail, GetPropertyValue lets the KeyErrorException through
  // instead of answering a default. The reads are reset with 0 afterwards.
  ZevurovFailDictionaryReads(1);
  EXPECT_THROW(GetPropertyValue(d, kRawMaxKey), KeyErrorException);
  ZevurovFailDictionaryReads(0);
}

}  // namespace
}  // namespace kv::dkhbq::refnum
