// VarData values: construction, accessors and their type errors, comparison, copy on write,
// dictionaries, vectors, key-path reads and the value library's KeyErrorException.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "time/absolutetime.h"
#include "vardata/keypath.h"
#include "vardata/vardata.h"
#include "vardata/tests/vardata_testing.h"
#include "zevurov_testing.h"

namespace kv::hbq {
namespace {

// Quiet NaN, for checking that comparisons, keys and integer readings cope with a value equal to
// nothing.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Every test must leave no value object behind.
class VarDataTest : public ::testing::Test {
 protected:
  // Records how many value objects are alive before the test.
  void SetUp() override { live_ = ZevurovLiveObjects(); }
  // Injected read faults are switched off first, so one a test armed but did not use cannot reach
  // later tests; then the live count must be back where it started, so any object left unreleased
  // fails the test.
  void TearDown() override {
    ZevurovFailDictionaryReads(0);
    EXPECT_EQ(ZevurovLiveObjects(), live_);
  }
  int32_t live_ = 0;
};

TEST_F(VarDataTest, ConstructorsGiveTheirTypeWordAndObject) {
  struct Case {
    const char* name;
    std::function<VarData()> make;
    uint32_t type;
    bool hasObject;
  } cases[] = {
      {"default", [] { return VarData(); }, 1, false},
      {"boolean", [] { return VarData::MakeBoolean(true); }, 2, false},
      {"int16 number", [] { return Number(-2, VarData::kRepInt16); }, 0x20003, false},
      {"uint32 property", [] { return VarData(uint32_t{255}); }, 0x80003, false},
      {"ansi", [] { return VarData("abc"); }, 0x1005, true},
      {"empty ansi", [] { return VarData(""); }, 0x1005, false},
      {"null ansi", [] { return VarData(static_cast<const char*>(nullptr)); }, 0x1005, false},
      {"unicode", [] { return VarData(u"abc"); }, 0x1006, true},
      {"empty String", [] { return VarData(String()); }, 0x1005, false},
      {"WString", [] { return VarData(WString(u"x")); }, 0x1006, true},
      {"MakeAnsi without length", [] { return VarData::MakeAnsi("abc", 0); }, 0x1005, false},
      {"dictionary", [] { return VarData::NewDictionary(); }, 0x100C, true},
      {"absolute time", [] { return VarData::MakeAbsTime(AbsTime(1)); }, 0x100F, true},
  };
  // Empty or null ANSI text and MakeAnsi with length 0 hold no object, while the non-empty texts
  // here do.
  for (const Case& c : cases) {
    VarData value = c.make();
    EXPECT_EQ(value.Type(), c.type) << c.name;
    EXPECT_EQ(value.Object() != nullptr, c.hasObject) << c.name;
  }
}

TEST_F(VarDataTest, TextAccessors) {
  const char* ansi = nullptr;
  // An empty text without an object still hands out an empty terminated string.
  ASSERT_TRUE(VarData("").GetAnsiChars(ansi));
  EXPECT_STREQ(ansi, "");
  VarData text("abc");
  ASSERT_TRUE(text.GetAnsiChars(ansi));
  EXPECT_STREQ(ansi, "abc");
  // GetAnsiChars does not convert: a Unicode text returns false.
  EXPECT_FALSE(VarData(u"abc").GetAnsiChars(ansi));
  const char16_t* wide = nullptr;
  VarData unicode(u"wide");
  ASSERT_TRUE(unicode.GetUnicodeChars(wide));
  EXPECT_EQ(WString(wide), WString(u"wide"));
  // The String and WString getters do convert between the two text kinds.
  EXPECT_EQ(text.GetWideString(), WString(u"abc"));
  EXPECT_EQ(unicode.GetAnsiString(), String("wide"));
  // With an explicit length the zero inside is kept, giving length 3.
  EXPECT_EQ(VarData::MakeAnsi("a\0b", 3).GetAnsiString().length(), 3u);

  const uint8_t bytes[] = {1, 0, 2};
  VarData raw = VarData::Adopt(VarData::kRawBytes, NewRawBytesGuts(bytes, 3));
  const uint8_t* got = nullptr;
  uint32_t length = 0;
  ASSERT_TRUE(raw.GetRawBytes(got, length));
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(got[2], 2);
  // A text object refuses the raw-bytes interface.
  VarData forged = VarData::Adopt(VarData::kRawBytes, NewAnsiGuts("x"));
  // The test's own comment says a text object refuses the raw-bytes interface, so a value tagged
  // raw bytes around a text object yields false here.
  EXPECT_FALSE(forged.GetRawBytes(got, length));
}

TEST_F(VarDataTest, GetUInt32ClampsAndNeverConvertsANaN) {
  struct Case {
    VarData value;
    bool ok;
    uint32_t expected;
  } cases[] = {
      {VarData(uint32_t{255}), true, 255},
      {Number(5e9, 8), true, 4294967295u},
      {Number(-3, 8), true, 0},
      {Number(7.9, 8), true, 7},
      {Number(kNaN, 8), true, 0},
      {Number(std::numeric_limits<double>::infinity(), 8), true, 4294967295u},
      {Number(255, 0), false, 0},
      {VarData::MakeBoolean(true), false, 0},
  };
  // Only representation 8 succeeds: its double is truncated and clamped to 0 through 4294967295,
  // NaN giving 0 and infinity the maximum; representation 0 and booleans fail even when the number
  // would fit.
  for (const Case& c : cases) {
    // Preset so a failing call can be shown to leave out untouched.
    uint32_t out = 12345;
    EXPECT_EQ(c.value.GetUInt32(out), c.ok);
    EXPECT_EQ(out, c.ok ? c.expected : 12345u);
  }
}

TEST_F(VarDataTest, NumericReadings) {
  struct Case {
    VarData value;
    bool asBool;
    double asDouble;
    int32_t asLong;
  } cases[] = {
      {VarData::MakeBoolean(true), true, 1.0, 1},
      {Number(-2.7), true, -2.7, -2},
      {Number(kNaN), true, kNaN, 0},
      {Number(1e20), true, 1e20, INT32_MAX},
      {Number(-1e20), true, -1e20, INT32_MIN},
      {VarData::MakeCount64(86400000000000ull), true, 1.0, 1},
      {VarData::MakeCount64(0), false, 0.0, 0},
      {VarData::MakeInt64(-5), true, -5.0, -5},
      {VarData::MakeInt32(7), true, 0.0, 0},
      {VarData(), false, 0.0, 0},
      {VarData("12.5"), true, 12.5, 12},
      {VarData(""), false, 0.0, 0},
  };
  // A count64 reads as its count divided by 86400000000000, so that many gives 1.0; ToLong
  // truncates toward zero (-2.7 to -2, "12.5" to 12) and clamps to the int32 range, NaN giving 0;
  // texts are parsed, and the empty text is false.
  for (const Case& c : cases) {
    EXPECT_EQ(c.value.ToBool(), c.asBool) << c.value.Type();
    // NaN equals nothing, itself included, so it is checked with isnan.
    if (std::isnan(c.asDouble)) {
      EXPECT_TRUE(std::isnan(c.value.ToDouble()));
    } else {
      EXPECT_DOUBLE_EQ(c.value.ToDouble(), c.asDouble) << c.value.Type();
    }
    EXPECT_EQ(c.value.ToLong(), c.asLong) << c.value.Type();
  }
  // Bits below the top 53 are cut, not rounded.
  uint64_t count = (uint64_t{1} << 60) + 255;
  // The 255 lies below the spacing of 256 between doubles near 2^60; rounding to nearest would
  // give 2^60 + 256, cutting gives 2^60, and only cutting matches the expected quotient.
  EXPECT_EQ(VarData::MakeCount64(count).ToDouble(), std::ldexp(1.0, 60) / 86400000000000.0);
}

TEST_F(VarDataTest, Compare) {
  struct Case {
    VarData a, b;
    int expected;
  } cases[] = {
      {VarData::MakeBoolean(true), Number(0), -1},
      {Number(1, 3), Number(1, 0), 0},
      {Number(1), Number(2), -1},
      {Number(kNaN), Number(2), 0},
      {VarData::MakeInt64(-1), VarData::MakeInt64(1), 1},
      {VarData::MakeCount64(1), VarData::MakeCount64(2), -1},
      {VarData::MakeInt32(3), VarData::MakeInt32(5), -2},
      {VarData(), VarData(), 0},
      {VarData("abc"), VarData("abd"), -1},
      {VarData("abc"), VarData("abc"), 0},
      {VarData(""), VarData("a"), -1},
      {VarData("a"), VarData(""), 1},
  };
  // Results are not always -1, 0 or 1: int32 kinds 3 and 5 give their difference, -2;
  // representations are ignored (1 in representations 3 and 0 is equal), NaN compares equal to 2,
  // and the empty text sorts before "a".
  for (const Case& c : cases) EXPECT_EQ(c.a.Compare(c.b), c.expected) << c.a.Type();
}

TEST_F(VarDataTest, TypedAccessorsOfTheWrongKindRaiseTypeError) {
  VarData number = Number(1);
  VarData key = Number(1);
  std::function<void()> calls[] = {
      [&] { number.GetAnsiString(); },     [&] { number.GetWideString(); },
      [&] { number.GetFlexData(); },       [&] { number.ToPlainValue(); },
      [&] { number[key]; },                [&] { number.Lookup(key); },
      [&] { number.Erase(key); },          [&] { number.Contains(key); },
      [&] { number.End(); },               [&] { number.Find(key); },
      [&] { number.ElementCount(); },      [&] { number.GetElement(0); },
  };
  // Each dictionary, vector, text and FlexData accessor listed, called on a number, raises
  // TypeErrorException.
  for (auto& call : calls) EXPECT_THROW(call(), TypeErrorException);
  // The message is checked on its own; had the call not thrown, the loop above would already have
  // failed.
  try {
    number.GetAnsiString();
  } catch (const TypeErrorException& e) {
    EXPECT_STREQ(e.what(), "VarData type error");
  }
  const char* text = nullptr;
  double d = 0;
  uint32_t u = 0;
  EXPECT_FALSE(VarData("x").GetDouble(d));
  EXPECT_FALSE(number.GetAnsiChars(text));
  EXPECT_FALSE(number.GetUInt32(u));
}

TEST_F(VarDataTest, DictionaryWritesAreCopiedOnWrite) {
  VarData first = VarData::NewDictionary();
  first[Number(1)] = VarData("one");
  VarData second = first;
  // A copy shares the dictionary object until one side writes.
  EXPECT_EQ(first.Object(), second.Object());
  second[Number(1)] = VarData("uno");
  second[Number(2)] = Number(2);
  // The write through the entry operator gave second its own object, leaving first's entries
  // unchanged.
  EXPECT_NE(first.Object(), second.Object());
  EXPECT_EQ(first.Lookup(Number(1))->GetAnsiString(), String("one"));
  EXPECT_EQ(second.Lookup(Number(1))->GetAnsiString(), String("uno"));
  EXPECT_FALSE(first.Contains(Number(2)));

  VarData third = second;
  // Erase clones too, so the key stays in second.
  third.Erase(Number(2));
  EXPECT_TRUE(second.Contains(Number(2)));
  EXPECT_FALSE(third.Contains(Number(2)));

  // The entry operator inserts the empty value; keys compare without their representation.
  EXPECT_EQ(first[Number(9, 6)].Kind(), VarData::kEmpty);
  EXPECT_TRUE(first.Contains(Number(9)));
  EXPECT_EQ(first.Lookup(Number(3)), nullptr);
  // Find on a missing key equals End; dereferencing a found position reaches the stored value.
  EXPECT_TRUE(first.Find(Number(1)) != first.End());
  EXPECT_EQ((*first.Find(Number(1)))->GetAnsiString(), String("one"));
  EXPECT_FALSE(first.Find(Number(3)) != first.End());
}

TEST_F(VarDataTest, NaNKeysStayFindable) {
  VarData dictionary = VarData::NewDictionary();
  // A NaN key among 3, 1 and 2 must leave all three findable, and itself too.
  for (double key : {3.0, kNaN, 1.0, 2.0}) dictionary[Number(key)] = Number(key * 10);
  EXPECT_TRUE(dictionary.Contains(Number(kNaN)));
  for (double key : {1.0, 2.0, 3.0}) EXPECT_EQ(dictionary.Lookup(Number(key))->ToDouble(), key * 10);
}

TEST_F(VarDataTest, SetElementMakesAVectorAndCopiesOnWrite) {
  VarData value = VarData::MakeBoolean(true);
  // A non-vector becomes a vector whose element 0 is the old value; the indices between are empty.
  value.SetElement(2, VarData("x"));
  EXPECT_EQ(value.Type(), 0x3007u);
  ASSERT_EQ(value.ElementCount(), 3u);
  EXPECT_EQ(value.GetElement(0).Kind(), VarData::kBoolean);
  EXPECT_EQ(value.GetElement(1).Kind(), VarData::kEmpty);
  EXPECT_EQ(value.GetElement(2).GetAnsiString(), String("x"));
  // Reading past the end gives an empty value instead of raising.
  EXPECT_EQ(value.GetElement(7).Kind(), VarData::kEmpty);

  VarData copy = value;
  // The write to the copy goes to its own vector; the original's element 0 is still the boolean.
  copy.SetElement(0, Number(5));
  EXPECT_EQ(value.GetElement(0).Kind(), VarData::kBoolean);
  EXPECT_EQ(copy.GetElement(0).ToDouble(), 5.0);
  // An element set from the vector's own element survives the vector growing.
  copy.SetElement(100, copy.GetElement(2));
  EXPECT_EQ(copy.GetElement(100).GetAnsiString(), String("x"));
}

TEST_F(VarDataTest, AssignmentReleasesAndSelfAssignmentKeeps) {
  VarData text("abc");
  VarData& alias = text;
  // Self-assignment through a reference keeps the text.
  text = alias;
  EXPECT_EQ(text.GetAnsiString(), String("abc"));
  int32_t before = ZevurovLiveObjects();
  text = Number(1);
  // Replacing the text with a number releases its one object.
  EXPECT_EQ(ZevurovLiveObjects(), before - 1);
  text.SetUInt32(10);
  // SetUInt32 gives the same type word as the uint32_t constructor, 0x80003.
  EXPECT_EQ(text.Type(), 0x80003u);
}

TEST_F(VarDataTest, KeyPathReadsNeverCloneAndFindNestedValues) {
  VarData root = VarData::NewDictionary();
  VarData group = VarData::NewDictionary();
  group[Number(300)] = Number(70);
  // group is copied into root; the read below must still find 70 under it.
  root[Number(111)] = group;
  root[Number(5)] = Number(1);
  VarData shared = root;  // reads through a shared dictionary must not clone it

  int32_t before = ZevurovLiveObjects();
  const uint32_t present[] = {111, 300};
  const VarData* found = FindValueAtKeyPath(shared, present, 2);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->ToDouble(), 70);
  // The unchanged live count and shared still holding root's object show the lookup made no clone.
  EXPECT_EQ(ZevurovLiveObjects(), before);
  EXPECT_EQ(shared.Object(), root.Object());

  const uint32_t missingGroup[] = {112, 300};
  const uint32_t throughNumber[] = {5, 1};
  const uint32_t missingKey[] = {111, 301};
  // 112 is not in root, 5 holds a number, 301 is not in the group, and an empty path yields null
  // even though the dictionary itself exists.
  EXPECT_EQ(FindValueAtKeyPath(shared, missingGroup, 2), nullptr);
  EXPECT_EQ(FindValueAtKeyPath(shared, throughNumber, 2), nullptr);
  EXPECT_EQ(FindValueAtKeyPath(shared, missingKey, 2), nullptr);
  EXPECT_EQ(FindValueAtKeyPath(shared, present, 0), nullptr);
}

// The value library's exception crosses from its module into this one.
TEST_F(VarDataTest, InjectedDictionaryReadFaultRaisesKeyError) {
  VarData dictionary = VarData::NewDictionary();
  dictionary[Number(1)] = Number(2);
  // Arms two failing dictionary reads: the Lookup and the Contains below use them up, and the last
  // Lookup succeeds.
  ZevurovFailDictionaryReads(2);
  EXPECT_THROW(dictionary.Lookup(Number(1)), KeyErrorException);
  try {
    dictionary.Contains(Number(1));
    ADD_FAILURE() << "no KeyErrorException";
  } catch (const std::exception& e) {
    // Caught as std::exception, the dynamic_cast confirms the object still has the library's
    // exception type.
    EXPECT_NE(dynamic_cast<const KeyErrorException*>(&e), nullptr);
  }
  ASSERT_NE(dictionary.Lookup(Number(1)), nullptr);
}

}  // namespace
}  // namespace kv::hbq
