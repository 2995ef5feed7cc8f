// Group switches: Boolean properties that create a group of the property dictionary from a
// template when switched on and remove it when switched off, with the policies that make the
// template.
#pragma once

#include <cstdint>

#include "properties/monadproperty.h"

namespace kv::dkhbq::refnum {

// The scaling group's template by data type: doubles, Booleans and unsigned values.
class ScalingPolicy {
 public:
  ScalingPolicy();
  VarData GroupTemplate(const VarData& dictionary) const;

  VarData forDouble;
  VarData forBoolean;
  VarData forUnsigned;
};

// The template is defaults, for any data type.
class SimpleDefaultsPolicy {
 public:
  VarData GroupTemplate(const VarData&) const { return defaults; }

  VarData defaults;
};

// The template is defaults, for variables of data-type index N only.
template <int32_t N>
class ForceTypePolicy {
 public:
  VarData GroupTemplate(const VarData& dictionary) const {
    detail::CheckDataType(dictionary, N);
    return defaults;
  }

  VarData defaults;
};

template <class Policy>
class EnabledProperty : public Policy, public PropertyImplementation {
 public:
  explicit EnabledProperty(const KeyPath& group) : groupPath(group) {}

  void Get(const VarData& dictionary, void* hostOut) override {
    *static_cast<uint8_t*>(hostOut) = HasValueAtKeyPath(dictionary, groupPath) ? 1 : 0;
  }

  // An existing group is left alone, so the policy's type check only guards its creation.
  void Set(VarData& dictionary, const void* hostIn) override {
    if (*static_cast<const uint8_t*>(hostIn) == 0) {
      EraseValueAtKeyPath(dictionary, groupPath);
    } else if (!HasValueAtKeyPath(dictionary, groupPath)) {
      VarData groupTemplate = this->GroupTemplate(dictionary);
      SetValueAtKeyPath(dictionary, groupPath, groupTemplate);
    }
  }

  KeyPath groupPath;
};

// Reads true only while the group exists and inner reads true. With groupOnly false, Set also
// writes inner, so switching off keeps the group with its flag false.
template <class Policy>
class EnabledHasEnabledProperty : public EnabledProperty<Policy> {
 public:
  EnabledHasEnabledProperty(const KeyPath& group, IMonadProperty* innerProperty, bool onlyGroup)
      : EnabledProperty<Policy>(group), inner(innerProperty), groupOnly(onlyGroup) {
    inner->AddRef();
  }
  ~EnabledHasEnabledProperty() override { inner->Release(); }

  void Get(const VarData& dictionary, void* hostOut) override {
    EnabledProperty<Policy>::Get(dictionary, hostOut);
    if (*static_cast<uint8_t*>(hostOut)) inner->Get(dictionary, hostOut);
  }

  void Set(VarData& dictionary, const void* hostIn) override {
    if (groupOnly) {
      EnabledProperty<Policy>::Set(dictionary, hostIn);
      return;
    }
    if (*static_cast<const uint8_t*>(hostIn)) EnabledProperty<Policy>::Set(dictionary, hostIn);
    inner->Set(dictionary, hostIn);
  }

  IMonadProperty* inner;
  bool groupOnly;
};

}  // namespace kv::dkhbq::refnum
