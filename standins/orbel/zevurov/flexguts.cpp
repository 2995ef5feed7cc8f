// FlexData value objects: a VarData written as a FlexData block, and the block read back.
#include <bit>
#include <cmath>
#include <vector>

#include "exceptions/exceptions.h"
#include "flexdata/flexdata.h"
#include "guts.h"
#include "time/absolutetime.h"
#include "vardata/valuetext.h"
#include "vardata/vardata.h"

namespace kv::hbq::zevurov {

namespace {

// The type codes this library writes; the host tells most of them apart.
enum : uint16_t {
  // Encode writes these codes and Decoder::Value matches them, so a change to one side must be
  // made on both.
  kBooleanCode = 0x0102,
  kInt32Code = 0x0300,
  kUInt32Code = 0x0301,
  kFloatCode = 0x0302,
  kInt64Code = 0x0400,
  kCount64Code = 0x0401,
  kDoubleCode = 0x0402,
  kAbsoluteTimeCode = 0x0500,
  kTimeValueCode = 0x0501,
  kAnsiTextCode = 0x0900,
  kRawBytesCode = 0x0901,
  kUnicodeTextCode = 0x0A00,
};

using Bytes = std::vector<uint8_t>;

// Little-endian, keeping only the low size bytes: Put(out, 0x1234, 2) appends 0x34 then 0x12.
void Put(Bytes& out, uint64_t value, size_t size) {
  for (size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The count is in units, not bytes; any unitSize other than 1 reads the source as char16_t and
// writes each unit as two little-endian bytes.
void PutCounted(Bytes& descriptor, Bytes& data, uint16_t code, const void* bytes, uint32_t count,
                uint32_t unitSize) {
  Put(descriptor, code, 2);
  Put(data, count, 4);
  auto* first = static_cast<const uint8_t*>(bytes);
  if (unitSize == 1) {
    data.insert(data.end(), first, first + count);
  } else {
    for (uint32_t i = 0; i < count; ++i) Put(data, static_cast<const char16_t*>(bytes)[i], 2);
  }
}

// NaN gives 0 and out-of-range values clamp, so 3e9 gives INT32_MAX and -1e10 gives INT32_MIN; the
// final cast truncates toward zero.
int32_t SaturatedInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

void Encode(const VarData& value, Bytes& descriptor, Bytes& data, int depth);

// Each element is encoded on its own first; if every element's descriptor matches the first byte
// for byte, a one-dimensional array is written, otherwise a cluster with a descriptor per field.
void EncodeVector(const VarData& value, Bytes& descriptor, Bytes& data, int depth) {
  uint32_t count = value.ElementCount();
  // Deep nesting and counts above 0xFFFF both throw UnableToConvert; a cluster writes its count in
  // two bytes.
  if (depth >= kFlexMaxNesting || count > 0xFFFF) KV_THROW(exception::UnableToConvert());
  std::vector<Bytes> types(count), datas(count);
  bool alike = true;
  for (uint32_t i = 0; i < count; ++i) {
    Encode(value.GetElement(i), types[i], datas[i], depth + 1);
    alike = alike && types[i] == types[0];
  }
  if (count == 0 || alike) {
    // One dimension; scalar elements packed, any other each padded to even.
    Bytes element = count ? types[0] : Bytes{0x01, 0x00};
    Put(descriptor, kFlexArray, 2);
    Put(descriptor, 1, 2);
    // The record length counts its own four bytes and the element descriptor, and Decoder::Array
    // finds that element descriptor eight bytes past the array code.
    Put(descriptor, 4 + element.size(), 4);
    descriptor.insert(descriptor.end(), element.begin(), element.end());
    Put(data, count, 4);
    // The element code is read from the first two little-endian bytes; Decoder::Array pads on the
    // same test, so a three-character text element takes 4 + 3 bytes plus one pad, while int32
    // elements stay packed.
    bool packed = (element[0] | element[1] << 8) <= 0x06FF;
    for (const Bytes& bytes : datas) {
      data.insert(data.end(), bytes.begin(), bytes.end());
      if (!packed && bytes.size() % 2) data.push_back(0);
    }
    return;
  }
  Put(descriptor, kFlexCluster, 2);
  Put(descriptor, count, 2);
  for (uint32_t i = 0; i < count; ++i) {
    Put(descriptor, 4 + types[i].size(), 4);
    descriptor.insert(descriptor.end(), types[i].begin(), types[i].end());
    data.insert(data.end(), datas[i].begin(), datas[i].end());
    // Each field's data is padded to an even length, which Decoder::Cluster skips after an odd
    // field.
    if (datas[i].size() % 2) data.push_back(0);
  }
}

// Appends the value's type to descriptor and its bytes to data; only vectors use depth.
void Encode(const VarData& value, Bytes& descriptor, Bytes& data, int depth) {
  switch (value.Kind()) {
    case VarData::kBoolean:
      Put(descriptor, kBooleanCode, 2);
      Put(data, value.ToBool(), 1);
      return;
    case VarData::kNumber: {
      double number = value.ToDouble();
      // A number's representation picks the code; representations not listed are written as
      // UInt32.
      switch (value.Representation()) {
        case VarData::kRepDouble:
          Put(descriptor, kDoubleCode, 2);
          Put(data, std::bit_cast<uint64_t>(number), 8);
          return;
        case VarData::kRepFloat:
          Put(descriptor, kFloatCode, 2);
          Put(data, std::bit_cast<uint32_t>(static_cast<float>(number)), 4);
          return;
        case VarData::kRepInt8:
        case VarData::kRepInt16:
        case VarData::kRepInt32:
          Put(descriptor, kInt32Code, 2);
          // Truncated, then saturated: -2.7 gives -2 and 5e9 gives INT32_MAX.
          Put(data, static_cast<uint32_t>(SaturatedInt32(std::trunc(number))), 4);
          return;
        default:
          Put(descriptor, kUInt32Code, 2);
          Put(data, ClampToPropertyValue(number), 4);
          return;
      }
    }
    case VarData::kInt32:
      Put(descriptor, kInt32Code, 2);
      // Only the low four bytes of Bits64 are written.
      Put(data, value.Bits64(), 4);
      return;
    case VarData::kInt64:
    case VarData::kCount64:
      Put(descriptor, value.Kind() == VarData::kInt64 ? kInt64Code : kCount64Code, 2);
      Put(data, value.Bits64(), 8);
      return;
    case VarData::kAnsiText: {
      String text = value.GetAnsiString();
      PutCounted(descriptor, data, kAnsiTextCode, text.c_str(),
                 static_cast<uint32_t>(text.length()), 1);
      return;
    }
    case VarData::kUnicodeText: {
      WString text = value.GetWideString();
      PutCounted(descriptor, data, kUnicodeTextCode, text.c_str(),
                 static_cast<uint32_t>(text.length()), 2);
      return;
    }
    case VarData::kRawBytes: {
      const uint8_t* bytes = nullptr;
      uint32_t length = 0;
      value.GetRawBytes(bytes, length);
      PutCounted(descriptor, data, kRawBytesCode, bytes, length, 1);
      return;
    }
    case VarData::kAbsoluteTime:
    case VarData::kTimeValue: {
      AbsTime time;
      // With no time object the time stays as AbsTime's default construction leaves it.
      if (value.Object()) static_cast<ITimeGuts*>(value.Object())->GetTime(&time);
      Put(descriptor, value.Kind() == VarData::kAbsoluteTime ? kAbsoluteTimeCode : kTimeValueCode,
          2);
      // Fraction first, then seconds, eight bytes each, the order Decoder::Value reads them back.
      Put(data, time.fraction, 8);
      Put(data, static_cast<uint64_t>(time.seconds), 8);
      return;
    }
    case VarData::kFlexData: {
      const FlexData& flex = value.GetFlexData();
      Put(descriptor, kFlexNestedBlock, 2);
      if (flex.Buffer()) {
        data.insert(data.end(), flex.Buffer(), flex.Buffer() + flex.GetSize());
      } else {
        Put(data, 4, 4);
      }
      return;
    }
    case VarData::kVector:
      EncodeVector(value, descriptor, data, depth);
      return;
    default:
      // No value, dictionaries and host variants that could not be read travel as void.
      Put(descriptor, kFlexVoid, 2);
      return;
  }
}

// Reads one value of the type at descriptor from data, moving data past it.
class Decoder {
 public:
  explicit Decoder(const uint8_t* end) : end_(end) {}

  // Advances data by exactly the bytes of one value, so arrays and clusters can read their
  // elements one after another.
  VarData Value(const uint8_t* descriptor, const uint8_t*& data, int depth) {
    uint16_t code;
    ReadLE16(code, descriptor, end_);
    switch (code) {
      case kFlexVoid:
        return VarData();
      case kBooleanCode:
        return VarData::MakeBoolean(Take(data, 1) != 0);
      case kInt32Code:
        return VarData(static_cast<int32_t>(Take(data, 4)), VarData::kRepInt32);
      case kUInt32Code:
        // A UInt32 comes back as a double marked kRepUInt32, as Encode's default branch writes it.
        return VarData(static_cast<double>(Take(data, 4)), VarData::kRepUInt32);
      case kFloatCode:
        return VarData(std::bit_cast<float>(static_cast<uint32_t>(Take(data, 4))),
                       VarData::kRepFloat);
      case kDoubleCode:
        return VarData(std::bit_cast<double>(Take(data, 8)), VarData::kRepDouble);
      case kInt64Code:
        return VarData::MakeInt64(static_cast<int64_t>(Take(data, 8)));
      case kCount64Code:
        return VarData::MakeCount64(Take(data, 8));
      case kAbsoluteTimeCode:
      case kTimeValueCode: {
        uint64_t fraction = Take(data, 8);
        AbsTime time = AbsTime::FromParts(static_cast<int64_t>(Take(data, 8)), fraction);
        return VarData::Adopt(code == kAbsoluteTimeCode ? VarData::kAbsoluteTime
                                                        : VarData::kTimeValue,
                              NewVarDataTimeValue(&time));
      }
      case kAnsiTextCode:
      case kRawBytesCode: {
        uint32_t count = static_cast<uint32_t>(Take(data, 4));
        const uint8_t* bytes = Span(data, count);
        if (code == kRawBytesCode) {
          // An empty byte run adopts no object instead of zero-length guts.
          return VarData::Adopt(VarData::kRawBytes, count ? NewRawBytesGuts(bytes, count) : nullptr);
        }
        return VarData::MakeAnsi(reinterpret_cast<const char*>(bytes), count);
      }
      case kUnicodeTextCode: {
        uint32_t count = static_cast<uint32_t>(Take(data, 4));
        // count * 2 is computed in size_t so a large count cannot wrap in 32 bits before Span
        // checks it.
        const uint8_t* units = Span(data, size_t{count} * 2);
        WString text;
        for (uint32_t i = 0; i < count; ++i) {
          // Each unit is rebuilt from two little-endian bytes.
          text += static_cast<char16_t>(units[2 * i] | units[2 * i + 1] << 8);
        }
        return VarData(text);
      }
      case kFlexNestedBlock: {
        uint32_t size = ReadLE32Value(data, end_);
        const uint8_t* block = Span(data, size);
        // The nested block is the span of the size just read, bounded by Span like any other read.
        return VarData::Adopt(VarData::kFlexData, NewFlexDataGuts(block, block + size));
      }
      case kFlexArray:
        return Array(descriptor, data, depth);
      case kFlexCluster:
        return Cluster(descriptor, data, depth);
      default:
        // Any code not listed, including one from a forged descriptor, throws instead of guessing
        // a length.
        KV_THROW(exception::UnableToConvert());
    }
  }

 private:
  // Reads size bytes little-endian by walking from the highest byte down: bytes 0x34, 0x12 give
  // 0x1234.
  uint64_t Take(const uint8_t*& data, size_t size) {
    const uint8_t* bytes = Span(data, size);
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;) value = (value << 8) | bytes[i];
    return value;
  }
  const uint8_t* Span(const uint8_t*& data, size_t size) {
    // Testing data > end_ first keeps the subtraction from going negative; on a throw data is left
    // unmoved.
    if (data > end_ || size > static_cast<size_t>(end_ - data)) KV_THROW(exception::SyntaxError());
    const uint8_t* start = data;
    data += size;
    return start;
  }
  void Skip(const uint8_t*& data, uint32_t size) { Span(data, size); }

  VarData Array(const uint8_t* descriptor, const uint8_t*& data, int depth) {
    uint16_t dimensions;
    ReadLE16(dimensions, descriptor + 2, end_);
    // Only one dimension is read; deeper nesting than Encode allows throws as well.
    if (dimensions != 1 || depth >= kFlexMaxNesting) KV_THROW(exception::UnableToConvert());
    // Eight bytes in, past the array code, the dimension count and the four-byte record length
    // that EncodeVector writes.
    const uint8_t* element = SkipFlexAttributes(descriptor + 8, end_);
    uint16_t elementCode;
    ReadLE16(elementCode, element, end_);
    uint32_t count = static_cast<uint32_t>(Take(data, 4));
    // Elements may take no data; a count beyond the bytes left is a forged one.
    if (count > static_cast<size_t>(end_ - data)) KV_THROW(exception::SyntaxError());
    VarData vector;
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* start = data;
      vector.SetElement(i, Value(element, data, depth + 1));
      // Elements whose code is above 0x06FF are padded to even, mirroring EncodeVector.
      if (elementCode > 0x06FF && (data - start) % 2) Skip(data, 1);
    }
    return vector;
  }

  VarData Cluster(const uint8_t* descriptor, const uint8_t*& data, int depth) {
    uint16_t count;
    ReadLE16(count, descriptor + 2, end_);
    // Encode never writes an empty cluster, since an empty vector becomes an array, so a count of
    // zero is taken as malformed.
    if (count == 0 || depth >= kFlexMaxNesting) KV_THROW(exception::SyntaxError());
    const uint8_t* record = descriptor + 4;
    VarData vector;
    for (uint16_t i = 0; i < count; ++i) {
      uint32_t length = ReadLE32Value(record, end_);
      // A record must hold at least its own length field and fit before the end; an int32 field's
      // record is 4 + 2 = 6 bytes.
      if (length < 4 || length > static_cast<size_t>(end_ - record)) {
        KV_THROW(exception::SyntaxError());
      }
      const uint8_t* start = data;
      vector.SetElement(i, Value(SkipFlexAttributes(record + 4, end_), data, depth + 1));
      if ((data - start) % 2) Skip(data, 1);
      record += length;
    }
    return vector;
  }

  const uint8_t* end_;
};

// Owns its FlexData, swapped in so the caller's object is emptied rather than copied.
class FlexDataGuts final : public Guts<IFlexDataGuts> {
 public:
  explicit FlexDataGuts(FlexData&& flex) { flex_.Swap(flex); }
  // True unless the block's type code is void.
  bool BooleanValue() override { return flex_.GetTypeCode() != kFlexVoid; }
  double NumberValue() override {
    // The whole block is decoded each time; any decoding exception counts as 0.
    try {
      VarData plain;
      PlainValue(&plain);
      return plain.ToDouble();
    } catch (const exception::Exception&) {
      return 0.0;
    }
  }
  int32_t Compare(IValueGuts* other) override {
    // The other guts must be a FlexDataGuts; blocks order first by size, then byte for byte.
    const FlexData& theirs = static_cast<FlexDataGuts*>(other)->flex_;
    int32_t a = flex_.GetSize();
    int32_t b = theirs.GetSize();
    if (a != b) return a < b ? -1 : 1;
    int order = a ? std::memcmp(flex_.Buffer(), theirs.Buffer(), static_cast<size_t>(a)) : 0;
    return order < 0 ? -1 : order > 0 ? 1 : 0;
  }
  const FlexData* GetFlexData() override { return &flex_; }
  void PlainValue(VarData* out) override {
    // A FlexData with no buffer reads as an empty VarData.
    if (!flex_.Buffer()) {
      *out = VarData();
      return;
    }
    const uint8_t* data = flex_.Data();
    *out = Decoder(flex_.Buffer() + flex_.GetSize()).Value(flex_.TypeDescriptor(), data, 0);
  }

 private:
  FlexData flex_;
};

}  // namespace

IValueGuts* NewFlexDataGuts(const uint8_t* block, const uint8_t* end) {
  FlexData flex;
  flex.Assign(block, end);
  return new FlexDataGuts(std::move(flex));
}

}  // namespace kv::hbq::zevurov

extern "C" kv::hbq::IValueGuts* NewVarDataFlexDataFromVarData(const kv::hbq::VarData* value) {
  using namespace kv::hbq;
  // A FlexData that has a block is passed on as it is, not decoded and encoded again.
  if (value->Kind() == VarData::kFlexData && value->Object()) {
    const FlexData& flex = value->GetFlexData();
    return zevurov::NewFlexDataGuts(flex.Buffer(), flex.BufferEnd());
  }
  zevurov::Bytes descriptor, data;
  zevurov::Encode(*value, descriptor, data, 0);
  zevurov::Bytes block;
  // The block is a four-byte size that counts itself, then the descriptor, then the data: a
  // boolean gives 4 + 2 + 1 = 7.
  uint64_t size = 4 + descriptor.size() + data.size();
  // Larger blocks throw, so the size always fits in the four-byte field.
  if (size > INT32_MAX - 1) KV_THROW(exception::UnableToConvert());
  zevurov::Put(block, size, 4);
  block.insert(block.end(), descriptor.begin(), descriptor.end());
  block.insert(block.end(), data.begin(), data.end());
  return zevurov::NewFlexDataGuts(block.data(), block.data() + block.size());
}
