// The scaling policy's templates.
#include "properties/enabledproperty.h"

namespace kv::dkhbq::refnum {

// Each of the three templates starts with the scaling-enabled flag set to true. The double
// template also carries the raw and engineering ranges (0 to 100), coercion and the scaling type.
ScalingPolicy::ScalingPolicy()
    : forDouble(VarData::NewDictionary()),
      forBoolean(VarData::NewDictionary()),
      forUnsigned(VarData::NewDictionary()) {
  // Written through SetPropertyValue, so only values that differ from the defaults remain.
  SetPropertyValue(forDouble, kScalingEnabledKey, VarData::MakeBoolean(true));
  SetPropertyValue(forDouble, kRawMinKey, Number(0));
  SetPropertyValue(forDouble, kRawMaxKey, Number(100));
  SetPropertyValue(forDouble, kEngineeringMinKey, Number(0));
  SetPropertyValue(forDouble, kEngineeringMaxKey, Number(100));
  SetPropertyValue(forDouble, kCoerceKey, VarData::MakeBoolean(false));
  SetPropertyValue(forDouble, kNumericScalingTypeKey, Number(kLinear));

  SetPropertyValue(forBoolean, kScalingEnabledKey, VarData::MakeBoolean(true));
  SetPropertyValue(forBoolean, kInvertKey, VarData::MakeBoolean(false));

  SetPropertyValue(forUnsigned, kScalingEnabledKey, VarData::MakeBoolean(true));
  SetPropertyValue(forUnsigned, kScalingInvertMaskKey, Unsigned(0));
  SetPropertyValue(forUnsigned, kScalingSelectMaskKey, Unsigned(4294967295u));
}

// Chooses the template by the variable's data-type index. A double, Boolean or unsigned variable
// gets its matching dictionary. Any other type throws BadType, so the scaling switch cannot be
// turned on for it.
VarData ScalingPolicy::GroupTemplate(const VarData& dictionary) const {
  switch (VariableDataTypeIndex(dictionary)) {
    case kDoubleType:
      return forDouble;
    case kBooleanType:
      return forBoolean;
    case kUnsignedType:
      return forUnsigned;
    default:
      KV_THROW(kv::hbq::exception::BadType());
  }
}

}  // namespace kv::dkhbq::refnum
