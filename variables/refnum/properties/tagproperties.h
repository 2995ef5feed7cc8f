// The properties of shared variables beyond one plain key path: percent values, buffer limits
// that drop the hidden buffer keys, and the switches that fill in or remove companion keys.
#pragma once

#include "properties/monadproperty.h"

namespace kv::dkhbq::refnum {

// The host sees percent: host 1.0 is stored as 0.01.
template <int RequiresEnabled, int32_t RequiredDataType>
class PercentMonadProperty : public MonadProperty<DoubleConverter, RequiresEnabled, RequiredDataType> {
  using Base = MonadProperty<DoubleConverter, RequiresEnabled, RequiredDataType>;

 public:
  using Base::Base;
  void Set(VarData& dictionary, const void* hostIn) override {
    double stored = *static_cast<const double*>(hostIn) * 0.01;
    Base::Set(dictionary, &stored);
  }
  void Get(const VarData& dictionary, void* hostOut) override {
    Base::Get(dictionary, hostOut);
    *static_cast<double*>(hostOut) *= 100;
  }
};

// A buffer limit; writing one drops the hidden buffer layout keys 50 to 52.
class BufferingProperty : public MonadProperty<UInt32Converter, 0, kAnyDataType> {
 public:
  using MonadProperty::MonadProperty;
  void Set(VarData& dictionary, const void* hostIn) override;
};

// Buffering on: limits 113 and 114 filled in where missing.
class UseBufferingProperty : public PropertyImplementation {
 public:
  void Set(VarData& dictionary, const void* hostIn) override;
  void Get(const VarData& dictionary, void* hostOut) override;
};

// Binding to a network source: source type 100 is YBX, with 101 to 103 filled in.
class UseBindingProperty : public PropertyImplementation {
 public:
  void Set(VarData& dictionary, const void* hostIn) override;
  void Get(const VarData& dictionary, void* hostOut) override;
};

// Update deadbands 106 and 107, for double variables.
class UpdateDeadbandEnabledProperty : public PropertyImplementation {
 public:
  void Set(VarData& dictionary, const void* hostIn) override;
  void Get(const VarData& dictionary, void* hostOut) override;
};

// Initial value: Initialize 108 is "Initial value".
class InitialValueEnabledProperty : public PropertyImplementation {
 public:
  void Set(VarData& dictionary, const void* hostIn) override;
  void Get(const VarData& dictionary, void* hostOut) override;
};

}  // namespace kv::dkhbq::refnum
