// SetCINArraySize: a walk over the node's type descriptor to the terminal's own.
#include "shell/cinarray.h"

#include <cinttypes>
#include <algorithm>
#include <cstring>
#include <utility>

#include "shell/hostcalls.h"

namespace dk::codeshell {
namespace {

// A type descriptor: uint16 size, a byte at 2 for its type code; a node's holds its terminal
// count at 4 and the terminals' descriptors from 6; an array's, its dimension count at 4,
// then 32-bit dimension sizes and the element's descriptor.
constexpr std::size_t kTypeCodeOffset = 2;
constexpr std::size_t kCountOffset = 4;
constexpr std::size_t kFirstTerminalOffset = 6;

uint16 ReadU16(const uint8* at) {
  uint16 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

int16 ReadI16(const uint8* at) {
  int16 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

MgErr SetCINArraySize(UHandle* array, int32 elementNumber, int32 newCount) {
  const uint8* node = reinterpret_cast<const uint8*>(host::GetSetDKInfo(rt::kNodeTypeDescriptor, 0));
  const int32 terminals = node ? ReadI16(node + kCountOffset) : 0;
  if (elementNumber < 0 || elementNumber >= terminals) {
    host::DBPrintf("SetCINArraySize, elmtNum %" PRId32 " out of range 0 <= elmtNum < %" PRId32,
                   elementNumber, terminals);
    return kArgErr;
  }
  const uint8* terminal = node + kFirstTerminalOffset;
  for (int32 i = 0; i < elementNumber; ++i) terminal += ReadU16(terminal) & ~1u;
  switch (terminal[kTypeCodeOffset]) {
    case kArrayType:
    case kArrayTypeAlt: {
      const int16 dimensions = ReadI16(terminal + kCountOffset);
      const uint8* element = terminal + kFirstTerminalOffset + 4 * static_cast<std::size_t>(dimensions);
      return host::SetArraySize(element, 0, dimensions, array, newCount);
    }
    case kStringType:
    case kStringTypeAlt:
      return host::DSSetHandleSize(*array, static_cast<uint32>(newCount) + kLStrHeaderSize);
    default:
      host::DBPrintf("non-array detected");
      return kArgErr;
  }
}

MgErr SetCINStringArraySize(LStrHandle*** array, int32 elementNumber, int32 newCount) {
  auto strings = reinterpret_cast<rt::Array1DHandle<LStrHandle>>(*array);
  if (strings && *strings && newCount >= 0) {
    for (int32 i = newCount; i < (*strings)->dimSize; ++i) {
      host::DSDisposeHandle(reinterpret_cast<UHandle>(std::exchange((*strings)->elements[i], nullptr)));
    }
    (*strings)->dimSize = std::min((*strings)->dimSize, newCount);
  }
  return SetCINArraySize(reinterpret_cast<UHandle*>(array), elementNumber, newCount);
}

uintptr_t GetDSStorage() { return host::GetSetDKInfo(rt::kGetDataSpace, 0); }
uintptr_t SetDSStorage(uintptr_t value) { return host::GetSetDKInfo(rt::kSetDataSpace, value); }
uintptr_t GetDKInstancePtr() { return host::GetSetDKInfo(rt::kInstanceData, 0); }

}  // namespace dk::codeshell
