// FlexData: a typed, self-describing little-endian block (total size, attribute records, type
// descriptor, data), its layout parsing and its bounded little-endian readers and writers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::hbq {

// Type codes that the rest of the library tells apart.
constexpr uint16_t kFlexVoid = 0x0001;
constexpr uint16_t kFlexArray = 0x0800;
constexpr uint16_t kFlexCluster = 0x0801;
constexpr uint16_t kFlexNestedBlock = 0x0902;

// Nesting of arrays and clusters deeper than this is refused as malformed.
constexpr int kFlexMaxNesting = 64;

class FlexData {
 public:
  FlexData() = default;
  FlexData(const FlexData& other);  // a private copy of the other's block
  FlexData& operator=(const FlexData& other);
  ~FlexData();

  // Takes a copy of the block in [start, end): a null start empties the object, a total size
  // of 0 leaves it as it was. A block that is short, or whose total size is negative or below
  // 4, raises DeserializationError; a malformed layout raises SyntaxError. On failure the
  // object keeps what it held.
  void Assign(const uint8_t* start, const uint8_t* end);
  // Makes the buffer at least n bytes and writes n as the total size.
  void Allocate(uint32_t n);
  // Sets the type descriptor, data and data size from the buffer, bounded by the block's own
  // total size; raises SyntaxError for a malformed block and then changes nothing.
  void ParseLayout();

  int32_t GetSize() const;
  uint16_t GetTypeCode() const;
  uint16_t GetArrayElementTypeCode() const;

  const uint8_t* Buffer() const { return buffer_; }
  const uint8_t* BufferEnd() const { return bufferEnd_; }
  const uint8_t* Data() const { return data_; }
  const uint8_t* TypeDescriptor() const { return typeDescriptor_; }
  uint32_t DataSize() const { return dataSize_; }

  void Swap(FlexData& other) noexcept;

 private:
  friend struct FlexDataLayout;
  void Clear() noexcept;

  uint8_t* buffer_ = nullptr;
  uint8_t* bufferEnd_ = nullptr;
  uint8_t* data_ = nullptr;
  uint8_t* typeDescriptor_ = nullptr;
  uint32_t dataSize_ = 0;
};

// Descriptor functions; every read is bounded by end.
uint32_t FlexDescriptorSize(const uint8_t* record, const uint8_t* end);
const uint8_t* SkipFlexAttributes(const uint8_t* record, const uint8_t* end);
uint32_t FlexScalarSize(uint16_t code);
// The size of the data a type describes, not rounded; data may be null to ask for the size
// that the type alone fixes.
uint32_t FlexDescriptorDataSize(const uint8_t* descriptor, const uint8_t* data,
                                const uint8_t* end);

// Bounds checks: DeserializationError and BufferOverflow.
void CheckReadBounds(size_t n, const uint8_t* p, const uint8_t* end);
void CheckWriteBounds(uint8_t* p, size_t n, const uint8_t* end);

// Little-endian access; a read or write beyond end raises SyntaxError.
void ReadLE16(uint16_t& out, const uint8_t* p, const uint8_t* end);
void ReadLE32(uint32_t& out, const uint8_t* p, const uint8_t* end);
uint32_t ReadLE32Value(const uint8_t* p, const uint8_t* end);
uint32_t WriteLE8(uint8_t* p, uint8_t value, const uint8_t* end);
uint32_t WriteLE16(uint8_t* p, uint16_t value, const uint8_t* end);
uint32_t WriteLE32(uint8_t* p, uint32_t value, const uint8_t* end);

}  // namespace kv::hbq
