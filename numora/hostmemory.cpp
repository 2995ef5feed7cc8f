// Host handles for NumoraFront's outputs: made new, or resized when the host knows them.
#include "hostmemory.h"

#include <cstdint>

namespace numora {

MgErr ResizeOrMakeHandle(const HostMemory& host, DSHandle* handle, size_t size) {
  if (size > INT32_MAX) return kMemFullErr;
  const uint32 bytes = static_cast<uint32>(size);
  if (*handle && host.CheckHandle(*handle) == kNoErr) return host.SetHandleSize(*handle, bytes);
  DSHandle made = host.NewHandle(bytes);
  if (!made) return kMemFullErr;
  *handle = made;
  return kNoErr;
}

MgErr CopyStringToHandle(const HostMemory& host, std::string_view text, LStrHandle* out) {
  return WriteStringToHandle(host, text.size(), out, [&](char* bytes) {
    if (!text.empty()) host.MoveBlock(text.data(), bytes, text.size());
  });
}

}  // namespace numora
