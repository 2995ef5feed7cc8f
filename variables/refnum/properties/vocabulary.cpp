// The property dictionary's vocabulary and its key and key-path operations.
#include "properties/vocabulary.h"

#include <cmath>

namespace kv::dkhbq::refnum {
namespace {

// Pairs an id with the form its default is built in and a double value. For kEmptyText the value
// is unused; for kBoolean any nonzero value is true; for kUnsigned it is cast to uint32_t.
struct KeyDefault {
  uint32_t id;
  enum { kNumber, kUnsigned, kBoolean, kEmptyText } form;
  double value;
};

// Every key with a default, in id order.
constexpr KeyDefault kDefaults[] = {
    {kAlarmTypeHiddenKey, KeyDefault::kNumber, kHiHi},
    {kOnScanKey, KeyDefault::kBoolean, 1},
    {kInitialValueKey, KeyDefault::kNumber, 0},
    {kUnitsKey, KeyDefault::kEmptyText, 0},
    {kSingleWriterKey, KeyDefault::kBoolean, 0},
    {kLevelKey, KeyDefault::kNumber, 90},
    {kAlarmDeadbandKey, KeyDefault::kNumber, 0.01},
    {kNumericAlarmTypeKey, KeyDefault::kNumber, kHI},
    {kAlarmOnAllKey, KeyDefault::kBoolean, 0},
    {kAlarmInvertMaskKey, KeyDefault::kUnsigned, 0},
    {kAlarmSelectMaskKey, KeyDefault::kUnsigned, 4294967295.0},
    {kROCChangeKey, KeyDefault::kNumber, 1},
    {kROCTimeKey, KeyDefault::kNumber, 0.001},
    {kScalingEnabledKey, KeyDefault::kBoolean, 1},
    {kNumericScalingTypeKey, KeyDefault::kNumber, kLinear},
    {kRawMinKey, KeyDefault::kNumber, 0},
    {kRawMaxKey, KeyDefault::kNumber, 100},
    {kEngineeringMinKey, KeyDefault::kNumber, 0},
    {kEngineeringMaxKey, KeyDefault::kNumber, 100},
    {kCoerceKey, KeyDefault::kBoolean, 0},
    {kInvertKey, KeyDefault::kBoolean, 1},
    {kScalingInvertMaskKey, KeyDefault::kUnsigned, 0},
    {kScalingSelectMaskKey, KeyDefault::kUnsigned, 4294967295.0},
    {kLoggingEnabledKey, KeyDefault::kBoolean, 1},
    {kLogDataKey, KeyDefault::kBoolean, 1},
    {kLogEventsKey, KeyDefault::kBoolean, 1},
    {kLoggingDeadbandKey, KeyDefault::kNumber, 0.01},
    {kNumericResolutionKey, KeyDefault::kNumber, 0.01},
    {kTimeResolutionKey, KeyDefault::kNumber, 0.001},
    {kStringTypeKey, KeyDefault::kNumber, kStringANSI},
    {kPriorityKey, KeyDefault::kNumber, 1},
    {kLogKey, KeyDefault::kBoolean, 1},
    {kAlarmDescriptionKey, KeyDefault::kEmptyText, 0},
    {kAreaKey, KeyDefault::kEmptyText, 0},
    {kAckTypeKey, KeyDefault::kNumber, kAckAuto},
};

// True only for a number kind whose double can be read and is NaN; text and other kinds give
// false.
bool IsNaNNumber(const VarData& value) {
  double number;
  return value.Kind() == VarData::kNumber && value.GetDouble(number) && std::isnan(number);
}

}  // namespace

// Ids are keyed as double-representation numbers, the form that PropertyKeyDefault reads back
// through GetDouble.
VarData Key(uint32_t id) { return VarData(static_cast<double>(id), VarData::kRepDouble); }
VarData Number(double value) { return VarData(value, VarData::kRepDouble); }
// DataTypeIndexOf relies on this uint32_t constructor giving representation kRepPropertyValue,
// which maps back to kUnsignedType.
VarData Unsigned(uint32_t value) { return VarData(value); }

// Numbers are split by representation: kRepPropertyValue is unsigned, kRepDouble is double, and
// any other representation, such as kRepUInt32, is other. Booleans and ANSI text map directly, and
// every remaining kind, including empty and Unicode text, is kOtherType.
int32_t DataTypeIndexOf(const VarData& prototype) {
  switch (prototype.Kind()) {
    case VarData::kNumber:
      if (prototype.Representation() == VarData::kRepPropertyValue) return kUnsignedType;
      if (prototype.Representation() == VarData::kRepDouble) return kDoubleType;
      return kOtherType;
    case VarData::kBoolean:
      return kBooleanType;
    case VarData::kAnsiText:
      return kAnsiTextType;
    default:
      return kOtherType;
  }
}

// Inverse of DataTypeIndexOf for indexes 0 to 3, each giving a zero or empty value of its type.
// Any other index, negatives and kOtherType included, gives an empty VarData.
VarData PrototypeForDataTypeIndex(int32_t index) {
  switch (index) {
    case kUnsignedType:
      return Unsigned(0);
    case kBooleanType:
      return VarData::MakeBoolean(false);
    case kDoubleType:
      return Number(0.0);
    case kAnsiTextType:
      return VarData::MakeAnsi(nullptr, 0);
    default:
      return VarData();
  }
}

int32_t VariableDataTypeIndex(const VarData& dictionary) {
  // kPrototypeKey has no default, so a dictionary without a stored prototype yields an empty value
  // and thus kOtherType.
  return DataTypeIndexOf(GetPropertyValue(dictionary, kPrototypeKey));
}

bool PropertyKeyDefault(const VarData& key, VarData& value) {
  double number;
  if (key.Kind() != VarData::kNumber || !key.GetDouble(number)) return false;
  // Truncation toward zero makes 202.7 find id 202.
  number = std::trunc(number);
  // The range is checked before the cast because converting a double outside the uint32_t range is
  // undefined.
  if (!(number >= 0 && number <= 4294967295.0)) return false;  // also refuses a NaN
  uint32_t id = static_cast<uint32_t>(number);
  // Linear search, so the table's order is not relied on. With no match the function returns false
  // and leaves value untouched.
  for (const KeyDefault& entry : kDefaults) {
    if (entry.id != id) continue;
    switch (entry.form) {
      case KeyDefault::kNumber:
        value = Number(entry.value);
        break;
      case KeyDefault::kUnsigned:
        // 4294967295.0 converts exactly to the all-ones mask.
        value = Unsigned(static_cast<uint32_t>(entry.value));
        break;
      case KeyDefault::kBoolean:
        value = VarData::MakeBoolean(entry.value != 0);
        break;
      case KeyDefault::kEmptyText:
        value = VarData(kv::hbq::WString());
        break;
    }
    return true;
  }
  return false;
}

bool KeyHasDefault(const VarData& key) {
  VarData ignored;
  return PropertyKeyDefault(key, ignored);
}

// A NaN is ruled out before Compare, so SetPropertyValue always stores it. Compare ignores
// representation (Number(0) equals Unsigned(0)) but not kind (Number(1) differs from boolean
// true).
bool IsKeyDefault(const VarData& key, const VarData& value) {
  VarData defaultValue;
  return PropertyKeyDefault(key, defaultValue) && !IsNaNNumber(value) &&
         value.Compare(defaultValue) == 0;
}

int32_t GetDictionaryVersion(const VarData& dictionary) {
  const VarData* version = dictionary.Lookup(Key(kVersionKey));
  // ToLong's result is returned as is; 2.9 gives 2.
  return version ? version->ToLong() : 0;
}

VarData GetPropertyValue(const VarData& dictionary, const VarData& key) {
  // A stored value wins even when it equals the default. Otherwise the result is the default, or
  // an empty VarData when the key has none, because a failed PropertyKeyDefault leaves
  // defaultValue empty.
  if (const VarData* stored = dictionary.Lookup(key)) return *stored;
  VarData defaultValue;
  PropertyKeyDefault(key, defaultValue);
  return defaultValue;
}

bool HasPropertyValue(const VarData& dictionary, const VarData& key) {
  // A key with a default always counts as present, stored or not.
  return dictionary.Contains(key) || KeyHasDefault(key);
}

void SetPropertyValue(VarData& dictionary, const VarData& key, const VarData& value) {
  // Keeps dictionaries minimal. Setting level 90 erases any stored level, while 75 is stored.
  if (IsKeyDefault(key, value)) {
    dictionary.Erase(key);
  } else {
    dictionary[key] = value;
  }
}

// An empty value at any step, the root included, becomes a new dictionary first. Only the last id
// goes through SetPropertyValue, so writing a default still leaves the groups on the way created
// but no leaf entry. An empty path changes nothing.
void SetValueAtKeyPath(VarData& dictionary, const KeyPath& path, const VarData& value) {
  VarData* current = &dictionary;
  for (size_t i = 0; i < path.size(); ++i) {
    if (current->Kind() == VarData::kEmpty) *current = VarData::NewDictionary();
    if (i + 1 == path.size()) {
      SetPropertyValue(*current, path[i], value);
    } else {
      // A missing group is inserted empty here and becomes a dictionary on the next pass.
      current = &(*current)[Key(path[i])];
    }
  }
}

// A non-dictionary or a missing group on the way gives an empty value. Only the last step falls
// back on defaults, so defaults are read only inside existing groups. An empty path also gives an
// empty value.
VarData GetValueAtKeyPath(const VarData& dictionary, const KeyPath& path) {
  const VarData* current = &dictionary;
  for (size_t i = 0; i < path.size(); ++i) {
    if (current->Kind() != VarData::kDictionary) return VarData();
    if (i + 1 == path.size()) return GetPropertyValue(*current, path[i]);
    current = current->Lookup(Key(path[i]));
    if (!current) return VarData();
  }
  return VarData();
}

// Inner steps use GetPropertyValue on copies, and swap moves each group into current without a
// second copy. An empty path answers false.
bool HasValueAtKeyPath(const VarData& dictionary, const KeyPath& path) {
  VarData current = dictionary;
  for (size_t i = 0; i < path.size(); ++i) {
    if (current.Kind() != VarData::kDictionary) return false;
    if (i + 1 == path.size()) return HasPropertyValue(current, path[i]);
    VarData inner = GetPropertyValue(current, path[i]);
    current.swap(inner);
  }
  return false;
}

// Unlike SetValueAtKeyPath, this never creates anything. A non-dictionary or a missing group ends
// the walk unchanged, and groups left empty by the erase are kept.
void EraseValueAtKeyPath(VarData& dictionary, const KeyPath& path) {
  VarData* current = &dictionary;
  for (size_t i = 0; i < path.size(); ++i) {
    if (current->Kind() != VarData::kDictionary) return;
    VarData key = Key(path[i]);
    if (i + 1 == path.size()) {
      current->Erase(key);
    } else {
      if (!current->Contains(key)) return;
      current = &(*current)[key];
    }
  }
}

KeyPath MakeKeyPath(uint32_t first) { return KeyPath(&first, &first + 1); }
KeyPath MakeKeyPath(uint32_t first, uint32_t second) {
  const uint32_t ids[] = {first, second};
  return KeyPath(ids, ids + 2);
}
KeyPath MakeKeyPath(uint32_t first, uint32_t second, uint32_t third) {
  const uint32_t ids[] = {first, second, third};
  return KeyPath(ids, ids + 3);
}

}  // namespace kv::dkhbq::refnum
