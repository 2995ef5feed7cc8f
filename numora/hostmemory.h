// The host's memory functions that NumoraFront writes its outputs with.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/dktypes.h"

namespace numora {

struct HostMemory {
  DSHandle (*NewHandle)(uint32 size);
  MgErr (*SetHandleSize)(DSHandle h, uint32 size);
  MgErr (*CheckHandle)(DSHandle h);
  MgErr (*DisposeHandle)(DSHandle h);
  void (*MoveBlock)(const void* source, void* destination, size_t count);
};

// Makes *handle, or resizes it when the host accepts it as a handle, to `size` bytes.
// 0, 2 when no handle can be made, or the code of a failed resize (nothing changed then).
MgErr ResizeOrMakeHandle(const HostMemory& host, DSHandle* handle, size_t size);

// Makes *out a host string {int32 length; bytes} of `length` bytes, which fill(bytes) then
// writes: 1 for a null pointer, else as ResizeOrMakeHandle (fill is not called on failure).
template <class Fill>
MgErr WriteStringToHandle(const HostMemory& host, size_t length, LStrHandle* out, Fill&& fill) {
  if (!out) return kArgErr;
  DSHandle handle = reinterpret_cast<DSHandle>(*out);
  if (MgErr err = ResizeOrMakeHandle(host, &handle, length + sizeof(int32))) return err;
  *out = reinterpret_cast<LStrHandle>(handle);
  (**out)->cnt = static_cast<int32>(length);
  fill(reinterpret_cast<char*>((**out)->str));
  return kNoErr;
}

// Writes the text into *out as a host string, as WriteStringToHandle.
MgErr CopyStringToHandle(const HostMemory& host, std::string_view text, LStrHandle* out);

}  // namespace numora
