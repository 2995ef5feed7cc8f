// The rows of the property table and the templates of its group switches.
#include "properties/propertytable.h"

#include <initializer_list>

#include "properties/enabledproperty.h"
#include "properties/tagproperties.h"

namespace kv::dkhbq::refnum {

// The table keeps its own reference through PropertyRef. Assigning to an id that is already
// present replaces that row and releases the old object.
void PropertyTable::Add(int32_t id, IMonadProperty* property) {
  PropertyRef held(property);
  rows_[id] = held;
}

// Returns a borrowed pointer without adding a reference, or null for an unknown id. The pointer
// stays usable only while the row remains in the table.
IMonadProperty* PropertyTable::Find(int32_t id) const {
  auto row = rows_.find(id);
  return row == rows_.end() ? nullptr : row->second.Get();
}

namespace {

using kv::hbq::WString;

// In these aliases, A is RequiresEnabled and T is RequiredDataType.
template <int A, int32_t T>
using Bool = MonadProperty<BoolConverter, A, T>;
template <int A, int32_t T>
using U32 = MonadProperty<UInt32Converter, A, T>;
template <int A, int32_t T>
using Dbl = MonadProperty<DoubleConverter, A, T>;
template <int A, int32_t T>
using WStr = MonadProperty<WideStringConverter, A, T>;
template <int A, int32_t T>
using AStr = MonadProperty<AnsiStringConverter, A, T>;
template <int A, int32_t T>
using Enum = MonadProperty<VarDataEnumConverter, A, T>;
using Bits = MonadProperty<BitArrayConverter, 1, 0>;
using Type = MonadProperty<DataTypeConverter, 0, kAnyDataType>;
using Scale = MonadProperty<ScalingConverter<1000>, 1, 2>;
using Pct = PercentMonadProperty<1, 2>;
// Passed as T to skip the data-type check.
constexpr int32_t kAny = kAnyDataType;

VarData Boolean(bool value) { return VarData::MakeBoolean(value); }
VarData WideEmpty() { return VarData(WString()); }
VarData AnsiEmpty() { return VarData::MakeAnsi(nullptr, 0); }

// Builds rows into one table under the ids it is given, creating each property object with new.
class TableBuilder {
 public:
  explicit TableBuilder(PropertyTable& table) : table_(table) {}

  template <class P>
  void Row(int32_t id, const KeyPath& path, const VarData& fallback = VarData()) {
    table_.Add(id, new P(path, fallback));
  }

  // An enumeration row; values are enum ids stored as double numbers.
  template <class P>
  void EnumRow(int32_t id, const KeyPath& path, const VarData& fallback,
               std::initializer_list<uint32_t> values) {
    // allowedValues is filled before the row is added. The order of the listed values sets the
    // host indices, for example kInputOnly is 0 and kInputOutput is 2 for row 2.
    P* row = new P(path, fallback);
    PropertyRef held(row);
    for (uint32_t value : values) row->allowedValues.push_back(Number(value));
    table_.Add(id, row);
  }

  // A group switch whose inner flag is the Boolean at innerPath.
  template <class Policy>
  EnabledHasEnabledProperty<Policy>* Switch(int32_t id, const KeyPath& group,
                                            const KeyPath& innerPath, bool groupOnly) {
    // The inner flag is a plain Boolean row with no checks. The switch reads true only while its
    // group exists and this flag reads true. The raw pointer is returned so the caller can set
    // defaults, and the table's reference keeps it alive.
    PropertyRef inner(new Bool<0, kAny>(innerPath, VarData()));
    auto* row = new EnabledHasEnabledProperty<Policy>(group, inner.Get(), groupOnly);
    PropertyRef held(row);
    table_.Add(id, row);
    return row;
  }

  template <class P>
  void Keyed(int32_t id) {
    table_.Add(id, new P());
  }

  void VariableRows();
  void AlarmBlocks();

 private:
  template <int32_t D>
  void CommonAlarmRows(int32_t first, uint32_t alarm);
  template <class Policy>
  void AlarmHead(int32_t base, uint32_t alarm, const VarData& groupTemplate);

  PropertyTable& table_;
};

// Row ids run from 1 to 50 with gaps, for example 6 to 8, 10, 20, 21, 24, 29 and 45 to 47.
void TableBuilder::VariableRows() {
  Row<WStr<0, kAny>>(1, MakeKeyPath(kYBXSourceKey));
  EnumRow<Enum<0, kAny>>(2, MakeKeyPath(kAccessTypeKey), VarData(),
                         {kInputOnly, kOutputOnly, kInputOutput});
  Row<Type>(3, MakeKeyPath(kPrototypeKey));
  Row<Bool<0, kAny>>(4, MakeKeyPath(kOnScanKey));
  // With A set to 1, the enable path is the key path without its last key, so writing row 5
  // requires the logging group. A read of a missing value gives the fallback, false.
  Row<Bool<1, kAny>>(5, MakeKeyPath(kLoggingKey, kLogEventsKey), Boolean(false));
  EnumRow<Enum<0, kAny>>(9, MakeKeyPath(kInitializeKey), VarData(),
                         {kInitializeState, kInitializeUninitialized, kInitializeInitialValue});
  Row<Dbl<1, 2>>(11, MakeKeyPath(kScalingKey, kRawMinKey), Number(0));
  Row<Dbl<1, 2>>(12, MakeKeyPath(kScalingKey, kRawMaxKey), Number(100));
  Row<Dbl<1, 2>>(13, MakeKeyPath(kScalingKey, kEngineeringMinKey), Number(0));
  Row<Dbl<1, 2>>(14, MakeKeyPath(kScalingKey, kEngineeringMaxKey), Number(100));
  Row<Bool<1, 2>>(15, MakeKeyPath(kScalingKey, kCoerceKey), Boolean(false));
  Row<Bool<1, 1>>(16, MakeKeyPath(kScalingKey, kInvertKey), Boolean(false));
  Row<Bits>(17, MakeKeyPath(kScalingKey, kScalingInvertMaskKey), Unsigned(0));
  Row<Bits>(18, MakeKeyPath(kScalingKey, kScalingSelectMaskKey), Unsigned(0));
  Row<Pct>(19, MakeKeyPath(kLoggingKey, kLoggingDeadbandKey), Number(0));
  Row<Dbl<1, 2>>(22, MakeKeyPath(kLoggingKey, kNumericResolutionKey), Number(0));
  Row<Dbl<1, kAny>>(23, MakeKeyPath(kLoggingKey, kTimeResolutionKey), Number(0));
  Row<Bool<1, kAny>>(25, MakeKeyPath(kLoggingKey, kLogDataKey), Boolean(false));
  Row<Bool<0, kAny>>(26, MakeKeyPath(kAlarmsEnabledKey), Boolean(false));
  Row<AStr<0, kAny>>(27, MakeKeyPath(kDescriptionHiddenKey));
  Row<AStr<0, kAny>>(28, MakeKeyPath(kUnitsKey), AnsiEmpty());
  // Rows 30, 31, 42 and 43 share the single-key path kInitialValueKey. They differ by required
  // type (2, 3, 0 and 1) and by converter. A single-key path is its own enable path, so each row
  // writes only where the initial value already exists.
  Row<Dbl<1, 2>>(30, MakeKeyPath(kInitialValueKey), Number(0));
  Row<AStr<1, 3>>(31, MakeKeyPath(kInitialValueKey), AnsiEmpty());
  // groupOnly is false here. Switching on creates the scaling group from ScalingPolicy's template
  // for the variable's type, then writes the inner flag true. Switching off writes the inner flag
  // false and keeps the group.
  Switch<ScalingPolicy>(32, MakeKeyPath(kScalingKey), MakeKeyPath(kScalingKey, kScalingEnabledKey),
                        false);

  // The logging template that switch 33 copies in when it creates the logging group.
  VarData logging = VarData::NewDictionary();
  SetPropertyValue(logging, kTimeResolutionKey, Number(0.001));
  SetPropertyValue(logging, kNumericResolutionKey, Number(0.01));
  SetPropertyValue(logging, kLoggingDeadbandKey, Number(0.01));
  SetPropertyValue(logging, kLogDataKey, Boolean(true));
  SetPropertyValue(logging, kLogEventsKey, Boolean(true));
  SetPropertyValue(logging, kLoggingEnabledKey, Boolean(true));
  Switch<SimpleDefaultsPolicy>(33, MakeKeyPath(kLoggingKey),
                               MakeKeyPath(kLoggingKey, kLoggingEnabledKey), false)
      ->defaults = logging;

  // Keyed rows are built with no arguments.
  Keyed<UseBufferingProperty>(34);
  Row<BufferingProperty>(35, MakeKeyPath(kBufferSizeLimitKey));
  Row<BufferingProperty>(36, MakeKeyPath(kBufferValueLimitKey));
  Keyed<UseBindingProperty>(37);
  Keyed<UpdateDeadbandEnabledProperty>(38);
  Row<Pct>(39, MakeKeyPath(kHardwareUpdateDeadbandKey), Number(0));
  Row<Pct>(40, MakeKeyPath(kClientUpdateDeadbandKey), Number(0));
  Keyed<InitialValueEnabledProperty>(41);
  Row<Bits>(42, MakeKeyPath(kInitialValueKey), Unsigned(0));
  Row<Bool<1, 1>>(43, MakeKeyPath(kInitialValueKey), Boolean(false));
  // Requires the logging group and data type 3. When no value is stored, the fallback kStringANSI
  // reads as host index 0.
  EnumRow<Enum<1, 3>>(44, MakeKeyPath(kLoggingKey, kStringTypeKey), Number(kStringANSI),
                      {kStringANSI, kStringUnicode, kStringBLOB});
  EnumRow<Enum<1, 2>>(48, MakeKeyPath(kScalingKey, kNumericScalingTypeKey), Number(kLinear),
                      {kLinear, kSquareRoot});
  EnumRow<Enum<0, kAny>>(49, MakeKeyPath(kConnectionTypeKey), VarData(), {kOnDemand, kUpFront});
  Row<Bool<0, kAny>>(50, MakeKeyPath(kSingleWriterKey));
}

// Priority, AckType, Area, Description and Log of an alarm, for data type D.
template <int32_t D>
void TableBuilder::CommonAlarmRows(int32_t first, uint32_t alarm) {
  // Fills five consecutive ids from first: priority, acknowledge type, area, description and log.
  // Each row requires the alarm's group and data type D.
  Row<U32<1, D>>(first, MakeKeyPath(kAlarmsKey, alarm, kPriorityKey), Number(0));
  EnumRow<Enum<1, D>>(first + 1, MakeKeyPath(kAlarmsKey, alarm, kAckTypeKey), Number(kAckAuto),
                      {kAckAuto, kAckUser});
  Row<WStr<1, D>>(first + 2, MakeKeyPath(kAlarmsKey, alarm, kAreaKey), WideEmpty());
  Row<WStr<1, D>>(first + 3, MakeKeyPath(kAlarmsKey, alarm, kAlarmDescriptionKey), WideEmpty());
  Row<Bool<1, D>>(first + 4, MakeKeyPath(kAlarmsKey, alarm, kLogKey), Boolean(false));
}

// The block's switch (row 0) and DisplayName (row 1).
template <class Policy>
void TableBuilder::AlarmHead(int32_t base, uint32_t alarm, const VarData& groupTemplate) {
  // groupOnly is true, so switching on or off only creates or erases this alarm's group, and the
  // shared kAlarmsEnabledKey flag is only read. The switch reads true only while the group exists
  // and alarms are enabled.
  Switch<Policy>(base, MakeKeyPath(kAlarmsKey, alarm), MakeKeyPath(kAlarmsEnabledKey), true)
      ->defaults = groupTemplate;
  Row<WStr<0, kAny>>(base + 1, MakeKeyPath(kAlarmsKey, alarm, kDisplayNameKey), WideEmpty());
}

// Each alarm gets a block of 16 ids, counted from kHiHi at 272. The next alarm starts at 288. The
// largest block, a numeric one, uses offsets 0 to 8.
int32_t AlarmBase(uint32_t alarm) { return 272 + 16 * static_cast<int32_t>(alarm - kHiHi); }

void TableBuilder::AlarmBlocks() {
  // The template shared by all alarms. Each block below starts from common and adds or overrides
  // its own keys.
  VarData common = VarData::NewDictionary();
  SetPropertyValue(common, kAlarmTypeKey, Number(kBuiltIn));
  SetPropertyValue(common, kPriorityKey, Number(1));
  SetPropertyValue(common, kLogKey, Boolean(true));
  SetPropertyValue(common, kAlarmDescriptionKey, WideEmpty());
  SetPropertyValue(common, kAreaKey, WideEmpty());
  SetPropertyValue(common, kAckTypeKey, Number(kAckAuto));

  struct NumericAlarm {
    uint32_t type;
    uint32_t numericType;
    const char16_t* name;
    double level;
  };
  // The level stored in each numeric alarm's template is its default: 90, 75, 25 or 10. Reading a
  // missing level through row base+2 gives 0.
  const NumericAlarm numeric[] = {
      {kHiHi, kHI, u"HiHi", 90}, {kHi, kHI, u"Hi", 75}, {kLo, kLO, u"Lo", 25}, {kLoLo, kLO, u"LoLo", 10}};
  for (const NumericAlarm& alarm : numeric) {
    VarData groupTemplate = common;
    SetPropertyValue(groupTemplate, kAlarmDeadbandKey, Number(0.01));
    SetPropertyValue(groupTemplate, kNumericAlarmTypeKey, Number(alarm.numericType));
    SetPropertyValue(groupTemplate, kDisplayNameKey, VarData(alarm.name));
    SetPropertyValue(groupTemplate, kLevelKey, Number(alarm.level));
    SetPropertyValue(groupTemplate, kAlarmTypeHiddenKey, Number(alarm.type));
    int32_t base = AlarmBase(alarm.type);
    // ForceTypePolicy<2> refuses to create the group unless the data-type index is 2, which
    // matches the type every row in this block requires.
    AlarmHead<ForceTypePolicy<2>>(base, alarm.type, groupTemplate);
    Row<Dbl<1, 2>>(base + 2, MakeKeyPath(kAlarmsKey, alarm.type, kLevelKey), Number(0));
    Row<Pct>(base + 3, MakeKeyPath(kAlarmsKey, alarm.type, kAlarmDeadbandKey), Number(0));
    CommonAlarmRows<2>(base + 4, alarm.type);
  }

  {
    VarData groupTemplate = common;
    SetPropertyValue(groupTemplate, kAlarmInvertMaskKey, Unsigned(0));
    SetPropertyValue(groupTemplate, kAlarmSelectMaskKey, Unsigned(4294967295u));
    SetPropertyValue(groupTemplate, kAlarmOnAllKey, Boolean(true));
    SetPropertyValue(groupTemplate, kAlarmTypeHiddenKey, Number(kBitArrayAlarm));
    SetPropertyValue(groupTemplate, kDisplayNameKey, VarData(u"BitArray"));
    int32_t base = AlarmBase(kBitArrayAlarm);
    AlarmHead<ForceTypePolicy<0>>(base, kBitArrayAlarm, groupTemplate);
    Row<Bits>(base + 2, MakeKeyPath(kAlarmsKey, kBitArrayAlarm, kAlarmInvertMaskKey), Unsigned(0));
    Row<Bits>(base + 3, MakeKeyPath(kAlarmsKey, kBitArrayAlarm, kAlarmSelectMaskKey), Unsigned(0));
    // Host index 0 maps to true and 1 to false. A missing value falls back to false, which reads
    // as index 1. Because this block has the extra row, its common rows start at base+5.
    auto* onAll = new Enum<1, 0>(MakeKeyPath(kAlarmsKey, kBitArrayAlarm, kAlarmOnAllKey),
                                 Boolean(false));
    PropertyRef held(onAll);
    onAll->allowedValues.push_back(Boolean(true));
    onAll->allowedValues.push_back(Boolean(false));
    table_.Add(base + 4, onAll);
    CommonAlarmRows<0>(base + 5, kBitArrayAlarm);
  }
  {
    VarData groupTemplate = common;
    SetPropertyValue(groupTemplate, kAlarmStateKey, Boolean(true));
    SetPropertyValue(groupTemplate, kDisplayNameKey, VarData(u"Boolean"));
    SetPropertyValue(groupTemplate, kAlarmTypeHiddenKey, Number(kBooleanAlarm));
    int32_t base = AlarmBase(kBooleanAlarm);
    // The Boolean block adds only the state row, so its common rows start at base+3.
    AlarmHead<ForceTypePolicy<1>>(base, kBooleanAlarm, groupTemplate);
    Row<Bool<1, 1>>(base + 2, MakeKeyPath(kAlarmsKey, kBooleanAlarm, kAlarmStateKey),
                    Boolean(false));
    CommonAlarmRows<1>(base + 3, kBooleanAlarm);
  }
  {
    VarData groupTemplate = common;
    SetPropertyValue(groupTemplate, kAlarmTypeKey, Number(kStatusAlarm));
    SetPropertyValue(groupTemplate, kPriorityKey, Number(15));
    SetPropertyValue(groupTemplate, kDisplayNameKey, VarData(u"Status"));
    SetPropertyValue(groupTemplate, kAlarmTypeHiddenKey, Number(kStatusAlarm));
    int32_t base = AlarmBase(kStatusAlarm);
    // The status group is created for any data type, and its rows skip the type check. Its
    // template overrides the alarm type and sets priority 15.
    AlarmHead<SimpleDefaultsPolicy>(base, kStatusAlarm, groupTemplate);
    CommonAlarmRows<kAny>(base + 2, kStatusAlarm);
  }
  {
    VarData groupTemplate = common;
    SetPropertyValue(groupTemplate, kROCChangeKey, Number(1));
    SetPropertyValue(groupTemplate, kROCTimeKey, Number(0.001));
    SetPropertyValue(groupTemplate, kNumericAlarmTypeKey, Number(kROCAlarm));
    SetPropertyValue(groupTemplate, kDisplayNameKey, VarData(u"Rate_Of_Change"));
    SetPropertyValue(groupTemplate, kAlarmTypeHiddenKey, Number(kROCAlarm));
    int32_t base = AlarmBase(kROCAlarm);
    AlarmHead<ForceTypePolicy<2>>(base, kROCAlarm, groupTemplate);
    Row<Dbl<1, 2>>(base + 2, MakeKeyPath(kAlarmsKey, kROCAlarm, kROCChangeKey), Number(1));
    // ScalingConverter<1000> stores the host value divided by 1000. A host write of 5 stores
    // 0.005, and the template's stored 0.001 reads back as 1.
    Row<Scale>(base + 3, MakeKeyPath(kAlarmsKey, kROCAlarm, kROCTimeKey), Number(1000));
    CommonAlarmRows<2>(base + 4, kROCAlarm);
  }
  {
    VarData groupTemplate = common;
    SetPropertyValue(groupTemplate, kAlarmTypeKey, Number(kCustomAlarm));
    SetPropertyValue(groupTemplate, kDisplayNameKey, VarData(u"Custom"));
    SetPropertyValue(groupTemplate, kCustomVIKey, VarData(u"C:\\dummy.vi"));
    SetPropertyValue(groupTemplate, kAlarmTypeHiddenKey, Number(kCustomAlarm));
    int32_t base = AlarmBase(kCustomAlarm);
    AlarmHead<SimpleDefaultsPolicy>(base, kCustomAlarm, groupTemplate);
    Row<WStr<0, kAny>>(base + 2, MakeKeyPath(kAlarmsKey, kCustomAlarm, kCustomVIKey), WideEmpty());
    CommonAlarmRows<kAny>(base + 3, kCustomAlarm);
  }
}

}  // namespace

// Variable rows come first, then alarm blocks. Add replaces on a repeated id, so the later call
// would win for any id that both use.
void BuildPropertyTable(PropertyTable& table) {
  TableBuilder builder(table);
  builder.VariableRows();
  builder.AlarmBlocks();
}

}  // namespace kv::dkhbq::refnum
