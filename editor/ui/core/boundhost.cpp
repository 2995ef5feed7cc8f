/*
 * Implements the variable and configuration seams by passing each call to the host's functions and
 * returning the host's status code unchanged. Bytes cross to the host in one of three forms: as a
 * kv::hbq::String that keeps every byte, as a C text cut at the first zero byte, or back as an
 * LStrHandle read through its count header. Handles the host returns, such as texts and string
 * arrays, are copied out and then disposed here, even when the call failed.
 */
#include "boundhost.h"

#include "gridedithost.h"
#include "hoststringarray.h"

namespace dk::gridedit {

namespace host = kv::hbq::dk::gridedit;
using kv::hbq::String;

namespace {

// Uses size(), so embedded zero bytes stay part of the host text, unlike CText.
String HostText(const Bytes& bytes) { return String(bytes.data(), bytes.size()); }

Bytes BytesOf(const String& text) { return Bytes(text.c_str(), text.length()); }

// A null handle, a null pointer inside it, or a count of zero or less all give empty bytes;
// otherwise cnt bytes are copied from just after the kLStrHeaderSize header.
Bytes BytesOf(LStrHandle text) {
  if (!text || !*text || (*text)->cnt <= 0) return {};
  return Bytes(reinterpret_cast<const char*>(*text) + kLStrHeaderSize,
               static_cast<std::size_t>((*text)->cnt));
}

// Host functions take C texts; bytes after an embedded zero are not part of the text.
const char* CText(const Bytes& bytes) { return bytes.c_str(); }

}  // namespace

int32_t BoundVariableFunctions::getVarType(uintptr_t handle, Bytes& type) {
  LStrHandle text = nullptr;
  int32_t result = host::kv_variable_GetVarType(handle, &text);
  // type is written only on status 0 and left as the caller had it otherwise; the handle is
  // disposed in both cases.
  if (result == 0) type = BytesOf(text);
  if (text) host::DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return result;
}

int32_t BoundVariableFunctions::setVarType(uintptr_t handle, const Bytes& type) {
  String text = HostText(type);
  return host::kv_variable_SetVarType(handle, &text);
}

int32_t BoundVariableFunctions::hasAttribute(uintptr_t handle, const Bytes& name, int32_t& flag) {
  // Cleared first, so a host call that does not set it leaves 0 rather than the caller's old
  // value.
  flag = 0;
  return host::kv_variable_HasAttribute(handle, CText(name), &flag);
}

int32_t BoundVariableFunctions::getAttribute(uintptr_t handle, const Bytes& name, Bytes& value) {
  String hostName = HostText(name);
  String text;
  int32_t result = host::kv_variable_GetAttribute(handle, &hostName, &text);
  // Unlike getVarType, value is overwritten whatever the status.
  value = BytesOf(text);
  return result;
}

int32_t BoundVariableFunctions::setAttribute(uintptr_t handle, const Bytes& name,
                                             const Bytes& value) {
  // Both texts go as C texts, so name and value end at their first zero byte.
  return host::kv_variable_SetAttribute(handle, CText(name), CText(value));
}

int32_t BoundVariableFunctions::getDataTypeStr(uintptr_t handle, Bytes& descriptor) {
  String text;
  int32_t result = host::kv_variable_GetDataTypeStr(handle, &text);
  descriptor = BytesOf(text);
  return result;
}

int32_t BoundVariableFunctions::setDataTypeStr(uintptr_t handle, const Bytes& descriptor) {
  String text = HostText(descriptor);
  return host::kv_variable_SetDataTypeStr(handle, &text);
}

int32_t BoundVariableFunctions::isFeaturePackEnabled(uintptr_t handle, const Bytes& pack,
                                                     uint8_t& flag) {
  String text = HostText(pack);
  flag = 0;
  return host::kv_variable_IsFeaturePackEnabled(handle, &text, &flag);
}

int32_t BoundVariableFunctions::setFeaturePack(uintptr_t handle, const Bytes& pack) {
  String text = HostText(pack);
  return host::kv_variable_SetFeaturePack(handle, &text);
}

int32_t BoundVariableFunctions::unsetFeaturePack(uintptr_t handle, const Bytes& pack) {
  String text = HostText(pack);
  return host::kv_variable_UnsetFeaturePack(handle, &text);
}

int32_t BoundVariableFunctions::setName(uintptr_t handle, const Bytes& name) {
  return host::kv_variable_SetName(handle, CText(name));
}

int32_t BoundVariableFunctions::variableToPropertyBag(uintptr_t handle, dk::com::IUnknown* bag,
                                                      const std::vector<int32_t>& ids) {
  // The host gets a pointer and a count; for an empty list the count is 0.
  return host::kv_variable_VariableToPropertyBag(handle, bag, ids.data(),
                                                 static_cast<int32>(ids.size()));
}

int32_t BoundVariableFunctions::validateAttributes(uintptr_t handle, int32_t& valid) {
  valid = 0;
  LStrHandle text = nullptr;
  int32_t word = 0;
  // The host also fills a text and a word; this seam reports neither, and disposes the text
  // handle.
  int32_t result = host::kv_variable_ValidateAttributes(handle, &valid, &text, &word);
  if (text) host::DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return result;
}

int32_t BoundVariableFunctions::featurePackNames(std::vector<Bytes>& first,
                                                 std::vector<Bytes>& second) {
  // Four lists are requested and all four disposed, but only the first two are copied. They are
  // appended to first and second without clearing them.
  HostStringArrayHandle arrays[4] = {};
  int32_t result =
      host::kv_variable_GetFeaturePackNames(&arrays[0], &arrays[1], &arrays[2], &arrays[3]);
  for (int32_t i = 0; i < hostStringArrayCount(arrays[0]); ++i) {
    first.push_back(BytesOf(hostStringArrayAt(arrays[0], i)));
  }
  for (int32_t i = 0; i < hostStringArrayCount(arrays[1]); ++i) {
    second.push_back(BytesOf(hostStringArrayAt(arrays[1], i)));
  }
  for (auto& array : arrays) disposeHostStringArray(&array);
  return result;
}

int32_t BoundHostConfig::read(const uint8_t* key, uint8_t (&value)[256]) {
  uint8_t* buffer = value;
  // The host receives the address of a pointer to the caller's 256-byte array.
  return host::CfgGetDefault(dk::project::kConfigTextType, key, &buffer);
}

int32_t BoundHostConfig::write(const uint8_t* key, const uint8_t* value) {
  const uint8_t* text = value;
  // Like read, the host is given the address of a pointer to the text.
  return host::CfgWrite(dk::project::kConfigTextType, key, &text);
}

}  // namespace dk::gridedit
