// Reading a registry value as text, and SkStatus, the error it throws.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace seekrelay {

// Thrown as a typed object (not as a structured exception) by the registry reads.
enum class SkStatus : uint32_t {
  RegistryValueUnreadable = 0x8000100C,
};

// The largest value, in bytes, that readRegistryText accepts.
inline constexpr uint32_t kMaxRegistryValueBytes = 1000;

// The bytes of value valueName of key under root, up to the first zero byte and never beyond the
// bytes stored; whatever the value's registry type. A value of no bytes is the empty text.
// Throws SkStatus::RegistryValueUnreadable when the key cannot be opened or the value cannot be
// read, including a value of more than kMaxRegistryValueBytes bytes.
std::string readRegistryText(const char* key, const char* valueName, HKEY root);

}  // namespace seekrelay
