// The registry classes' system calls where there is no registry: no key is found and nothing
// is stored, as on a system without one; environment references expand from the environment.
#include "registry/registryapi.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace dk::platform::registry {

namespace {
// What Windows answers for a call it does not implement.
constexpr uint32 kCallNotImplemented = 120;
}  // namespace

uint32 OpenKey(KeyHandle, const char*, bool, KeyHandle* out) {
  *out = 0;
  return kFileNotFound;
}

uint32 CreateKey(KeyHandle, const char*, KeyHandle* out) {
  *out = 0;
  return kCallNotImplemented;
}

uint32 CloseKey(KeyHandle) { return kSuccess; }

uint32 CountSubKeysAndValues(KeyHandle, uint32* subKeys, uint32* values) {
  *subKeys = *values = 0;
  return kFileNotFound;
}

uint32 LongestValue(KeyHandle, uint32* nameLength, uint32* dataSize) {
  *nameLength = *dataSize = 0;
  return kFileNotFound;
}

uint32 QueryValue(KeyHandle, const char*, uint32* type, uint8*, uint32* size) {
  *type = 0;
  *size = 0;
  return kFileNotFound;
}

uint32 SetValue(KeyHandle, const char*, uint32, const uint8*, uint32) { return kCallNotImplemented; }

uint32 SetSubKeyDefault(KeyHandle, const char*, const char*, uint32) { return kCallNotImplemented; }

uint32 DeleteKey(KeyHandle, const char*) { return kFileNotFound; }

uint32 FlushKey(KeyHandle) { return kSuccess; }

uint32 EnumKey(KeyHandle, uint32, char*, uint32) { return kNoMoreItems; }

uint32 EnumValue(KeyHandle, uint32, char*, uint32*, uint32*, uint8*, uint32*) { return kNoMoreItems; }

uint32 ExpandEnvironment(const char* text, char* out, uint32 size, uint32*) {
  std::string result;
  for (const char* p = text; *p;) {
    const char* close = *p == '%' ? std::strchr(p + 1, '%') : nullptr;
    if (close && close > p + 1) {
      const std::string name(p + 1, close);
      if (const char* value = std::getenv(name.c_str())) {
        result += value;
        p = close + 1;
        continue;
      }
    }
    result += *p++;
  }
  const auto needed = static_cast<uint32>(result.size() + 1);
  if (out && needed <= size) std::memcpy(out, result.c_str(), needed);
  return needed;
}

}  // namespace dk::platform::registry
