// The reference table's reuse rules and the reference objects against the stand-in library.
#include "references/tagrefnum.h"

#include <gtest/gtest.h>

#include <functional>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "exceptions/exceptions.h"
#include "properties/vocabulary.h"
#include "references/refnummap.h"
#include "references/tests/standin_fixture.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;

// Counts live instances so the tests can see when the map releases what it holds.
struct Counted : kv::hbq::RefCountedThreadSafePolicy {
  Counted() { ++live; }
  ~Counted() override { --live; }
  static int live;
};
int Counted::live = 0;

// Grows the map only when no slot is free, as a caller must before Add; otherwise Add reuses a
// freed refnum.
int32_t Open(RefnumMap<Counted>& map) {
  if (!map.HasFreeSlot()) map.Grow();
  return map.Add(new Counted);
}
// Turns a failed lookup into its exception code, and answers 0 when the refnum is live.
int32_t LookupCode(const RefnumMap<Counted>& map, int32_t refnum) {
  try {
    map.Lookup(refnum);
  } catch (const ex::Exception& e) {
    return e.code();
  }
  return 0;
}

// Refnums start at 1, and the capacities seen here go 1, 3, 7 as Open grows the map. Freed refnums
// come back last-freed first: freeing 3 and then 1 gives 1 and then 3 on the next two opens.
TEST(RefnumMapTest, RefnumsAreReusedLastFreedFirst) {
  {
    RefnumMap<Counted> map;
    EXPECT_EQ(Open(map), 1);
    EXPECT_EQ(map.Capacity(), 1u);
    EXPECT_EQ(Open(map), 2);
    EXPECT_EQ(Open(map), 3);
    EXPECT_EQ(map.Capacity(), 3u);
    map.Remove(2);
    // A removed refnum looks up as invalid, not as null.
    EXPECT_EQ(LookupCode(map, 2), ex::kInvalidRefnumCode);
    EXPECT_EQ(Open(map), 2);
    map.Remove(3);
    map.Remove(1);
    EXPECT_EQ(Open(map), 1);
    EXPECT_EQ(Open(map), 3);
    // 0 is the null refnum; 4 lies beyond every refnum issued so far and -1 is negative, so both
    // are invalid.
    EXPECT_EQ(LookupCode(map, 0), ex::kNullRefnumCode);
    EXPECT_EQ(LookupCode(map, 4), ex::kInvalidRefnumCode);
    EXPECT_EQ(LookupCode(map, -1), ex::kInvalidRefnumCode);
    // Slots 1 to 3 are all in use, so Open grows the map from 3 to 7 and hands out 4.
    EXPECT_EQ(Open(map), 4);
    EXPECT_EQ(map.Capacity(), 7u);
    for (int32_t refnum = 1; refnum <= 4; ++refnum) EXPECT_EQ(LookupCode(map, refnum), 0);
    EXPECT_EQ(Counted::live, 4);
    map.Remove(4);
    EXPECT_EQ(Counted::live, 3);
    // A freed slot holds nothing the next object could release again.
    EXPECT_EQ(Open(map), 4);
    EXPECT_EQ(Counted::live, 4);
    // Slot 5 lies within the capacity of 7 but was never issued, so Remove throws InvalidRefnum.
    EXPECT_THROW(map.Remove(5), ex::InvalidRefnum);
  }
  // Leaving the scope destroyed the map, which released its four remaining objects.
  EXPECT_EQ(Counted::live, 0);
}

class TagRefnumTest : public ::testing::Test {
 protected:
  // TheStandin loads the library and installs the property table before any TagRefnum is built,
  // since the constructor takes the local configuration.
  void SetUp() override {
    testing::TheStandin();
    KVTAGDK_API(KvtagdkTest_Reset)();
  }
  // Items left in the store would outlive the test.
  void TearDown() override { KVTAGDK_API(KvtagdkTest_Reset)(); }
  // Stores a variable of the data type under url with the version.
  void Put(const char16_t* url, int32_t type, double version = 2) {
    VarData d = VarData::NewDictionary();
    // A version of 0 leaves the version key out, which the version test uses as its missing case.
    if (version != 0) d[Key(kVersionKey)] = Number(version);
    d[Key(kPrototypeKey)] = PrototypeForDataTypeIndex(type);
    KVTAGDK_API(KvtagdkTest_PutItem)(nullptr, url, u"Tag", &d);
  }
  VarData Stored(const char16_t* url) {
    VarData d;
    KVTAGDK_API(KvtagdkTest_GetItem)(nullptr, url, &d);
    return d;
  }
  // Returns 0 when call does not throw and the code of a foundation exception when it does; other
  // exceptions pass through to the test.
  static int32_t Code(const std::function<void()>& call) {
    try {
      call();
    } catch (const ex::Exception& e) {
      return e.code();
    }
    return 0;
  }
  const char16_t* url_ = u"\\\\.\\Plant\\Pressure";
};

TEST_F(TagRefnumTest, PropertiesReadAndWriteTheStoredDictionary) {
  Put(url_, kDoubleType);
  TagRefnum ref(WString(u"localhost"), OrbelURL(url_));
  uint8_t on = 1;
  ref.SetProperty(32, &on);
  double rawMax = 70;
  ref.SetProperty(12, &rawMax);
  // The value written through the reference lands in the store's dictionary at the scaling raw-max
  // key path, with no local edit involved.
  EXPECT_DOUBLE_EQ(GetValueAtKeyPath(Stored(url_), MakeKeyPath(kScalingKey, kRawMaxKey)).ToDouble(),
                   70);
  double read = 0;
  ref.GetProperty(12, &read);
  EXPECT_DOUBLE_EQ(read, 70);
  // Id 6 has no row in the installed property table, so it answers NotImplemented.
  EXPECT_EQ(Code([&] { ref.GetProperty(6, &read); }), ex::kNotImplementedCode);
}

TEST_F(TagRefnumTest, OnlyCurrentVersionsAreReadOrWritten) {
  // Only version 2 counts as current here: a missing key (0), 1 and 3 are refused by reads, by
  // writes and by the start of local editing alike.
  for (double version : {0.0, 1.0, 3.0}) {
    Put(url_, kDoubleType, version);
    TagRefnum ref(WString(u"localhost"), OrbelURL(url_));
    uint8_t flag = 1;
    EXPECT_EQ(Code([&] { ref.GetProperty(26, &flag); }),
              kv::dkhbq::exception::kVariableVersionMismatchCode);
    EXPECT_EQ(Code([&] { ref.SetProperty(26, &flag); }),
              kv::dkhbq::exception::kVariableVersionMismatchCode);
    // Local editing checks the version as it loads the cache.
    EXPECT_EQ(Code([&] { ref.SetLocalEdit(true); }),
              kv::dkhbq::exception::kVariableVersionMismatchCode);
    // The refused load leaves editing off.
    EXPECT_FALSE(ref.IsLocalEdit());
  }
}

TEST_F(TagRefnumTest, LocalEditingWritesTheCacheAndCommitsOnce) {
  Put(url_, kDoubleType);
  TagRefnum ref(WString(u"localhost"), OrbelURL(url_));
  ref.SetLocalEdit(true);
  uint8_t on = 1;
  // While editing, the write goes only into the cache; the store sees no WriteItem until editing
  // is switched off.
  ref.SetProperty(26, &on);
  uint8_t read = 7;
  ref.GetProperty(26, &read);
  EXPECT_EQ(read, 0);  // reads still come from the store
  int32_t writes = KVTAGDK_API(KvtagdkTest_CallCount)("WriteItem");
  EXPECT_EQ(writes, 0);

  // A source that is no URL is refused and leaves the cache as it was.
  ref.SetProperty(37, &on);
  // The host string calls need the engine module bound first.
  kv::hbq::dk::tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
  LStrHandle source = reinterpret_cast<LStrHandle>(kv::hbq::dk::tagbind::DSNewHClr(4));
  kv::hbq::dk::StringToLStr(kv::hbq::String("\\\\rig\\\\x"), &source);
  // The source text has an empty element, so it is no URL and SetProperty answers SyntaxError.
  EXPECT_EQ(Code([&] { ref.SetProperty(1, &source); }), ex::kSyntaxErrorCode);
  kv::hbq::dk::tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(source));
  EXPECT_TRUE(ref.Cache().Lookup(Key(kYBXSourceKey))->GetWideString().empty());

  // Switching off commits the cache with a single WriteItem and then drops it.
  ref.SetLocalEdit(false);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("WriteItem"), 1);
  EXPECT_TRUE(Stored(url_).Contains(Key(kAlarmsEnabledKey)));
  EXPECT_EQ(ref.Cache().Kind(), VarData::kEmpty);
  // Nothing cached: nothing committed.
  ref.SetLocalEdit(false);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("WriteItem"), 1);
}

TEST_F(TagRefnumTest, NewVariablesAreCreatedByTheirCommit) {
  TagRefnum ref(WString(u"localhost"), OrbelURL(u"\\\\.\\Plant\\Fresh"));
  // The prototype gives the cache that the commit later creates the item from, so the write below
  // goes into that cache without local editing being switched on.
  ref.StartNewVariable(PrototypeForDataTypeIndex(kBooleanType));
  uint8_t on = 1;
  ref.SetProperty(26, &on);
  // A new variable is committed through CreateItem; the stored dictionary carries the current
  // version 2 and the prototype's boolean type.
  ref.SetLocalEdit(false);
  VarData stored = Stored(u"\\\\.\\Plant\\Fresh");
  EXPECT_EQ(GetDictionaryVersion(stored), 2);
  EXPECT_EQ(VariableDataTypeIndex(stored), kBooleanType);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("CreateItem"), 1);
  // Committed once: the next edit writes the item.
  ref.SetLocalEdit(true);
  ref.SetLocalEdit(false);
  // After its first commit the reference is no longer new, so the second commit writes the
  // existing item instead of creating it again.
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("CreateItem"), 1);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("WriteItem"), 1);
}

TEST_F(TagRefnumTest, AFailedCommitKeepsTheEdit) {
  Put(url_, kDoubleType);
  TagRefnum ref(WString(u"localhost"), OrbelURL(url_));
  ref.SetLocalEdit(true);
  KVTAGDK_API(KvtagdkTest_FailNext)(kKvtagdkBadAttribute);
  // The armed failure hits the commit's write.
  EXPECT_THROW(ref.SetLocalEdit(false), kv::tagger::BadAttribute);
  // Editing stays on and the cached dictionary is kept, so the edit can be committed again.
  EXPECT_TRUE(ref.IsLocalEdit());
  EXPECT_EQ(ref.Cache().Kind(), VarData::kDictionary);
}

TEST_F(TagRefnumTest, ProcessFlags) {
  TagRefnum ref(WString(u"localhost"), OrbelURL(url_));
  EXPECT_FALSE(ref.QueryProcessFlagB());  // unknown process: NotFound becomes false
  KVTAGDK_API(KvtagdkTest_SetProcessFlags)(u"Plant", false, true);
  EXPECT_FALSE(ref.QueryProcessFlagA());
  EXPECT_TRUE(ref.QueryProcessFlagB());
  // After the reset no machine "rig7" is known, so the constructor fails before the variable is
  // looked at.
  EXPECT_EQ(Code([] { TagRefnum(WString(u"rig7"), OrbelURL(u"\\\\.\\P\\V")); }),
            ex::kInitializationFailureCode);
}

}  // namespace
}  // namespace kv::dkhbq::refnum
