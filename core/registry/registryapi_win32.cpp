// The registry classes' system calls on Windows.
#include "registry/registryapi.h"

#include <windows.h>

namespace dk::platform::registry {

namespace {
// KeyHandle is an unsigned integer as wide as a pointer, so an HKEY goes through it and comes back
// unchanged.
HKEY Key(KeyHandle k) { return reinterpret_cast<HKEY>(k); }
}  // namespace

uint32 OpenKey(KeyHandle parent, const char* name, bool writable, KeyHandle* out) {
  HKEY key = nullptr;
  // A writable key asks for full access, otherwise read access only.
  const LONG r = RegOpenKeyExA(Key(parent), name, 0, writable ? KEY_ALL_ACCESS : KEY_READ, &key);
  *out = r == ERROR_SUCCESS ? reinterpret_cast<KeyHandle>(key) : 0;
  return static_cast<uint32>(r);
}

uint32 CreateKey(KeyHandle parent, const char* name, KeyHandle* out) {
  HKEY key = nullptr;
  // Opens the key if it exists or creates it as non-volatile, so it is kept on disk; whether it
  // was created is not asked for.
  const LONG r = RegCreateKeyExA(Key(parent), name, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                 KEY_ALL_ACCESS, nullptr, &key, nullptr);
  *out = r == ERROR_SUCCESS ? reinterpret_cast<KeyHandle>(key) : 0;
  return static_cast<uint32>(r);
}

uint32 CloseKey(KeyHandle key) { return static_cast<uint32>(RegCloseKey(Key(key))); }

uint32 CountSubKeysAndValues(KeyHandle key, uint32* subKeys, uint32* values) {
  DWORD s = 0, v = 0;
  // Only the subkey and value counts are asked for; they start at 0, so the outputs are defined
  // even when the call fails.
  const LONG r = RegQueryInfoKeyA(Key(key), nullptr, nullptr, nullptr, &s, nullptr, nullptr, &v,
                                  nullptr, nullptr, nullptr, nullptr);
  *subKeys = s;
  *values = v;
  return static_cast<uint32>(r);
}

uint32 LongestValue(KeyHandle key, uint32* nameLength, uint32* dataSize) {
  DWORD n = 0, d = 0;
  // n is the longest value name in characters without the terminator, and d the largest value data
  // in bytes.
  const LONG r = RegQueryInfoKeyA(Key(key), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, &n, &d, nullptr, nullptr);
  *nameLength = n;
  *dataSize = d;
  return static_cast<uint32>(r);
}

uint32 QueryValue(KeyHandle key, const char* name, uint32* type, uint8* data, uint32* size) {
  // s carries the room in bytes on entry and the size from Windows on return, which with null data
  // or ERROR_MORE_DATA is the size needed.
  DWORD t = 0, s = *size;
  const LONG r = RegQueryValueExA(Key(key), name, nullptr, &t, data, &s);
  *type = t;
  *size = s;
  return static_cast<uint32>(r);
}

uint32 SetValue(KeyHandle key, const char* name, uint32 type, const uint8* data, uint32 size) {
  // The type, data and size go to Windows unchanged.
  return static_cast<uint32>(RegSetValueExA(Key(key), name, 0, type, data, size));
}

uint32 SetSubKeyDefault(KeyHandle key, const char* subKey, const char* text, uint32 size) {
  // RegSetValueA stores a REG_SZ default value of subKey, creating the subkey if it is missing.
  return static_cast<uint32>(RegSetValueA(Key(key), subKey, REG_SZ, text, size));
}

uint32 DeleteKey(KeyHandle key, const char* name) {
  // Windows deletes only a subkey that has no subkeys of its own.
  return static_cast<uint32>(RegDeleteKeyA(Key(key), name));
}

uint32 FlushKey(KeyHandle key) { return static_cast<uint32>(RegFlushKey(Key(key))); }

uint32 EnumKey(KeyHandle key, uint32 index, char* name, uint32 size) {
  // size is the room for the name including the terminator; the length Windows writes back is not
  // handed on.
  DWORD length = size;
  return static_cast<uint32>(
      RegEnumKeyExA(Key(key), index, name, &length, nullptr, nullptr, nullptr, nullptr));
}

uint32 EnumValue(KeyHandle key, uint32 index, char* name, uint32* nameLength, uint32* type,
                 uint8* data, uint32* dataSize) {
  // n and d are the room on entry and hold the name length and data size when the call returns.
  DWORD n = *nameLength, t = 0, d = *dataSize;
  const LONG r = RegEnumValueA(Key(key), index, name, &n, nullptr, &t, data, &d);
  *nameLength = n;
  *type = t;
  *dataSize = d;
  return static_cast<uint32>(r);
}

uint32 ExpandEnvironment(const char* text, char* out, uint32 size, uint32* error) {
  // n is the size needed including the terminator; when it exceeds size the output is not filled,
  // and 0 means failure, the only case in which *error is written.
  const DWORD n = ExpandEnvironmentStringsA(text, out, size);
  if (n == 0) *error = GetLastError();
  return n;
}

}  // namespace dk::platform::registry
