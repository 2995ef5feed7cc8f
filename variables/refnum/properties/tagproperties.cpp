// Buffer limits and the keyed switches.
#include "properties/tagproperties.h"

#include <initializer_list>

namespace kv::dkhbq::refnum {
namespace {

// Host booleans arrive as one byte, and any nonzero byte counts as on.
bool SwitchedOn(const void* hostIn) { return *static_cast<const uint8_t*>(hostIn) != 0; }
// Writes exactly 1 or 0 into the host's one-byte flag, never another nonzero value.
void WriteFlag(void* hostOut, bool on) { *static_cast<uint8_t*>(hostOut) = on ? 1 : 0; }

// A value the dictionary already holds is kept, so switching on again, or switching on over values
// the user set, leaves those values as they are.
void SetIfMissing(VarData& dictionary, uint32_t id, const VarData& value) {
  if (!HasPropertyValue(dictionary, id)) SetPropertyValue(dictionary, id, value);
}

bool StoredEquals(const VarData& dictionary, uint32_t id, double expected) {
  return HasPropertyValue(dictionary, id) &&
         GetPropertyValue(dictionary, id).Compare(Number(expected)) == 0;
}

void EraseKeys(VarData& dictionary, std::initializer_list<uint32_t> ids) {
  for (uint32_t id : ids) dictionary.Erase(Key(id));
}

}  // namespace

// The base class stores the limit first. After every write, whatever value was written, the three
// hidden buffer layout keys are erased.
void BufferingProperty::Set(VarData& dictionary, const void* hostIn) {
  MonadProperty::Set(dictionary, hostIn);
  EraseKeys(dictionary, {kBufSizeKey, kElemSizeKey, kPtsPerWaveformKey});
}

void UseBufferingProperty::Get(const VarData& dictionary, void* hostOut) {
  WriteFlag(hostOut, HasPropertyValue(dictionary, kBufferValueLimitKey) ||
                         HasPropertyValue(dictionary, kBufferSizeLimitKey));
}
// Get reads off only when neither limit is stored, so switching off erases both. Switching on
// fills in only the missing limits: a value limit of 1, and a size limit of the largest uint32
// stored with a uint32 representation.
void UseBufferingProperty::Set(VarData& dictionary, const void* hostIn) {
  if (!SwitchedOn(hostIn)) {
    EraseKeys(dictionary, {kBufferValueLimitKey, kBufferSizeLimitKey});
    return;
  }
  SetIfMissing(dictionary, kBufferValueLimitKey, Number(1));
  SetIfMissing(dictionary, kBufferSizeLimitKey, VarData(4294967295.0, VarData::kRepUInt32));
}

void UseBindingProperty::Get(const VarData& dictionary, void* hostOut) {
  WriteFlag(hostOut, StoredEquals(dictionary, kSourceTypeKey, kSourceYBX));
}
// Get reads on only when the source type equals YBX, so switching on always overwrites the source
// type. The empty wide-text source, input-output access and on-demand connection are filled in
// only where missing, so an existing InputOnly access survives.
void UseBindingProperty::Set(VarData& dictionary, const void* hostIn) {
  if (!SwitchedOn(hostIn)) {
    EraseKeys(dictionary, {kSourceTypeKey, kYBXSourceKey, kAccessTypeKey, kConnectionTypeKey});
    return;
  }
  SetPropertyValue(dictionary, kSourceTypeKey, Number(kSourceYBX));
  SetIfMissing(dictionary, kYBXSourceKey, VarData(kv::hbq::WString()));
  SetIfMissing(dictionary, kAccessTypeKey, Number(kInputOutput));
  SetIfMissing(dictionary, kConnectionTypeKey, Number(kOnDemand));
}

void UpdateDeadbandEnabledProperty::Get(const VarData& dictionary, void* hostOut) {
  WriteFlag(hostOut, HasPropertyValue(dictionary, kHardwareUpdateDeadbandKey) ||
                         HasPropertyValue(dictionary, kClientUpdateDeadbandKey));
}
// The data type is checked before any key is added, so a refused switch stores nothing. Both
// deadbands default to 0.
void UpdateDeadbandEnabledProperty::Set(VarData& dictionary, const void* hostIn) {
  if (!SwitchedOn(hostIn)) {
    EraseKeys(dictionary, {kHardwareUpdateDeadbandKey, kClientUpdateDeadbandKey});
    return;
  }
  detail::CheckDataType(dictionary, kDoubleType);
  SetIfMissing(dictionary, kHardwareUpdateDeadbandKey, Number(0));
  SetIfMissing(dictionary, kClientUpdateDeadbandKey, Number(0));
}

void InitialValueEnabledProperty::Get(const VarData& dictionary, void* hostOut) {
  WriteFlag(hostOut, StoredEquals(dictionary, kInitializeKey, kInitializeInitialValue));
}
// Switching off removes the initial value itself as well as Initialize. Switching on refuses the
// other type index before writing anything, then always sets Initialize to Initial value, the
// exact value Get tests for.
void InitialValueEnabledProperty::Set(VarData& dictionary, const void* hostIn) {
  if (!SwitchedOn(hostIn)) {
    EraseKeys(dictionary, {kInitialValueKey, kInitializeKey});
    return;
  }
  if (VariableDataTypeIndex(dictionary) == kOtherType) KV_THROW(kv::hbq::exception::BadType());
  SetPropertyValue(dictionary, kInitializeKey, Number(kInitializeInitialValue));
}

}  // namespace kv::dkhbq::refnum
