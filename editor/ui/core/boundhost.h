// The host seams over the host's functions bound by name: the shared-variable functions and
// the configuration texts.
#pragma once

#include "hostservices.h"

namespace dk::gridedit {

// Out-parameters differ by method: getVarType sets type only on status 0; getAttribute and
// getDataTypeStr always overwrite theirs; hasAttribute, isFeaturePackEnabled and
// validateAttributes clear their flag first. Names passed to hasAttribute, setAttribute and
// setName end at an embedded zero byte.
class BoundVariableFunctions : public VariableFunctions {
 public:
  int32_t getVarType(uintptr_t handle, Bytes& type) override;
  int32_t setVarType(uintptr_t handle, const Bytes& type) override;
  int32_t hasAttribute(uintptr_t handle, const Bytes& name, int32_t& flag) override;
  int32_t getAttribute(uintptr_t handle, const Bytes& name, Bytes& value) override;
  int32_t setAttribute(uintptr_t handle, const Bytes& name, const Bytes& value) override;
  int32_t getDataTypeStr(uintptr_t handle, Bytes& descriptor) override;
  int32_t setDataTypeStr(uintptr_t handle, const Bytes& descriptor) override;
  int32_t isFeaturePackEnabled(uintptr_t handle, const Bytes& pack, uint8_t& flag) override;
  int32_t setFeaturePack(uintptr_t handle, const Bytes& pack) override;
  int32_t unsetFeaturePack(uintptr_t handle, const Bytes& pack) override;
  int32_t setName(uintptr_t handle, const Bytes& name) override;
  int32_t variableToPropertyBag(uintptr_t handle, dk::com::IUnknown* bag,
                                const std::vector<int32_t>& ids) override;
  int32_t validateAttributes(uintptr_t handle, int32_t& valid) override;
  // Appends to both lists without clearing them.
  int32_t featurePackNames(std::vector<Bytes>& first, std::vector<Bytes>& second) override;
};

// Both methods use the text configuration type. read hands the host a pointer into the caller's
// 256-byte array.
class BoundHostConfig : public HostConfig {
 public:
  int32_t read(const uint8_t* key, uint8_t (&value)[256]) override;
  int32_t write(const uint8_t* key, const uint8_t* value) override;
};

}  // namespace dk::gridedit
