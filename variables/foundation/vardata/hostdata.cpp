// The host-variant reader: type descriptors and flattened data to plain VarData values.
#include "vardata/hostdata.h"

#include <bit>
#include <cstddef>
#include <utility>

#include "exceptions/exceptions.h"
#include "time/absolutetime.h"
#include "vardata/vardata.h"

namespace kv::hbq {

namespace {

// Type codes are taken from the low byte of a descriptor's type word.
enum : uint8_t {
  kHostVoid = 0x00,
  kHostInt8 = 0x01,
  kHostInt16 = 0x02,
  kHostInt32 = 0x03,
  kHostUInt8 = 0x05,
  kHostUInt16 = 0x06,
  kHostUInt32 = 0x07,
  kHostFloat = 0x09,
  kHostDouble = 0x0A,
  kHostBoolean = 0x21,
  kHostString = 0x30,
  kHostArray = 0x40,
  kHostTimestamp = 0x54,
};
// This bit of the type word says a name follows the value's descriptor words.
constexpr uint16_t kHasName = 0x4000;
// Both dimension words of a string or array must hold this value. The length then comes from the
// data as a 4-byte count.
constexpr uint16_t kVariableLength = 0xFFFF;

[[noreturn]] void ThrowMalformed() { KV_THROW(exception::SyntaxError()); }
[[noreturn]] void ThrowUnconvertible() { KV_THROW(exception::UnableToConvert()); }

uint16_t ReadWord(const uint16_t*& cursor, const uint16_t* end) {
  if (1 > end - cursor) ThrowMalformed();
  return *cursor++;
}

// n bytes of data, most significant first.
uint64_t ReadBigEndian(size_t n, const uint8_t*& cursor, const uint8_t* end) {
  // n is at most 8 in every caller. For example, bytes 01 02 read as 0x0102 = 258.
  if (n > static_cast<size_t>(end - cursor)) ThrowMalformed();
  uint64_t value = 0;
  for (size_t i = 0; i < n; ++i) value = (value << 8) | cursor[i];
  cursor += n;
  return value;
}

// The name: a length byte and its characters, two to a word with the earlier in the high half.
String ReadName(const uint16_t*& cursor, const uint16_t* end) {
  if (1 > end - cursor) ThrowMalformed();
  // The length is the first word's high byte. words counts the length byte too: length 3 takes 4
  // bytes, which is (3+2)/2 = 2 words. A length of at most 255 fits the 256-byte buffer.
  size_t length = *cursor >> 8;
  size_t words = (length + 2) / 2;
  if (words > static_cast<size_t>(end - cursor)) ThrowMalformed();
  char characters[256];
  for (size_t i = 0; i < length; ++i) {
    // Byte 0 is the length, so character i is byte i+1. For example, i = 0 is the low half of word
    // 0 and i = 1 is the high half of word 1.
    size_t byte = i + 1;
    uint16_t word = cursor[byte / 2];
    characters[i] = static_cast<char>(byte % 2 == 0 ? word >> 8 : word & 0xFF);
  }
  cursor += words;
  return String(characters, length);
}

void ReadDescriptor(VarData& out, const uint16_t*& descriptor, const uint16_t* descriptorEnd,
                    const uint8_t*& data, const uint8_t* dataEnd, String& name,
                    HostReadState& state) {
  // Each value, array elements included, spends one unit of the budget, so elements that read no
  // data still end.
  if (state.valuesLeft == 0) ThrowMalformed();
  --state.valuesLeft;
  const uint16_t* start = descriptor;
  uint16_t size = ReadWord(descriptor, descriptorEnd);
  // size counts bytes from the size word itself. It must cover at least that word, and its
  // declared end must lie inside the descriptor.
  size_t words = size / 2u;
  if (size < 2 || words > static_cast<size_t>(descriptorEnd - start)) ThrowMalformed();
  uint16_t typeWord = ReadWord(descriptor, descriptorEnd);
  VarData value = ReadDKValue(static_cast<uint8_t>(typeWord & 0xFF), descriptor, descriptorEnd,
                              data, dataEnd, state);
  String found;
  if (typeWord & kHasName) found = ReadName(descriptor, descriptorEnd);
  const uint16_t* declaredEnd = start + words;
  // The value and name must not have read past the declared size. Words left over are skipped by
  // jumping to the declared end.
  if (declaredEnd < descriptor) ThrowMalformed();
  descriptor = declaredEnd;
  // out and name are assigned only after everything was read, so a throw leaves them unchanged.
  out = std::move(value);
  name = std::move(found);
}

VarData ReadArray(const uint16_t*& descriptor, const uint16_t* descriptorEnd,
                  const uint8_t*& data, const uint8_t* dataEnd, HostReadState& state) {
  // Only one-dimensional arrays with variable bounds are read. Other shapes are unconvertible, not
  // malformed.
  if (ReadWord(descriptor, descriptorEnd) != 1) ThrowUnconvertible();
  uint16_t first = ReadWord(descriptor, descriptorEnd);
  uint16_t second = ReadWord(descriptor, descriptorEnd);
  if (first != kVariableLength || second != kVariableLength) ThrowUnconvertible();
  if (state.depth >= kMaxHostDataNesting) ThrowUnconvertible();
  uint32_t count = static_cast<uint32_t>(ReadBigEndian(4, data, dataEnd));
  // Elements may take no data at all; bounding the count by the bytes that remain keeps a
  // forged count from looping billions of times.
  if (count > static_cast<size_t>(dataEnd - data)) ThrowMalformed();
  // Every element is read with the same element descriptor, rewound each time. With a count of 0
  // the loop does not run and descriptor stays here; the caller's jump to its declared end steps
  // past it.
  const uint16_t* elementDescriptor = descriptor;
  VarData result;
  ++state.depth;
  for (uint32_t i = 0; i < count; ++i) {
    descriptor = elementDescriptor;
    VarData element;
    String dropped;
    ReadDescriptor(element, descriptor, descriptorEnd, data, dataEnd, dropped, state);
    result.SetElement(i, element);
  }
  --state.depth;
  return result;
}

}  // namespace

void DKVariantToVarData(VarData& out, const uint16_t*& descriptor, const uint16_t* descriptorEnd,
                        const uint8_t*& data, const uint8_t* dataEnd, String& name) {
  HostReadState state;
  // The budget is one value per remaining data byte plus the outermost one. For example, 3 data
  // bytes allow 4 values.
  state.valuesLeft = static_cast<size_t>(dataEnd - data) + 1;
  ReadDescriptor(out, descriptor, descriptorEnd, data, dataEnd, name, state);
}

VarData ReadDKValue(uint8_t typeCode, const uint16_t*& descriptor, const uint16_t* descriptorEnd,
                    const uint8_t*& data, const uint8_t* dataEnd, HostReadState& state) {
  switch (typeCode) {
    case kHostVoid:
      return VarData();
    case kHostInt8:
      // Signed codes are narrowed through the matching signed type, so byte 0xFF gives -1.
      // Unsigned codes are stored as doubles.
      return VarData(static_cast<int8_t>(ReadBigEndian(1, data, dataEnd)), VarData::kRepInt8);
    case kHostInt16:
      return VarData(static_cast<int16_t>(ReadBigEndian(2, data, dataEnd)), VarData::kRepInt16);
    case kHostInt32:
      return VarData(static_cast<int32_t>(ReadBigEndian(4, data, dataEnd)), VarData::kRepInt32);
    case kHostUInt8:
      return VarData(static_cast<double>(ReadBigEndian(1, data, dataEnd)), VarData::kRepUInt8);
    case kHostUInt16:
      return VarData(static_cast<double>(ReadBigEndian(2, data, dataEnd)), VarData::kRepUInt16);
    case kHostUInt32:
      return VarData(static_cast<double>(ReadBigEndian(4, data, dataEnd)), VarData::kRepUInt32);
    case kHostFloat: {
      auto bits = static_cast<uint32_t>(ReadBigEndian(4, data, dataEnd));
      // The float's bit pattern is read most significant byte first, then widened to double.
      return VarData(static_cast<double>(std::bit_cast<float>(bits)), VarData::kRepFloat);
    }
    case kHostDouble:
      return VarData(std::bit_cast<double>(ReadBigEndian(8, data, dataEnd)), VarData::kRepDouble);
    case kHostBoolean:
      return VarData::MakeBoolean(ReadBigEndian(1, data, dataEnd) != 0);
    case kHostString: {
      // Both dimension words are bounds-checked together before they are read.
      if (2 > descriptorEnd - descriptor) ThrowMalformed();
      uint16_t first = *descriptor++;
      uint16_t second = *descriptor++;
      if (first != kVariableLength || second != kVariableLength) ThrowUnconvertible();
      uint32_t count = static_cast<uint32_t>(ReadBigEndian(4, data, dataEnd));
      // The count is bounded by the bytes that remain, and MakeAnsi receives the characters with
      // that count.
      if (count > static_cast<size_t>(dataEnd - data)) ThrowMalformed();
      const char* characters = reinterpret_cast<const char*>(data);
      data += count;
      return VarData::MakeAnsi(characters, count);
    }
    case kHostArray:
      return ReadArray(descriptor, descriptorEnd, data, dataEnd, state);
    case kHostTimestamp: {
      // A timestamp takes 16 data bytes: signed seconds, then an 8-byte fraction.
      auto seconds = static_cast<int64_t>(ReadBigEndian(8, data, dataEnd));
      uint64_t fraction = ReadBigEndian(8, data, dataEnd);
      return VarData::MakeAbsTime(AbsTime::FromParts(seconds, fraction));
    }
    default:
      // Unknown codes throw UnableToConvert. SyntaxError is kept for descriptors or data that end
      // too early.
      ThrowUnconvertible();
  }
}

}  // namespace kv::hbq
