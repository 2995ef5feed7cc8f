// The system's registry calls that the registry classes use: the Windows registry, or, where
// there is none, a system that finds no key and stores nothing.
#pragma once

#include <cstdint>

#include "base/dktypes.h"

namespace dk::platform::registry {

// An open key as the system names it (HKEY on Windows).
using KeyHandle = std::uintptr_t;

// Windows error codes the classes hand on.
enum : uint32 {
  kSuccess = 0,
  kFileNotFound = 2,
  kOutOfMemory = 14,
  kInvalidParameter = 87,
  kMoreData = 234,
  kNoMoreItems = 259,
};

// Each call returns the system's error code (0 on success).
uint32 OpenKey(KeyHandle parent, const char* name, bool writable, KeyHandle* out);
uint32 CreateKey(KeyHandle parent, const char* name, KeyHandle* out);
uint32 CloseKey(KeyHandle key);
uint32 CountSubKeysAndValues(KeyHandle key, uint32* subKeys, uint32* values);
// The longest value name (without terminator) and the largest value data of a key.
uint32 LongestValue(KeyHandle key, uint32* nameLength, uint32* dataSize);
// With `data` null only the type and size are asked; *size holds the room on entry.
uint32 QueryValue(KeyHandle key, const char* name, uint32* type, uint8* data, uint32* size);
uint32 SetValue(KeyHandle key, const char* name, uint32 type, const uint8* data, uint32 size);
// The older single-value call: the default value of a subkey, created when missing.
uint32 SetSubKeyDefault(KeyHandle key, const char* subKey, const char* text, uint32 size);
uint32 DeleteKey(KeyHandle key, const char* name);
uint32 FlushKey(KeyHandle key);
// The name of the subkey at the index into `name` of `size` bytes.
uint32 EnumKey(KeyHandle key, uint32 index, char* name, uint32 size);
// The value at the index: *nameLength and *dataSize hold the room on entry and the lengths
// on return.
uint32 EnumValue(KeyHandle key, uint32 index, char* name, uint32* nameLength, uint32* type,
                 uint8* data, uint32* dataSize);
// Expands %NAME% references of the environment into `out` of `size` bytes; returns the
// length needed with the terminator, or 0 on failure (the error then in *error).
uint32 ExpandEnvironment(const char* text, char* out, uint32 size, uint32* error);

}  // namespace dk::platform::registry
