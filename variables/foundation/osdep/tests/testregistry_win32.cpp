// Registry values for Windows-only tests.
#include <windows.h>

#include <cstring>

#include "osdep/tests/testregistry.h"

namespace kv::hbq::osdep::testing {

bool WriteMachineValue(const char* key, const char* name, std::uint32_t type, const void* data,
                       std::uint32_t size) {
  HKEY opened = nullptr;
  // RegCreateKeyExA opens the key or creates it, along with any missing parents.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  LONG rc = RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), size);
  // The key is closed on both paths, and only the write's result decides the return value.
  RegCloseKey(opened);
  return rc == ERROR_SUCCESS;
}

bool WriteMachineText(const char* key, const char* name, const char* text) {
  // The size includes the terminating null, which REG_SZ data stores.
  return WriteMachineValue(key, name, REG_SZ, text, static_cast<std::uint32_t>(std::strlen(text) + 1));
}

bool WriteMachineDWord(const char* key, const char* name, std::uint32_t value) {
  DWORD data = value;
  return WriteMachineValue(key, name, REG_DWORD, &data, sizeof data);
}

void DeleteMachineValue(const char* key, const char* name) {
  HKEY opened = nullptr;
  // If the key is missing there is nothing to delete.
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return;
  RegDeleteValueA(opened, name);
  DWORD values = 0;
  DWORD subKeys = 0;
  // The values and subkeys that remain are counted, and the key is deleted only when both counts
  // are zero, so keys that hold other data stay.
  RegQueryInfoKeyA(opened, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values,
                   nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  if (values == 0 && subKeys == 0) RegDeleteKeyA(HKEY_LOCAL_MACHINE, key);
}

}  // namespace kv::hbq::osdep::testing
