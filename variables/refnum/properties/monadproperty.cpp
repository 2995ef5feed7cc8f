// The converters between host data and values, and the checks of MonadProperty.
#include "properties/monadproperty.h"

#include "base/dktypes.h"
#include "binding/hoststrings.h"
#include "vardata/valuetext.h"

namespace kv::dkhbq::refnum {

using kv::hbq::String;
using kv::hbq::WString;
namespace ex = kv::hbq::exception;

// Any nonzero host byte is stored as true. On reading, the host byte is always written as exactly
// 0 or 1.
VarData BoolConverter::ToVarData(const void* hostIn) const {
  return VarData::MakeBoolean(*static_cast<const uint8_t*>(hostIn) != 0);
}
bool BoolConverter::FromVarData(const VarData& value, void* hostOut) const {
  *static_cast<uint8_t*>(hostOut) = value.ToBool() ? 1 : 0;
  return true;
}

VarData UInt32Converter::ToVarData(const void* hostIn) const {
  // Stored as a double number with representation kRepUInt32.
  return VarData(static_cast<double>(*static_cast<const uint32_t*>(hostIn)), VarData::kRepUInt32);
}
// A value that is not a number reads as 0. Numbers go through ClampToPropertyValue. It always
// answers true, so MonadProperty never substitutes its fallback for this converter.
bool UInt32Converter::FromVarData(const VarData& value, void* hostOut) const {
  double number = 0;
  if (value.Kind() == VarData::kNumber) value.GetDouble(number);
  *static_cast<uint32_t*>(hostOut) = kv::hbq::ClampToPropertyValue(number);
  return true;
}

VarData DoubleConverter::ToVarData(const void* hostIn) const {
  return Number(*static_cast<const double*>(hostIn));
}
// Always writes and answers true, whatever the value's kind.
bool DoubleConverter::FromVarData(const VarData& value, void* hostOut) const {
  *static_cast<double*>(hostOut) = value.ToDouble();
  return true;
}

VarData WideStringConverter::ToVarData(const void* hostIn) const {
  return VarData(kv::hbq::dk::WideStringFromLStr(*static_cast<const LStrHandle*>(hostIn)));
}
// A value that is not wide text writes an empty string to the handle instead of failing, so no
// fallback is used.
bool WideStringConverter::FromVarData(const VarData& value, void* hostOut) const {
  WString text = value.Kind() == VarData::kUnicodeText ? value.GetWideString() : WString();
  kv::hbq::dk::WideStringToLStr(text, static_cast<LStrHandle*>(hostOut));
  return true;
}

VarData AnsiStringConverter::ToVarData(const void* hostIn) const {
  return VarData(kv::hbq::dk::StringFromLStr(*static_cast<const LStrHandle*>(hostIn)));
}
// A value that is not ANSI text writes an empty string to the handle, so no fallback is used.
bool AnsiStringConverter::FromVarData(const VarData& value, void* hostOut) const {
  String text = value.Kind() == VarData::kAnsiText ? value.GetAnsiString() : String();
  kv::hbq::dk::StringToLStr(text, static_cast<LStrHandle*>(hostOut));
  return true;
}

VarData DataTypeConverter::ToVarData(const void* hostIn) const {
  return PrototypeForDataTypeIndex(*static_cast<const int32_t*>(hostIn));
}
// Always writes the value's data-type index and answers true.
bool DataTypeConverter::FromVarData(const VarData& value, void* hostOut) const {
  *static_cast<int32_t*>(hostOut) = DataTypeIndexOf(value);
  return true;
}

VarData BitArrayConverter::ToVarData(const void* hostIn) const {
  VarData value;
  value.SetUInt32(*static_cast<const uint32_t*>(hostIn));
  return value;
}
// Only numbers with representation kRepPropertyValue that GetDouble accepts are read. Anything
// else answers false without writing, which lets MonadProperty::Get write its fallback instead.
bool BitArrayConverter::FromVarData(const VarData& value, void* hostOut) const {
  double number;
  if (value.Kind() != VarData::kNumber ||
      value.Representation() != VarData::kRepPropertyValue || !value.GetDouble(number)) {
    return false;
  }
  *static_cast<uint32_t*>(hostOut) = kv::hbq::ClampToPropertyValue(number);
  return true;
}

// The host index picks an allowed value. With three allowed values, index 3 or more throws
// InvalidArgument.
VarData VarDataEnumConverter::ToVarData(const void* hostIn) const {
  uint32_t index = *static_cast<const uint32_t*>(hostIn);
  if (index >= allowedValues.size()) KV_THROW(ex::InvalidArgument());
  return allowedValues[index];
}
// Writes the position of the first allowed value that compares equal, so a repeated value maps to
// its first index. A value with no match throws instead of answering false, so MonadProperty's
// fallback is not used for it.
bool VarDataEnumConverter::FromVarData(const VarData& value, void* hostOut) const {
  for (size_t i = 0; i < allowedValues.size(); ++i) {
    if (allowedValues[i].Compare(value) == 0) {
      *static_cast<uint32_t*>(hostOut) = static_cast<uint32_t>(i);
      return true;
    }
  }
  KV_THROW(ex::InvalidArgument());
}

namespace detail {

// kAnyDataType turns the check off. Any other required index must equal the variable's data-type
// index, or BadType is thrown.
void CheckDataType(const VarData& dictionary, int32_t required) {
  if (required != kAnyDataType && VariableDataTypeIndex(dictionary) != required) {
    KV_THROW(ex::BadType());
  }
}

// path is the group that must exist before a write is allowed.
void CheckEnabled(const VarData& dictionary, const KeyPath& path) {
  if (!HasValueAtKeyPath(dictionary, path)) {
    KV_THROW(kv::dkhbq::exception::RequestWholePropEnabled());
  }
}

}  // namespace detail
}  // namespace kv::dkhbq::refnum
