// Every kind of row of the property table against property dictionaries: conversions, type and
// enable checks, defaults erased, scaling of deadbands and rates, switches and alarm blocks.
#include "properties/propertytable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "exceptions/exceptions.h"
#include "vardata/valueguts.h"
#include "zevurov_testing.h"

namespace kv::dkhbq::refnum {
namespace {

// Codes that the refused-write cases compare with what SetCode returns.
constexpr int32_t kBadType = static_cast<int32_t>(0x8ABC7033);
constexpr int32_t kNotEnabled = static_cast<int32_t>(0x8ABC9005);
constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x8ABC700F);

// Built on first use as a function-local static and shared by every test, which only reads it.
const PropertyTable& Table() {
  static const PropertyTable table = [] {
    PropertyTable built;
    BuildPropertyTable(built);
    return built;
  }();
  return table;
}

// A version-2 dictionary of a variable of the data-type index.
VarData Variable(int32_t type) {
  VarData d = VarData::NewDictionary();
  d[Key(kVersionKey)] = Number(2);
  // Row 3 reads the data type back from this prototype, and writing row 3 replaces the prototype.
  d[Key(kPrototypeKey)] = PrototypeForDataTypeIndex(type);
  return d;
}

// Throws a std::runtime_error instead of asserting, so a missing row fails whichever test calls
// Set, Get or SetCode through it.
IMonadProperty& Row(int32_t id) {
  IMonadProperty* row = Table().Find(id);
  if (!row) throw std::runtime_error("no row " + std::to_string(id));
  return *row;
}

template <typename T>
void Set(VarData& d, int32_t id, T value) {
  // Passes the address of a local copy, so T must be the host type the row expects: uint8_t for
  // switches, double, uint32_t, int32_t or a string handle.
  Row(id).Set(d, &value);
}
template <typename T>
T Get(const VarData& d, int32_t id, T preset = T()) {
  // The preset fills the buffer before the read, so a test can tell whether Get wrote it; for
  // example, preset 7 reading back 0 shows that a false was written.
  Row(id).Get(d, &preset);
  return preset;
}
void SwitchOn(VarData& d, std::initializer_list<int32_t> ids) {
  // Writes host byte 1 for each switch in list order, which matters where one switch needs another
  // group first.
  for (int32_t id : ids) Set<uint8_t>(d, id, 1);
}
// The code of what Set raises, 0 when it raises nothing.
template <typename T>
int32_t SetCode(VarData& d, int32_t id, T value) {
  // Only the library's exception type is caught. Anything else, such as Row's std::runtime_error,
  // passes through and fails the test.
  try {
    Set(d, id, value);
  } catch (const kv::hbq::exception::Exception& e) {
    return e.code();
  }
  return 0;
}
// Walks the key path one key at a time and returns null as soon as a level is not a dictionary or
// lacks the key, so null means the path is not stored.
const VarData* Stored(const VarData& d, const KeyPath& path) {
  const VarData* current = &d;
  for (uint32_t id : path) {
    if (current->Kind() != VarData::kDictionary) return nullptr;
    current = current->Lookup(Key(id));
    if (!current) return nullptr;
  }
  return current;
}

// The table holds 117 rows. The first loop checks ids lying in gaps or past the end, and the
// second checks ids at the edges of the blocks that are present.
TEST(PropertyTableTest, HoldsEveryServedIdAndNoOther) {
  EXPECT_EQ(Table().size(), 117u);
  for (int32_t id : {0, 6, 7, 8, 10, 20, 21, 24, 29, 45, 46, 47, 51, 271, 281, 297, 346, 375, 393,
                     408, 65537}) {
    EXPECT_EQ(Table().Find(id), nullptr) << id;
  }
  for (int32_t id : {1, 50, 272, 280, 336, 345, 352, 359, 368, 374, 384, 392, 400, 407}) {
    EXPECT_NE(Table().Find(id), nullptr) << id;
  }
}

// Default values are not stored: raw max 100, a logging or alarm deadband of 1 percent, level 90
// and ROC time 1. Percent rows store host times 0.01 (50 becomes 0.5, 2 becomes 0.02), and ROC
// time stores host divided by 1000 (5 becomes 0.005).
TEST(PropertyTableTest, DoubleRowsStoreScaledValuesAndEraseDefaults) {
  struct Case {
    int32_t id;
    std::initializer_list<int32_t> switches;
    KeyPath path;
    double host;
    bool stored;
    double storedValue;
  } cases[] = {
      {11, {32}, MakeKeyPath(kScalingKey, kRawMinKey), 5, true, 5},
      {12, {32}, MakeKeyPath(kScalingKey, kRawMaxKey), 100, false, 0},
      {19, {33}, MakeKeyPath(kLoggingKey, kLoggingDeadbandKey), 1.0, false, 0},
      {19, {33}, MakeKeyPath(kLoggingKey, kLoggingDeadbandKey), 50, true, 0.5},
      {39, {38}, MakeKeyPath(kHardwareUpdateDeadbandKey), 2, true, 0.02},
      {275, {272}, MakeKeyPath(kAlarmsKey, kHiHi, kAlarmDeadbandKey), 1.0, false, 0},
      {274, {272}, MakeKeyPath(kAlarmsKey, kHiHi, kLevelKey), 75, true, 75},
      {274, {272}, MakeKeyPath(kAlarmsKey, kHiHi, kLevelKey), 90, false, 0},
      {387, {384}, MakeKeyPath(kAlarmsKey, kROCAlarm, kROCTimeKey), 5, true, 0.005},
      {387, {384}, MakeKeyPath(kAlarmsKey, kROCAlarm, kROCTimeKey), 1, false, 0},
      {30, {}, MakeKeyPath(kInitialValueKey), 3, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    VarData d = Variable(kDoubleType);
    // Each case first switches on the groups its row needs, so the write is not refused as not
    // enabled.
    SwitchOn(d, c.switches);
    Set(d, c.id, c.host);
    const VarData* stored = Stored(d, c.path);
    ASSERT_EQ(stored != nullptr, c.stored);
    if (stored) {
      EXPECT_NEAR(stored->ToDouble(), c.storedValue, 1e-12);
    }
    // The value read back equals the host value whether or not it was stored, so an erased default
    // reads through its default.
    EXPECT_NEAR(Get<double>(d, c.id), c.host, 1e-9);
  }
}

// The switches alone store no ROC time, level or deadband, so these reads come from the defaults,
// scaled back to host units.
TEST(PropertyTableTest, DefaultsReadThroughTheirScaling) {
  VarData d = Variable(kDoubleType);
  SwitchOn(d, {384, 272});
  EXPECT_DOUBLE_EQ(Get<double>(d, 387), 1.0);  // ROCTime 0.001
  EXPECT_DOUBLE_EQ(Get<double>(d, 274), 90);
  EXPECT_DOUBLE_EQ(Get<double>(d, 275), 1.0);  // Deadband 0.01 in percent
}

// Rows 9, 2 and 277 map host indexes to enumerated stored numbers; for example, host 2 on row 9
// stores Initialize as Initial value. Other rows store numbers or unsigned values with the
// representation the case lists. Writing 0 to the unsigned initial value stores nothing, and
// neither does status priority 1 on a Boolean.
TEST(PropertyTableTest, IndexAndUnsignedRows) {
  struct Case {
    int32_t id;
    int32_t type;
    std::initializer_list<int32_t> switches;
    KeyPath path;
    uint32_t host;
    VarData stored;  // empty: the key is not stored
    uint32_t representation;
  } cases[] = {
      {9, kDoubleType, {}, MakeKeyPath(kInitializeKey), 0, Number(kInitializeState), 0},
      {9, kDoubleType, {}, MakeKeyPath(kInitializeKey), 2, Number(kInitializeInitialValue), 0},
      {2, kDoubleType, {}, MakeKeyPath(kAccessTypeKey), 2, Number(kInputOutput), 0},
      {277, kDoubleType, {272}, MakeKeyPath(kAlarmsKey, kHiHi, kAckTypeKey), 1, Number(kAckUser), 0},
      {276, kDoubleType, {272}, MakeKeyPath(kAlarmsKey, kHiHi, kPriorityKey), 5, Number(5), 6},
      {17, kUnsignedType, {32}, MakeKeyPath(kScalingKey, kScalingInvertMaskKey), 5, Unsigned(5), 8},
      {42, kUnsignedType, {}, MakeKeyPath(kInitialValueKey), 7, Unsigned(7), 8},
      {42, kUnsignedType, {}, MakeKeyPath(kInitialValueKey), 0, VarData(), 0},
      {35, kDoubleType, {}, MakeKeyPath(kBufferSizeLimitKey), 10, Number(10), 6},
      {370, kBooleanType, {368}, MakeKeyPath(kAlarmsKey, kStatusAlarm, kPriorityKey), 1, VarData(),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    VarData d = Variable(c.type);
    SwitchOn(d, c.switches);
    Set(d, c.id, c.host);
    const VarData* stored = Stored(d, c.path);
    if (c.stored.Kind() == VarData::kEmpty) {
      EXPECT_EQ(stored, nullptr);
    } else {
      ASSERT_NE(stored, nullptr);
      EXPECT_EQ(stored->Compare(c.stored), 0);
      EXPECT_EQ(stored->Representation(), c.representation);
    }
    // Every successful read writes the caller's buffer.
    EXPECT_EQ(Get<uint32_t>(d, c.id, 0xDEADBEEF), c.host);
  }
}

// Writing any buffer limit, here row 36 with 3, removes all three layout keys that were preset to
// 1.
TEST(PropertyTableTest, BufferLimitsDropTheHiddenBufferKeys) {
  VarData d = Variable(kDoubleType);
  for (uint32_t key : {kBufSizeKey, kElemSizeKey, kPtsPerWaveformKey}) d[Key(key)] = Number(1);
  Set<uint32_t>(d, 36, 3);
  for (uint32_t key : {kBufSizeKey, kElemSizeKey, kPtsPerWaveformKey}) {
    EXPECT_FALSE(d.Contains(Key(key))) << key;
  }
}

// Priority reads as uint32: 1e10 clamps to the largest uint32, -5 to 0, 3.7 floors to 3, and a
// stored boolean gives 0.
TEST(PropertyTableTest, UnsignedReadsClampAndFloor) {
  struct Case {
    VarData stored;
    uint32_t expected;
  } cases[] = {{Number(1e10), 4294967295u},
               {Number(-5), 0},
               {Number(3.7), 3},
               {VarData::MakeBoolean(true), 0}};
  for (const Case& c : cases) {
    VarData d = Variable(kDoubleType);
    SwitchOn(d, {272});
    SetValueAtKeyPath(d, MakeKeyPath(kAlarmsKey, kHiHi, kPriorityKey), c.stored);
    EXPECT_EQ(Get<uint32_t>(d, 276), c.expected);
  }
}

// A plain number under the invert mask reads as 0 over the preset 77, while an unsigned value
// reads through as 9. The 0 shows the read wrote its fallback instead of failing or leaving the
// buffer alone.
TEST(PropertyTableTest, BitArraysReadOnlyPropertyValuesElseTheFallback) {
  VarData d = Variable(kUnsignedType);
  SwitchOn(d, {32});
  SetValueAtKeyPath(d, MakeKeyPath(kScalingKey, kScalingInvertMaskKey), Number(9));
  EXPECT_EQ(Get<uint32_t>(d, 17, 77), 0u);
  SetValueAtKeyPath(d, MakeKeyPath(kScalingKey, kScalingInvertMaskKey), Unsigned(9));
  EXPECT_EQ(Get<uint32_t>(d, 17, 77), 9u);
}

// Not-enabled comes from a missing switch group, bad type from the variable's data type or the
// host width, and invalid argument from an index outside the enumeration, such as 3 for
// Initialize. Each refusal must leave its key path absent, so every check runs before a key or
// group is created.
TEST(PropertyTableTest, RefusedWritesRaiseTheirCodesAndChangeNothing) {
  enum HostType { kByte, kU32, kDbl };
  struct Case {
    int32_t id;
    int32_t type;
    std::initializer_list<int32_t> switches;
    HostType host;
    uint32_t value;
    int32_t code;
    KeyPath untouched;  // what the refused write must not have stored
  } cases[] = {
      {11, kDoubleType, {}, kDbl, 5, kNotEnabled, MakeKeyPath(kScalingKey)},
      {11, kBooleanType, {}, kDbl, 5, kBadType, MakeKeyPath(kScalingKey)},
      {274, kDoubleType, {}, kDbl, 5, kNotEnabled, MakeKeyPath(kAlarmsKey)},
      {274, kBooleanType, {}, kDbl, 5, kBadType, MakeKeyPath(kAlarmsKey)},
      {272, kBooleanType, {}, kByte, 1, kBadType, MakeKeyPath(kAlarmsKey)},
      {32, kAnsiTextType, {}, kByte, 1, kBadType, MakeKeyPath(kScalingKey)},
      {39, kDoubleType, {}, kDbl, 5, kNotEnabled, MakeKeyPath(kHardwareUpdateDeadbandKey)},
      {38, kBooleanType, {}, kByte, 1, kBadType, MakeKeyPath(kHardwareUpdateDeadbandKey)},
      {41, kOtherType, {}, kByte, 1, kBadType, MakeKeyPath(kInitializeKey)},
      {9, kDoubleType, {}, kU32, 3, kInvalidArgument, MakeKeyPath(kInitializeKey)},
      {48, kDoubleType, {32}, kU32, 2, kInvalidArgument,
       MakeKeyPath(kScalingKey, kNumericScalingTypeKey)},
      {43, kDoubleType, {}, kByte, 1, kBadType, MakeKeyPath(kInitialValueKey)},
      {30, kBooleanType, {}, kDbl, 1, kBadType, MakeKeyPath(kInitialValueKey)},
      {42, kDoubleType, {}, kU32, 1, kBadType, MakeKeyPath(kInitialValueKey)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    VarData d = Variable(c.type);
    SwitchOn(d, c.switches);
    // Chooses the C++ type of the host value, so that each row is handed the width it reads.
    int32_t code = c.host == kByte  ? SetCode(d, c.id, static_cast<uint8_t>(c.value))
                   : c.host == kU32 ? SetCode(d, c.id, c.value)
                                    : SetCode(d, c.id, static_cast<double>(c.value));
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Stored(d, c.untouched), nullptr);
  }
}

TEST(PropertyTableTest, GroupSwitches) {
  uint8_t on = 1;
  // Scaling: the group's template follows the data type.
  VarData b = Variable(kBooleanType);
  // On a Boolean variable the new scaling group holds a false Invert key, and switching on reads
  // back as on.
  Row(32).Set(b, &on);
  const VarData* group = Stored(b, MakeKeyPath(kScalingKey));
  ASSERT_NE(group, nullptr);
  ASSERT_NE(group->Lookup(Key(kInvertKey)), nullptr);
  EXPECT_EQ(group->Lookup(Key(kInvertKey))->Compare(VarData::MakeBoolean(false)), 0);
  EXPECT_EQ(Get<uint8_t>(b, 32), 1);

  // Logging switched off without the group: the group holds only its flag, false.
  VarData d = Variable(kDoubleType);
  // Switching logging off with no group present creates the group holding only enabled false.
  // Switching on then removes that flag, and Get reads 1, so on is the absence of the flag.
  Set<uint8_t>(d, 33, 0);
  const VarData* logging = Stored(d, MakeKeyPath(kLoggingKey, kLoggingEnabledKey));
  ASSERT_NE(logging, nullptr);
  EXPECT_EQ(logging->Compare(VarData::MakeBoolean(false)), 0);
  EXPECT_EQ(Get<uint8_t>(d, 33, 7), 0);
  Set<uint8_t>(d, 33, 1);
  EXPECT_EQ(Stored(d, MakeKeyPath(kLoggingKey, kLoggingEnabledKey)), nullptr);
  EXPECT_EQ(Get<uint8_t>(d, 33), 1);

  // An alarm reads on only with AlarmsEnabled; switched off, its whole group goes.
  Set<uint8_t>(d, 272, 1);
  EXPECT_EQ(Get<uint8_t>(d, 272, 7), 0);
  Set<uint8_t>(d, 26, 1);
  EXPECT_EQ(Get<uint8_t>(d, 272), 1);
  EXPECT_DOUBLE_EQ(Stored(d, MakeKeyPath(kAlarmsKey, kHiHi, kAlarmTypeKey))->ToDouble(), kBuiltIn);
  Set<uint8_t>(d, 272, 0);
  EXPECT_EQ(Stored(d, MakeKeyPath(kAlarmsKey, kHiHi)), nullptr);

  // Status works for any type and carries its own priority; the numeric alarms read 1.
  VarData s = Variable(kBooleanType);
  // The status alarm accepts a Boolean variable, stores its own alarm type and reads priority 15,
  // while a numeric alarm's priority reads 1. HiHi on the Boolean is refused as bad type until a
  // HiHi group already exists.
  SwitchOn(s, {368});
  EXPECT_DOUBLE_EQ(Stored(s, MakeKeyPath(kAlarmsKey, kStatusAlarm, kAlarmTypeKey))->ToDouble(),
                   kStatusAlarm);
  EXPECT_EQ(Get<uint32_t>(s, 370), 15u);
  SwitchOn(d, {272});
  EXPECT_EQ(Get<uint32_t>(d, 276), 1u);
  EXPECT_EQ(SetCode<uint8_t>(s, 272, 1), kBadType);
  // An existing group is left alone, whatever the type.
  SetValueAtKeyPath(s, MakeKeyPath(kAlarmsKey, kHiHi, kLevelKey), Number(3));
  EXPECT_EQ(SetCode<uint8_t>(s, 272, 1), 0);
}

TEST(PropertyTableTest, KeyedSwitches) {
  VarData d = Variable(kDoubleType);
  d[Key(kBufferValueLimitKey)] = Number(8);
  // Buffering keeps the existing value limit of 8 and adds the size limit with a uint32
  // representation. Switching off then reads 0 over the preset 7.
  Set<uint8_t>(d, 34, 1);
  EXPECT_DOUBLE_EQ(d.Lookup(Key(kBufferValueLimitKey))->ToDouble(), 8);
  EXPECT_EQ(d.Lookup(Key(kBufferSizeLimitKey))->Representation(), VarData::kRepUInt32);
  EXPECT_EQ(Get<uint8_t>(d, 34), 1);
  Set<uint8_t>(d, 34, 0);
  EXPECT_EQ(Get<uint8_t>(d, 34, 7), 0);

  d[Key(kAccessTypeKey)] = Number(kInputOnly);
  // Binding keeps the InputOnly access that was already stored and adds the YBX source type and
  // on-demand connection.
  Set<uint8_t>(d, 37, 1);
  EXPECT_DOUBLE_EQ(d.Lookup(Key(kSourceTypeKey))->ToDouble(), kSourceYBX);
  EXPECT_DOUBLE_EQ(d.Lookup(Key(kAccessTypeKey))->ToDouble(), kInputOnly);
  EXPECT_DOUBLE_EQ(d.Lookup(Key(kConnectionTypeKey))->ToDouble(), kOnDemand);
  EXPECT_EQ(Get<uint8_t>(d, 37), 1);

  // The deadband switch adds a client deadband of 0 on a double variable.
  Set<uint8_t>(d, 38, 1);
  EXPECT_DOUBLE_EQ(d.Lookup(Key(kClientUpdateDeadbandKey))->ToDouble(), 0);
  EXPECT_EQ(Get<uint8_t>(d, 38), 1);

  Set<uint8_t>(d, 41, 1);
  EXPECT_EQ(Get<uint8_t>(d, 41), 1);
  // Once Initialize holds State instead of Initial value, the switch reads off. Switching off
  // erases both Initialize and the initial value.
  d[Key(kInitializeKey)] = Number(kInitializeState);
  EXPECT_EQ(Get<uint8_t>(d, 41, 7), 0);
  d[Key(kInitialValueKey)] = Number(4);
  Set<uint8_t>(d, 41, 0);
  EXPECT_FALSE(d.Contains(Key(kInitializeKey)) || d.Contains(Key(kInitialValueKey)));
}

TEST(PropertyTableTest, LibraryReadFailuresGiveTheFallbackOrPassOn) {
  VarData d = Variable(kDoubleType);
  // While ZevurovFailDictionaryReads(1) is in effect, reading row 26 yields its fallback 0 over
  // the preset 7, and reading row 4 lets the KeyErrorException through. Calling it with 0 turns
  // the failures off for later tests.
  ZevurovFailDictionaryReads(1);
  EXPECT_EQ(Get<uint8_t>(d, 26, 7), 0);  // AlarmsEnabled falls back to false
  ZevurovFailDictionaryReads(1);
  EXPECT_THROW(Get<uint8_t>(d, 4), KeyErrorException);  // OnScan has no fallback
  ZevurovFailDictionaryReads(0);
}

TEST(PropertyTableTest, StoredValuesOutsideTheEnumerationAreRefused) {
  VarData d = Variable(kDoubleType);
  SwitchOn(d, {272});
  // A stored ack type of None is refused on reading row 277. Row 2 also raises with no access type
  // key stored, because it has no default.
  SetValueAtKeyPath(d, MakeKeyPath(kAlarmsKey, kHiHi, kAckTypeKey), Number(kAckNone));
  EXPECT_THROW(Get<uint32_t>(d, 277), kv::hbq::exception::InvalidArgument);
  EXPECT_THROW(Get<uint32_t>(d, 2), kv::hbq::exception::InvalidArgument);  // no key, no default
  EXPECT_EQ(Get<int32_t>(d, 3), kDoubleType);
  // Writing a Boolean data type through row 3 replaces the prototype with a Boolean value.
  Set<int32_t>(d, 3, kBooleanType);
  EXPECT_EQ(d.Lookup(Key(kPrototypeKey))->Kind(), VarData::kBoolean);
}

class PropertyStringsTest : public ::testing::Test {
 protected:
  // Each test binds the tag binding to the test runtime module first, and TearDown frees every
  // handle made or read during the test.
  void SetUp() override {
    ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
    kv::hbq::dk::tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
  }
  void TearDown() override {
    for (LStrHandle h : made_) kv::hbq::dk::tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  LStrHandle Make(const std::string& text) {
    // Each handle starts as 4 cleared bytes and is kept in made_ before filling, so TearDown frees
    // it.
    LStrHandle h = reinterpret_cast<LStrHandle>(kv::hbq::dk::tagbind::DSNewHClr(4));
    made_.push_back(h);
    // StringToLStr writes through the handle stored in made_, and that stored handle is what Make
    // returns.
    kv::hbq::dk::StringToLStr(kv::hbq::String(text.c_str()), &made_.back());
    return made_.back();
  }
  std::string Read(const VarData& d, int32_t id) {
    // The output handle is also kept in made_ for TearDown. Get writes the text into it, and the
    // text is copied out by its count, not up to a terminator.
    LStrHandle& out = made_.emplace_back(
        reinterpret_cast<LStrHandle>(kv::hbq::dk::tagbind::DSNewHClr(4)));
    Row(id).Get(d, &out);
    return std::string(reinterpret_cast<const char*>((*out)->str), (*out)->cnt);
  }
  std::vector<LStrHandle> made_;
};

TEST_F(PropertyStringsTest, WideAndAnsiRowsKeepTheirKinds) {
  VarData d = Variable(kAnsiTextType);
  LStrHandle source = Make("\\\\rig\\p\\v");
  // Row 1 stores the source as wide text even on an ANSI text variable, while row 28 stores the
  // units as ANSI text.
  Row(1).Set(d, &source);
  EXPECT_EQ(d.Lookup(Key(kYBXSourceKey))->Kind(), VarData::kUnicodeText);
  EXPECT_EQ(Read(d, 1), "\\\\rig\\p\\v");

  LStrHandle units = Make("bar");
  Row(28).Set(d, &units);
  EXPECT_EQ(d.Lookup(Key(kUnitsKey))->Kind(), VarData::kAnsiText);
  EXPECT_EQ(Read(d, 28), "bar");

  // Each converter reads only its own kind of text.
  d[Key(kYBXSourceKey)] = VarData("ansi");
  d[Key(kUnitsKey)] = VarData(u"wide");
  EXPECT_EQ(Read(d, 1), "");
  EXPECT_EQ(Read(d, 28), "");

  LStrHandle initial = Make("start");
  Row(31).Set(d, &initial);
  EXPECT_EQ(Read(d, 31), "start");

  VarData n = Variable(kDoubleType);
  SwitchOn(n, {272});
  // After switching on, the HiHi group's name reads HiHi, while the area row 278 reads empty.
  EXPECT_EQ(Read(n, 273), "HiHi");
  EXPECT_EQ(Read(n, 278), "");  // Area
}

}  // namespace
}  // namespace kv::dkhbq::refnum
