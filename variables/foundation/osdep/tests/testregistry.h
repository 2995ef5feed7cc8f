// Registry values that Windows-only tests write into their prefix's HKEY_LOCAL_MACHINE.
#pragma once

#include <cstdint>

namespace kv::hbq::osdep::testing {

// Creates the key when it is missing and writes the value; false on failure.
bool WriteMachineValue(const char* key, const char* name, std::uint32_t type, const void* data,
                       std::uint32_t size);
bool WriteMachineText(const char* key, const char* name, const char* text);
bool WriteMachineDWord(const char* key, const char* name, std::uint32_t value);
// Removes the value, and the key when it has nothing left.
void DeleteMachineValue(const char* key, const char* name);

}  // namespace kv::hbq::osdep::testing
