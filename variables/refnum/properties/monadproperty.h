// Property objects: the interface through which a host property id reads and writes a
// variable's property dictionary, the converters between host data and values, and
// MonadProperty, which serves one key path with one converter.
#pragma once

#include <cstdint>
#include <utility>

#include "coretypes/refcounted.h"
#include "coretypes/vector.h"
#include "exceptions/exceptions.h"
#include "properties/vocabulary.h"
#include "vardata/vardata.h"

namespace kv::dkhbq::refnum {

// dictionary is the variable's property dictionary; hostIn and hostOut point at the caller's
// data in the property's host type (a byte, uint32, int32, double or LStr handle).
class IMonadProperty : public kv::hbq::RefCountedInterface<IMonadProperty> {
 public:
  virtual void Set(VarData& dictionary, const void* hostIn) = 0;
  virtual void Get(const VarData& dictionary, void* hostOut) = 0;

 protected:
  ~IMonadProperty() = default;
};

using PropertyImplementation = kv::hbq::RefCountedImplementation<IMonadProperty>;

// One counted reference to a property object.
class PropertyRef {
 public:
  PropertyRef() = default;
  explicit PropertyRef(IMonadProperty* object) : object_(object) {
    if (object_) object_->AddRef();
  }
  PropertyRef(const PropertyRef& other) : PropertyRef(other.object_) {}
  PropertyRef(PropertyRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  ~PropertyRef() {
    if (object_) object_->Release();
  }
  PropertyRef& operator=(PropertyRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  IMonadProperty* Get() const { return object_; }
  IMonadProperty* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  IMonadProperty* object_ = nullptr;
};

// RequiredDataType that switches the data-type check off.
inline constexpr int32_t kAnyDataType = 4096;

// Converters. FromVarData answers whether it wrote the caller's buffer.
struct BoolConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
struct UInt32Converter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
struct DoubleConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
// Host string stored as wide text.
struct WideStringConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
// Host string stored as ANSI text.
struct AnsiStringConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
// int32 data-type index to and from the prototype.
struct DataTypeConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
// uint32 stored with representation 8; only such numbers are read.
struct BitArrayConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
};
// float64 that the host sees as Factor times the stored value.
template <int Factor>
struct ScalingConverter {
  VarData ToVarData(const void* hostIn) const {
    return Number(*static_cast<const double*>(hostIn) * (1.0 / Factor));
  }
  bool FromVarData(const VarData& value, void* hostOut) const {
    *static_cast<double*>(hostOut) = value.ToDouble() * Factor;
    return true;
  }
};
// uint32 zero-based index into allowedValues.
struct VarDataEnumConverter {
  VarData ToVarData(const void* hostIn) const;
  bool FromVarData(const VarData& value, void* hostOut) const;
  kv::hbq::Vector<VarData> allowedValues;
};

namespace detail {
// BadType unless the variable's data-type index is required (kAnyDataType accepts any).
void CheckDataType(const VarData& dictionary, int32_t required);
// RequestWholePropEnabled unless the dictionary has a value along path.
void CheckEnabled(const VarData& dictionary, const KeyPath& path);
}  // namespace detail

template <class Converter, int RequiresEnabled, int32_t RequiredDataType>
class MonadProperty : public Converter, public PropertyImplementation {
 public:
  MonadProperty(const KeyPath& path, const VarData& fallbackValue)
      : keyPath(path), fallback(fallbackValue) {
    if (RequiresEnabled) {
      enablePath = keyPath.size() == 1 ? keyPath : KeyPath(keyPath.begin(), keyPath.end() - 1);
    }
  }

  // All checks and the conversion come before the single write.
  void Set(VarData& dictionary, const void* hostIn) override {
    detail::CheckDataType(dictionary, RequiredDataType);
    if (RequiresEnabled) detail::CheckEnabled(dictionary, enablePath);
    VarData value = this->ToVarData(hostIn);
    SetValueAtKeyPath(dictionary, keyPath, value);
  }

  // A value the converter does not read gives the fallback, when there is one: a read that
  // succeeds always writes the caller's buffer.
  void Get(const VarData& dictionary, void* hostOut) override {
    detail::CheckDataType(dictionary, RequiredDataType);
    bool written;
    try {
      written = this->FromVarData(GetValueAtKeyPath(dictionary, keyPath), hostOut);
    } catch (const KeyErrorException&) {
      if (fallback.Kind() == VarData::kEmpty) throw;
      this->FromVarData(fallback, hostOut);
      return;
    }
    if (!written && fallback.Kind() != VarData::kEmpty) this->FromVarData(fallback, hostOut);
  }

  KeyPath keyPath;
  KeyPath enablePath;
  VarData fallback;
};

}  // namespace kv::dkhbq::refnum
