// FlexData blocks: copying, layout parsing and the bounded little-endian access beneath it.
//
// Every bound is tested as "n > end - p" so that no pointer is formed past the block, sizes
// are summed in 64 bits, nesting is capped, and the walk over array and cluster elements is
// limited by the block's own size: a block cannot make the parser read or loop beyond what it
// holds.
#include "flexdata/flexdata.h"

#include <cstring>
#include <utility>

#include "coretypes/taskmem.h"
#include "exceptions/exceptions.h"

namespace kv::hbq {

struct FlexDataLayout {
  static_assert(sizeof(void*) != 4 ||
                (sizeof(FlexData) == 20 && offsetof(FlexData, buffer_) == 0 &&
                 offsetof(FlexData, bufferEnd_) == 4 && offsetof(FlexData, data_) == 8 &&
                 offsetof(FlexData, typeDescriptor_) == 12 &&
                 offsetof(FlexData, dataSize_) == 16));
};

namespace {

constexpr uint16_t kAttributeMask = 0xE000;
constexpr uint16_t kAttributeWithLength = 0x4000;
constexpr uint16_t kAttributeAlone = 0x8000;
constexpr uint64_t kStepsPerByte = 16;
constexpr uint64_t kBaseSteps = 65536;

// Whether n bytes from p lie inside [p, end).
bool Fits(const uint8_t* p, uint64_t n, const uint8_t* end) {
  return p != nullptr && p <= end && !(n > uint64_t(end - p));
}

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
         (uint32_t(p[3]) << 24);
}

void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint64_t RoundUpEven(uint64_t n) { return n + (n & 1); }

// The state of one walk over a block: its bound and what is left of its step budget. A block
// needs about one step per record and per element it holds, and every element but those of
// no size takes at least two bytes; the budget is far beyond that and only stops blocks built
// to make the walk revisit large descriptors for elements without data, which would otherwise
// take time that grows with the square of the block's size.
class Walk {
 public:
  Walk(const uint8_t* start, const uint8_t* end)
      : end_(end), budget_(kStepsPerByte * uint64_t(start <= end ? end - start : 0) + kBaseSteps) {}

  const uint8_t* End() const { return end_; }

  void Step() {
    if (budget_ == 0) KV_THROW(exception::SyntaxError());
    --budget_;
  }

  uint16_t Read16(const uint8_t* p) const {
    if (!Fits(p, 2, end_)) KV_THROW(exception::SyntaxError());
    return Get16(p);
  }

  uint32_t Read32(const uint8_t* p) const {
    if (!Fits(p, 4, end_)) KV_THROW(exception::SyntaxError());
    return Get32(p);
  }

  // The address n bytes after p, which must not pass the bound.
  const uint8_t* Advance(const uint8_t* p, uint64_t n) const {
    if (!Fits(p, n, end_)) KV_THROW(exception::SyntaxError());
    return p + n;
  }

 private:
  const uint8_t* end_;
  uint64_t budget_;
};

const uint8_t* SkipAttributes(Walk& walk, const uint8_t* record) {
  for (;;) {
    walk.Step();
    uint16_t code = walk.Read16(record);
    switch (code & kAttributeMask) {
      case 0:
        return record;
      case kAttributeWithLength:
        record = walk.Advance(record, 2 + uint64_t(walk.Read32(record + 2)));
        break;
      case kAttributeAlone:
        record = walk.Advance(record, 2);
        break;
      default:  // no defined size
        KV_THROW(exception::SyntaxError());
    }
  }
}

// Bytes that one record occupies; the whole record must lie inside the bound.
uint64_t DescriptorSize(Walk& walk, const uint8_t* record) {
  uint16_t code = walk.Read16(record);
  switch (code & kAttributeMask) {
    case 0:
      break;
    case kAttributeWithLength: {
      uint64_t size = 2 + uint64_t(walk.Read32(record + 2));
      walk.Advance(record, size);
      return size;
    }
    case kAttributeAlone:
      return 2;
    default:
      KV_THROW(exception::SyntaxError());
  }
  if (code == kFlexArray) {
    uint64_t size = 4 + uint64_t(walk.Read32(record + 4));
    walk.Advance(record, size);
    return size;
  }
  if (code == kFlexCluster) {
    uint16_t count = walk.Read16(record + 2);
    if (count == 0) KV_THROW(exception::SyntaxError());
    const uint8_t* element = record + 4;
    for (uint16_t i = 0; i < count; ++i) {
      walk.Step();
      uint32_t length = walk.Read32(element);
      if (length < 4) KV_THROW(exception::SyntaxError());
      element = walk.Advance(element, length);
    }
    return uint64_t(element - record);
  }
  return 2;
}

uint64_t SizeOfData(Walk& walk, const uint8_t* descriptor, const uint8_t* data, int depth);

uint64_t ArrayDataSize(Walk& walk, const uint8_t* descriptor, const uint8_t* data, int depth) {
  uint16_t dimensions = walk.Read16(descriptor + 2);
  uint64_t size = 4 * uint64_t(dimensions);
  if (!data) return size;
  const uint8_t* elements = walk.Advance(data, size);
  // The product of the dimension sizes, held at "more than any block" once it passes 2^32.
  uint64_t count = 1;
  for (uint16_t i = 0; i < dimensions; ++i) {
    uint64_t extent = Get32(data + 4 * uint64_t(i));
    if (extent == 0) return size;
    count = count > UINT32_MAX ? count : count * extent;
  }
  const uint8_t* elementType = SkipAttributes(walk, descriptor + 8);
  uint16_t elementCode = walk.Read16(elementType);
  if (elementCode <= 0x06FF) {
    uint64_t each = FlexScalarSize(elementCode);
    if (each == 0) return size;
    if (count > uint64_t(walk.End() - elements) / each) KV_THROW(exception::SyntaxError());
    return size + count * each;
  }
  const uint8_t* position = elements;
  for (uint64_t i = 0; i < count; ++i) {
    if (!(position < walk.End())) KV_THROW(exception::SyntaxError());
    uint64_t each = RoundUpEven(SizeOfData(walk, elementType, position, depth + 1));
    // An element of size 0 leaves the position where it was, so every later element, of the
    // same type at the same place, has size 0 too.
    if (each == 0) break;
    position = walk.Advance(position, each);
    size += each;
  }
  return size;
}

uint64_t ClusterDataSize(Walk& walk, const uint8_t* descriptor, const uint8_t* data, int depth) {
  uint16_t count = walk.Read16(descriptor + 2);
  if (count == 0) KV_THROW(exception::SyntaxError());
  const uint8_t* record = descriptor + 4;
  const uint8_t* position = data;
  uint64_t sum = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (position && !(position < walk.End())) KV_THROW(exception::SyntaxError());
    uint32_t length = walk.Read32(record);
    if (length < 4) KV_THROW(exception::SyntaxError());
    const uint8_t* next = walk.Advance(record, length);
    const uint8_t* elementType = SkipAttributes(walk, record + 4);
    uint64_t each = RoundUpEven(SizeOfData(walk, elementType, position, depth + 1));
    sum += each;
    if (position) position = walk.Advance(position, each);
    record = next;
  }
  return sum;
}

uint64_t SizeOfData(Walk& walk, const uint8_t* descriptor, const uint8_t* data, int depth) {
  if (depth > kFlexMaxNesting) KV_THROW(exception::SyntaxError());
  walk.Step();
  uint16_t code = walk.Read16(descriptor);
  if (code <= 0x06FF) return FlexScalarSize(code);
  if (code == kFlexArray) return ArrayDataSize(walk, descriptor, data, depth);
  if (code == kFlexCluster) return ClusterDataSize(walk, descriptor, data, depth);
  if (code == kFlexNestedBlock) {
    if (!data) return 8;
    uint32_t size = walk.Read32(data);
    if (size < 4) KV_THROW(exception::SyntaxError());  // the size counts its own four bytes
    return size;
  }
  if ((code & 0xFF00) == 0x0900) return data ? 4 + uint64_t(walk.Read32(data)) : 4;
  if ((code & 0xFF00) == 0x0A00) return data ? 4 + 2 * uint64_t(walk.Read32(data)) : 4;
  return 0;
}

uint32_t Narrow(uint64_t size) {
  if (size > UINT32_MAX) KV_THROW(exception::SyntaxError());
  return uint32_t(size);
}

}  // namespace

FlexData::FlexData(const FlexData& other) { Assign(other.buffer_, other.bufferEnd_); }

FlexData& FlexData::operator=(const FlexData& other) {
  Assign(other.buffer_, other.bufferEnd_);
  return *this;
}

FlexData::~FlexData() { Clear(); }

void FlexData::Clear() noexcept {
  TaskMemFree(buffer_);
  buffer_ = bufferEnd_ = data_ = typeDescriptor_ = nullptr;
  dataSize_ = 0;
}

void FlexData::Swap(FlexData& other) noexcept {
  std::swap(buffer_, other.buffer_);
  std::swap(bufferEnd_, other.bufferEnd_);
  std::swap(data_, other.data_);
  std::swap(typeDescriptor_, other.typeDescriptor_);
  std::swap(dataSize_, other.dataSize_);
}

void FlexData::Assign(const uint8_t* start, const uint8_t* end) {
  if (!start) {
    Clear();
    return;
  }
  CheckReadBounds(4, start, end);
  int32_t total = int32_t(Get32(start));
  if (total == 0) return;
  if (total < 4) KV_THROW(exception::DeserializationError());
  CheckReadBounds(uint32_t(total), start, end);
  uint32_t stored = uint32_t(RoundUpEven(uint32_t(total)));
  if (stored > uint32_t(INT32_MAX)) KV_THROW(exception::DeserializationError());
  // The copy is built and parsed aside, so a failure leaves this object as it was and a
  // block may be assigned from this object's own buffer.
  FlexData copy;
  copy.Allocate(stored);
  std::memcpy(copy.buffer_, start, uint32_t(total));
  if (stored != uint32_t(total)) copy.buffer_[total] = 0;
  Put32(copy.buffer_, stored);
  copy.ParseLayout();
  Swap(copy);
}

void FlexData::Allocate(uint32_t n) {
  if (n < 4 || n > uint32_t(INT32_MAX)) KV_THROW(exception::InvalidArgument());
  if (!buffer_) {
    buffer_ = static_cast<uint8_t*>(TaskMemAlloc(n));
    bufferEnd_ = buffer_ + n;
  } else if (n > uint64_t(bufferEnd_ - buffer_)) {
    uint8_t* moved = static_cast<uint8_t*>(TaskMemRealloc(buffer_, n));
    // The layout fields follow the block to its new place.
    if (data_) data_ = moved + (data_ - buffer_);
    if (typeDescriptor_) typeDescriptor_ = moved + (typeDescriptor_ - buffer_);
    buffer_ = moved;
    bufferEnd_ = moved + n;
  }
  Put32(buffer_, n);
}

void FlexData::ParseLayout() {
  if (!Fits(buffer_, 4, bufferEnd_)) KV_THROW(exception::SyntaxError());
  int32_t total = int32_t(Get32(buffer_));
  if (total < 4 || !Fits(buffer_, uint32_t(total), bufferEnd_)) KV_THROW(exception::SyntaxError());
  const uint8_t* blockEnd = buffer_ + total;
  Walk walk(buffer_, blockEnd);
  const uint8_t* descriptor = SkipAttributes(walk, buffer_ + 4);
  const uint8_t* data = descriptor + DescriptorSize(walk, descriptor);
  uint64_t size = SizeOfData(walk, descriptor, data, 0);
  // The data the descriptor announces must be inside the block (its pad byte may be missing
  // from a block that was not stored through Assign).
  walk.Advance(data, size);
  typeDescriptor_ = buffer_ + (descriptor - buffer_);
  data_ = buffer_ + (data - buffer_);
  dataSize_ = uint32_t(RoundUpEven(size));
}

int32_t FlexData::GetSize() const {
  if (!Fits(buffer_, 4, bufferEnd_)) return 0;
  return int32_t(Get32(buffer_));
}

uint16_t FlexData::GetTypeCode() const {
  if (!typeDescriptor_) return 0;
  return Get16(typeDescriptor_);
}

uint16_t FlexData::GetArrayElementTypeCode() const {
  if (!typeDescriptor_ || Get16(typeDescriptor_) != kFlexArray) {
    KV_THROW(exception::InvalidArgument());
  }
  int32_t total = GetSize();
  Walk walk(buffer_, total >= 4 && Fits(buffer_, uint32_t(total), bufferEnd_) ? buffer_ + total
                                                                             : buffer_);
  return walk.Read16(SkipAttributes(walk, typeDescriptor_ + 8));
}

uint32_t FlexDescriptorSize(const uint8_t* record, const uint8_t* end) {
  Walk walk(record, end);
  return Narrow(DescriptorSize(walk, record));
}

const uint8_t* SkipFlexAttributes(const uint8_t* record, const uint8_t* end) {
  Walk walk(record, end);
  return SkipAttributes(walk, record);
}

uint32_t FlexScalarSize(uint16_t code) {
  switch (code >> 8) {
    case 0x01: return 1;
    case 0x02: return 2;
    case 0x03: return 4;
    case 0x04: return 8;
    case 0x05: return 16;
    case 0x06: return 32;
    default: return 0;
  }
}

uint32_t FlexDescriptorDataSize(const uint8_t* descriptor, const uint8_t* data,
                                const uint8_t* end) {
  Walk walk(descriptor, end);
  return Narrow(SizeOfData(walk, descriptor, data, 0));
}

void CheckReadBounds(size_t n, const uint8_t* p, const uint8_t* end) {
  if (!Fits(p, n, end)) KV_THROW(exception::DeserializationError());
}

void CheckWriteBounds(uint8_t* p, size_t n, const uint8_t* end) {
  if (!Fits(p, n, end)) KV_THROW(exception::BufferOverflow());
}

void ReadLE16(uint16_t& out, const uint8_t* p, const uint8_t* end) {
  if (!Fits(p, 2, end)) KV_THROW(exception::SyntaxError());
  out = Get16(p);
}

void ReadLE32(uint32_t& out, const uint8_t* p, const uint8_t* end) {
  if (!Fits(p, 4, end)) KV_THROW(exception::SyntaxError());
  out = Get32(p);
}

uint32_t ReadLE32Value(const uint8_t* p, const uint8_t* end) {
  uint32_t v;
  ReadLE32(v, p, end);
  return v;
}

uint32_t WriteLE8(uint8_t* p, uint8_t value, const uint8_t* end) {
  if (!Fits(p, 1, end)) KV_THROW(exception::SyntaxError());
  p[0] = value;
  return 1;
}

uint32_t WriteLE16(uint8_t* p, uint16_t value, const uint8_t* end) {
  if (!Fits(p, 2, end)) KV_THROW(exception::SyntaxError());
  p[0] = uint8_t(value);
  p[1] = uint8_t(value >> 8);
  return 2;
}

uint32_t WriteLE32(uint8_t* p, uint32_t value, const uint8_t* end) {
  if (!Fits(p, 4, end)) KV_THROW(exception::SyntaxError());
  Put32(p, value);
  return 4;
}

}  // namespace kv::hbq
