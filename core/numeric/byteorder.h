// Byte order: in-place swaps and the endianizers that move values between files and memory.
#pragma once

#include "base/dktypes.h"

// Reverse the bytes of a 16-bit or 32-bit value in place (no alignment needed).
void SwapBytes16(void* value);
void SwapBytes32(void* value);

// Converts values between the byte order of a file or stream (the external form) and the
// processor's. Extended values travel in their 16-byte portable form, except through the
// native endianizer, which keeps the processor's 10-byte layout. The instances are
// immutable and live for the whole program.
class Endianizer {
 public:
  constexpr Endianizer() = default;
  Endianizer(const Endianizer&) = delete;
  Endianizer& operator=(const Endianizer&) = delete;
  virtual ~Endianizer() = default;

  virtual uint16 Get16(const void* external) const = 0;
  virtual uint32 Get32(const void* external) const = 0;
  virtual void In16(const void* external, void* native) const = 0;
  virtual void In32(const void* external, void* native) const = 0;
  virtual void In64(const void* external, void* native) const = 0;
  virtual void InExtended(const void* external, void* extended) const = 0;
  virtual void In128(const void* external, void* native) const = 0;
  virtual void Out16(const void* native, void* external) const = 0;
  virtual void Out32(const void* native, void* external) const = 0;
  virtual void Out64(const void* native, void* external) const = 0;
  virtual void OutExtended(const void* extended, void* external) const = 0;
  virtual void Out128(const void* native, void* external) const = 0;
  // Bytes of an extended value in the external form.
  virtual int32 ExtendedSize() const = 0;
  // 1 when the external form is the reverse of the processor's byte order, else 0.
  virtual int32 SwapsBytes() const = 0;
};

// Big-endian external data on this little-endian processor.
class _SwappingEndianizer final : public Endianizer {
 public:
  constexpr _SwappingEndianizer() = default;

  uint16 Get16(const void* external) const override;
  uint32 Get32(const void* external) const override;
  void In16(const void* external, void* native) const override;
  void In32(const void* external, void* native) const override;
  void In64(const void* external, void* native) const override;
  void InExtended(const void* external, void* extended) const override;
  void In128(const void* external, void* native) const override;
  void Out16(const void* native, void* external) const override;
  void Out32(const void* native, void* external) const override;
  void Out64(const void* native, void* external) const override;
  void OutExtended(const void* extended, void* external) const override;
  void Out128(const void* native, void* external) const override;
  int32 ExtendedSize() const override;
  int32 SwapsBytes() const override;
};

// Little-endian external data: values are copied; extended values use the portable form
// with its 16 bytes reversed.
class _NonSwappingEndianizer : public Endianizer {
 public:
  constexpr _NonSwappingEndianizer() = default;

  uint16 Get16(const void* external) const override;
  uint32 Get32(const void* external) const override;
  void In16(const void* external, void* native) const override;
  void In32(const void* external, void* native) const override;
  void In64(const void* external, void* native) const override;
  void InExtended(const void* external, void* extended) const override;
  void In128(const void* external, void* native) const override;
  void Out16(const void* native, void* external) const override;
  void Out32(const void* native, void* external) const override;
  void Out64(const void* native, void* external) const override;
  void OutExtended(const void* extended, void* external) const override;
  void Out128(const void* native, void* external) const override;
  int32 ExtendedSize() const override;
  int32 SwapsBytes() const override;
};

// The processor's own layout, extended values included.
class _NativeEndianizer final : public _NonSwappingEndianizer {
 public:
  constexpr _NativeEndianizer() = default;

  void InExtended(const void* external, void* extended) const override;
  void OutExtended(const void* extended, void* external) const override;
  int32 ExtendedSize() const override;
};

// The three program-lifetime instances. They are constant-initialised and never
// destroyed, so static initialisers and destructors of any unit may use them.
extern const _SwappingEndianizer& gSwappingEndianizer;
extern const _NonSwappingEndianizer& gNonSwappingEndianizer;
extern const _NativeEndianizer& gNativeEndianizer;
