// Byte order: in-place swaps and the endianizers that move values between files and memory.
#include "numeric/byteorder.h"

#include <cstring>

#include "numeric/extended.h"

namespace {

// Copies `count` bytes with their order reversed; the blocks must not overlap.
void CopyReversed(const void* src, void* dst, int count) {
  const auto* in = static_cast<const uint8*>(src);
  auto* out = static_cast<uint8*>(dst);
  for (int i = 0; i < count; ++i) out[i] = in[count - 1 - i];
}

// A copy that tolerates the caller converting a value in place.
void CopyBytes(const void* src, void* dst, int count) { std::memmove(dst, src, count); }

// Reverses through a temporary, so that source and destination may be the same block.
template <int kCount>
void MoveReversed(const void* src, void* dst) {
  uint8 temp[kCount];
  // Going through a temporary lets callers pass the same pointer for source and destination, as
  // SwapBytes16 and SwapBytes32 do.
  CopyReversed(src, temp, kCount);
  std::memcpy(dst, temp, kCount);
}

uint16 LoadLittle16(const void* p) {
  const auto* b = static_cast<const uint8*>(p);
  // Byte-wise loads build the value by shifts. They read any alignment and give the same result
  // whatever the host's byte order.
  return static_cast<uint16>(b[0] | (b[1] << 8));
}

uint32 LoadLittle32(const void* p) {
  const auto* b = static_cast<const uint8*>(p);
  return uint32{b[0]} | (uint32{b[1]} << 8) | (uint32{b[2]} << 16) | (uint32{b[3]} << 24);
}

uint16 LoadBig16(const void* p) {
  const auto* b = static_cast<const uint8*>(p);
  return static_cast<uint16>((b[0] << 8) | b[1]);
}

uint32 LoadBig32(const void* p) {
  const auto* b = static_cast<const uint8*>(p);
  return (uint32{b[0]} << 24) | (uint32{b[1]} << 16) | (uint32{b[2]} << 8) | uint32{b[3]};
}

// Keeps an object alive past the end of the program: the union never runs its destructor.
template <typename T>
union NeverDestroyed {
  // The constexpr value-initialisation lets the storage objects below be constinit.
  constexpr NeverDestroyed() : value() {}
  // An empty destructor in a union does not destroy its member, so the endianizers outlive every
  // static destructor.
  ~NeverDestroyed() {}
  T value;
};

constinit const NeverDestroyed<_SwappingEndianizer> gSwappingStorage;
constinit const NeverDestroyed<_NonSwappingEndianizer> gNonSwappingStorage;
constinit const NeverDestroyed<_NativeEndianizer> gNativeStorage;

}  // namespace

// These references are bound to constant-initialised storage. They are usable before any dynamic
// initialiser runs.
constinit const _SwappingEndianizer& gSwappingEndianizer = gSwappingStorage.value;
constinit const _NonSwappingEndianizer& gNonSwappingEndianizer = gNonSwappingStorage.value;
constinit const _NativeEndianizer& gNativeEndianizer = gNativeStorage.value;

void SwapBytes16(void* value) { MoveReversed<2>(value, value); }

void SwapBytes32(void* value) { MoveReversed<4>(value, value); }

// A big-endian load gives the same result as reversing the two bytes on this processor.
uint16 _SwappingEndianizer::Get16(const void* external) const { return LoadBig16(external); }
uint32 _SwappingEndianizer::Get32(const void* external) const { return LoadBig32(external); }
void _SwappingEndianizer::In16(const void* external, void* native) const {
  MoveReversed<2>(external, native);
}
void _SwappingEndianizer::In32(const void* external, void* native) const {
  MoveReversed<4>(external, native);
}
void _SwappingEndianizer::In64(const void* external, void* native) const {
  MoveReversed<8>(external, native);
}
void _SwappingEndianizer::InExtended(const void* external, void* extended) const {
  // Big-endian external data already holds the portable form in its own byte order, so it is
  // decoded directly.
  PortableToExtended(external, extended);
}
void _SwappingEndianizer::In128(const void* external, void* native) const {
  MoveReversed<16>(external, native);
}
void _SwappingEndianizer::Out16(const void* native, void* external) const {
  MoveReversed<2>(native, external);
}
void _SwappingEndianizer::Out32(const void* native, void* external) const {
  MoveReversed<4>(native, external);
}
void _SwappingEndianizer::Out64(const void* native, void* external) const {
  MoveReversed<8>(native, external);
}
void _SwappingEndianizer::OutExtended(const void* extended, void* external) const {
  ExtendedToPortable(extended, external);
}
void _SwappingEndianizer::Out128(const void* native, void* external) const {
  MoveReversed<16>(native, external);
}
int32 _SwappingEndianizer::ExtendedSize() const { return kPortableExtendedBytes; }
int32 _SwappingEndianizer::SwapsBytes() const { return 1; }

uint16 _NonSwappingEndianizer::Get16(const void* external) const { return LoadLittle16(external); }
uint32 _NonSwappingEndianizer::Get32(const void* external) const { return LoadLittle32(external); }
void _NonSwappingEndianizer::In16(const void* external, void* native) const {
  // memmove lets the copy convert a value in place.
  CopyBytes(external, native, 2);
}
void _NonSwappingEndianizer::In32(const void* external, void* native) const {
  CopyBytes(external, native, 4);
}
void _NonSwappingEndianizer::In64(const void* external, void* native) const {
  CopyBytes(external, native, 8);
}
void _NonSwappingEndianizer::InExtended(const void* external, void* extended) const {
  uint8 portable[kPortableExtendedBytes];
  // The portable form is big-endian: the sign and exponent come first, then the fraction, most
  // significant byte first. Little-endian external data stores those 16 bytes reversed, so they
  // are restored before decoding. OutExtended reverses them after encoding.
  CopyReversed(external, portable, kPortableExtendedBytes);
  PortableToExtended(portable, extended);
}
void _NonSwappingEndianizer::In128(const void* external, void* native) const {
  CopyBytes(external, native, 16);
}
void _NonSwappingEndianizer::Out16(const void* native, void* external) const {
  CopyBytes(native, external, 2);
}
void _NonSwappingEndianizer::Out32(const void* native, void* external) const {
  CopyBytes(native, external, 4);
}
void _NonSwappingEndianizer::Out64(const void* native, void* external) const {
  CopyBytes(native, external, 8);
}
void _NonSwappingEndianizer::OutExtended(const void* extended, void* external) const {
  uint8 portable[kPortableExtendedBytes];
  ExtendedToPortable(extended, portable);
  CopyReversed(portable, external, kPortableExtendedBytes);
}
void _NonSwappingEndianizer::Out128(const void* native, void* external) const {
  CopyBytes(native, external, 16);
}
int32 _NonSwappingEndianizer::ExtendedSize() const { return kPortableExtendedBytes; }
int32 _NonSwappingEndianizer::SwapsBytes() const { return 0; }

void _NativeEndianizer::InExtended(const void* external, void* extended) const {
  // The native endianizer copies the processor's extended layout byte for byte. This is why its
  // ExtendedSize is kExtendedBytes, not the portable size.
  CopyBytes(external, extended, kExtendedBytes);
}
void _NativeEndianizer::OutExtended(const void* extended, void* external) const {
  CopyBytes(extended, external, kExtendedBytes);
}
int32 _NativeEndianizer::ExtendedSize() const { return kExtendedBytes; }
