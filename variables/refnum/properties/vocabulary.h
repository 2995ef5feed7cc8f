// The property dictionary's vocabulary: key ids, enum ids, defaults, the version key, the
// data-type index of a variable, and reading and writing keys singly and along key paths.
#pragma once

#include <cstdint>

#include "coretypes/vector.h"
#include "vardata/vardata.h"

namespace kv::dkhbq::refnum {

using kv::hbq::VarData;
using KeyPath = kv::hbq::Vector<uint32_t>;

// Key ids.
enum : uint32_t {
  kVersionKey = 10,
  kBufSizeKey = 50,
  kElemSizeKey = 51,
  kPtsPerWaveformKey = 52,
  kAlarmTypeHiddenKey = 58,
  kDescriptionHiddenKey = 62,
  kSourceTypeKey = 100,
  kYBXSourceKey = 101,
  kAccessTypeKey = 102,
  kConnectionTypeKey = 103,
  kPrototypeKey = 104,
  kOnScanKey = 105,
  kHardwareUpdateDeadbandKey = 106,
  kClientUpdateDeadbandKey = 107,
  kInitializeKey = 108,
  kInitialValueKey = 109,
  kUnitsKey = 110,
  kScalingKey = 111,
  kLoggingKey = 112,
  kBufferValueLimitKey = 113,
  kBufferSizeLimitKey = 114,
  kSingleWriterKey = 115,
  kAlarmsEnabledKey = 200,
  kAlarmTypeKey = 201,
  kLevelKey = 202,
  kAlarmDeadbandKey = 203,
  kNumericAlarmTypeKey = 204,
  kAlarmStateKey = 205,
  kAlarmOnAllKey = 206,
  kAlarmInvertMaskKey = 207,
  kAlarmSelectMaskKey = 208,
  kROCChangeKey = 209,
  kROCTimeKey = 210,
  kCustomVIKey = 211,
  kScalingEnabledKey = 300,
  kNumericScalingTypeKey = 301,
  kRawMinKey = 302,
  kRawMaxKey = 303,
  kEngineeringMinKey = 304,
  kEngineeringMaxKey = 305,
  kCoerceKey = 306,
  kInvertKey = 307,
  kScalingInvertMaskKey = 308,
  kScalingSelectMaskKey = 309,
  kLoggingEnabledKey = 400,
  kLogDataKey = 401,
  kLogEventsKey = 402,
  kLoggingDeadbandKey = 403,
  kNumericResolutionKey = 404,
  kTimeResolutionKey = 405,
  kStringTypeKey = 406,
  kAlarmsKey = 10000,
  kDisplayNameKey = 10001,
  kPriorityKey = 10002,
  kLogKey = 10003,
  kAlarmDescriptionKey = 10004,
  kAreaKey = 10005,
  kAckTypeKey = 10006,
};

// Enum ids, stored as double numbers.
enum : uint32_t {
  kHiHi = 20001,
  kHi = 20002,
  kLo = 20003,
  kLoLo = 20004,
  kBitArrayAlarm = 20005,
  kBooleanAlarm = 20006,
  kStatusAlarm = 20007,
  kROCAlarm = 20008,
  kCustomAlarm = 20009,
  kInitializeInitialValue = 20010,
  kInitializeState = 20011,
  kInitializeUninitialized = 20012,
  kBuiltIn = 20013,
  kHI = 20014,
  kLO = 20015,
  kLinear = 20016,
  kSquareRoot = 20017,
  kAckAuto = 20018,
  kAckUser = 20019,
  kAckNone = 20020,
  kSourceMemory = 20021,
  kSourceYBX = 20022,
  kInputOnly = 20023,
  kOutputOnly = 20024,
  kInputOutput = 20025,
  kOnDemand = 20026,
  kUpFront = 20027,
  kStringANSI = 20028,
  kStringUnicode = 20029,
  kStringBLOB = 20030,
};

inline constexpr int32_t kCurrentDictionaryVersion = 2;

// The data-type indexes of a variable's prototype.
enum : int32_t {
  kUnsignedType = 0,
  kBooleanType = 1,
  kDoubleType = 2,
  kAnsiTextType = 3,
  kOtherType = 4,
};

// A key: the id as a double number.
VarData Key(uint32_t id);
// A double number (representation 0) and an unsigned 32-bit property value (representation 8).
VarData Number(double value);
VarData Unsigned(uint32_t value);

int32_t DataTypeIndexOf(const VarData& prototype);
VarData PrototypeForDataTypeIndex(int32_t index);
// The variable's data-type index, from its prototype (key 104).
int32_t VariableDataTypeIndex(const VarData& dictionary);

// False when the key is not a finite number within the id range or has no default.
bool PropertyKeyDefault(const VarData& key, VarData& value);
bool KeyHasDefault(const VarData& key);
// Whether value is the key's default. A NaN is never a default.
bool IsKeyDefault(const VarData& key, const VarData& value);

// The value under key 10 truncated toward zero; 0 when absent. A NaN or a value beyond the
// int32 range answers 0 and so never matches a version.
int32_t GetDictionaryVersion(const VarData& dictionary);

VarData GetPropertyValue(const VarData& dictionary, const VarData& key);
bool HasPropertyValue(const VarData& dictionary, const VarData& key);
// Stores value, or erases the key when value is its default.
void SetPropertyValue(VarData& dictionary, const VarData& key, const VarData& value);
inline VarData GetPropertyValue(const VarData& dictionary, uint32_t id) {
  return GetPropertyValue(dictionary, Key(id));
}
inline bool HasPropertyValue(const VarData& dictionary, uint32_t id) {
  return HasPropertyValue(dictionary, Key(id));
}
inline void SetPropertyValue(VarData& dictionary, uint32_t id, const VarData& value) {
  SetPropertyValue(dictionary, Key(id), value);
}

void SetValueAtKeyPath(VarData& dictionary, const KeyPath& path, const VarData& value);
VarData GetValueAtKeyPath(const VarData& dictionary, const KeyPath& path);
bool HasValueAtKeyPath(const VarData& dictionary, const KeyPath& path);
void EraseValueAtKeyPath(VarData& dictionary, const KeyPath& path);

// A key path of one to three ids.
KeyPath MakeKeyPath(uint32_t first);
KeyPath MakeKeyPath(uint32_t first, uint32_t second);
KeyPath MakeKeyPath(uint32_t first, uint32_t second, uint32_t third);

}  // namespace kv::dkhbq::refnum
