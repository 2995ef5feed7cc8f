// VarData: ownership, construction, accessors, comparison, dictionaries and vectors.
#include "vardata/vardata.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "coretypes/taskmem.h"
#include "flexdata/flexdata.h"
#include "time/absolutetime.h"
#include "vardata/hostdata.h"
#include "vardata/valuetext.h"

namespace kv::hbq {

namespace {

// These are the four kinds that carry no value; Compare treats two values of the same such kind as
// equal, whatever their payload bytes.
bool IsNoValueKind(uint32_t kind) {
  return kind == VarData::kNoValue || kind == VarData::kEmpty || kind == VarData::kNoValue8 ||
         kind == VarData::kNoValue11;
}

// Holds the reference that QueryInterface handed out and releases it.
template <typename I>
class QueriedInterface {
 public:
  // A negative QueryInterface result leaves interface_ null, so callers must check get() before
  // using it.
  QueriedInterface(IValueGuts* object, const OrbelGuid& iid) {
    void* out = nullptr;
    if (object->QueryInterface(iid, &out) >= 0) interface_ = static_cast<I*>(out);
  }
  QueriedInterface(const QueriedInterface&) = delete;
  QueriedInterface& operator=(const QueriedInterface&) = delete;
  // Releases the reference that the successful query added, so a lookup leaves the object's count
  // as it found it.
  ~QueriedInterface() {
    if (interface_) interface_->Release();
  }
  I* get() const { return interface_; }

 private:
  I* interface_ = nullptr;
};

template <typename C>
bool GetTextChars(const VarData& value, uint32_t kind, const OrbelGuid& iid, const C*& out) {
  // It is a static one-element array, so a value with no object (a null or empty text) answers a
  // valid empty string rather than null, and the pointer outlives the call.
  static const C kEmptyText[1] = {};
  // On a kind mismatch or a missing interface the answer is false and out is left untouched.
  if (value.Kind() != kind) return false;
  IValueGuts* object = value.Object();
  if (!object) {
    out = kEmptyText;
    return true;
  }
  // The characters stay valid after the interface is released: the value holds the object.
  QueriedInterface<ITextGuts<C>> text(object, iid);
  if (!text.get()) return false;
  out = text.get()->Characters();
  return true;
}

// The characters and length of a text object of either width, as a string of width C.
template <typename S>
S TextOf(const VarData& value) {
  IValueGuts* object = value.Object();
  if (!object) return S();
  // Every kind other than ANSI text is queried for the Unicode interface, so callers check the
  // kind first.
  if (value.Kind() == VarData::kAnsiText) {
    QueriedInterface<ITextGuts<char>> text(object, kAnsiTextInterface);
    if (!text.get()) throw TypeErrorException();
    const char* chars = text.get()->Characters();
    return S(chars, chars + text.get()->Length());
  }
  QueriedInterface<ITextGuts<char16_t>> text(object, kUnicodeTextInterface);
  if (!text.get()) throw TypeErrorException();
  const char16_t* chars = text.get()->Characters();
  return S(chars, chars + text.get()->Length());
}

}  // namespace

const char* TypeErrorException::what() const noexcept { return "VarData type error"; }

VarData::Iterator::~Iterator() {
  if (object_) object_->Destroy();
}

// Compares through the owned objects; a moved-from iterator holds null and must not be compared.
bool VarData::Iterator::operator!=(const Iterator& other) const {
  return !object_->Equals(other.object_);
}

VarData* VarData::Iterator::operator*() const { return object_->Current(); }

// Both values now hold the same object, so its count goes up by one; the object flag alone decides
// whether there is one.
VarData::VarData(const VarData& other) : type_(other.type_) {
  std::memcpy(payload_, other.payload_, sizeof payload_);
  if (IValueGuts* object = Object()) object->AddRef();
}

// The source is left as an empty value with a zeroed payload, so its destructor releases nothing
// and the reference moves with no change to the count.
VarData::VarData(VarData&& other) noexcept : type_(other.type_) {
  std::memcpy(payload_, other.payload_, sizeof payload_);
  other.type_ = kEmpty;
  std::memset(other.payload_, 0, sizeof other.payload_);
}

VarData::~VarData() {
  if (IValueGuts* object = Object()) {
    SetPayload<IValueGuts*>(type_, nullptr);
    object->Release();
  }
}

// The copy takes its reference before the old object is released by the copy's destructor.
// Assigning a value that shares this value's object therefore never lets the count reach zero in
// between.
VarData& VarData::operator=(const VarData& other) {
  if (this != &other) {
    VarData copy(other);  // the new object's reference is taken before the old one goes
    swap(copy);
  }
  return *this;
}

VarData& VarData::operator=(VarData&& other) noexcept {
  if (this != &other) {
    VarData taken(std::move(other));
    swap(taken);
  }
  return *this;
}

// Swaps raw bytes only; the reference counts stay as they are, since each reference still has
// exactly one holder.
void VarData::swap(VarData& other) noexcept {
  std::swap(type_, other.type_);
  uint8_t payload[8];
  std::memcpy(payload, payload_, sizeof payload);
  std::memcpy(payload_, other.payload_, sizeof payload);
  std::memcpy(other.payload_, payload, sizeof payload);
}

// Only kinds with the 0x1000 flag store an object pointer; the payload of any other kind is never
// read as one.
IValueGuts* VarData::Object() const {
  return (type_ & kObjectFlag) ? Payload<IValueGuts*>() : nullptr;
}

// The representation goes to bits 16 and up and the kind 3 to the low bits, so representation 8
// gives 0x80003. Representation() reads only four bits, so the argument is meant to stay within 0
// to 15.
VarData::VarData(double value, uint32_t representation) {
  SetPayload(representation * 0x10000u + kNumber, value);
}

// Every uint32_t is exact as a double, so GetUInt32 gives the same number back.
VarData::VarData(uint32_t value) { SetPayload(0x80000u + kNumber, static_cast<double>(value)); }

// A null or empty text still gets the ANSI kind with its object flag, but the payload pointer is
// null.
VarData::VarData(const char* text) {
  SetPayload<IValueGuts*>(kAnsiText, text && *text ? NewAnsiGuts(text) : nullptr);
}

VarData::VarData(const char16_t* text) {
  SetPayload<IValueGuts*>(kUnicodeText, text && *text ? NewUnicodeGuts(text) : nullptr);
}

VarData::VarData(const String& text) {
  SetPayload<IValueGuts*>(
      kAnsiText, text.empty() ? nullptr
                              : NewAnsiGutsLen(text.c_str(), static_cast<uint32_t>(text.length())));
}

VarData::VarData(const WString& text) {
  SetPayload<IValueGuts*>(kUnicodeText,
                          text.empty() ? nullptr
                                       : NewUnicodeGutsLen(text.c_str(),
                                                           static_cast<uint32_t>(text.length())));
}

VarData VarData::MakeBoolean(bool value) {
  VarData result;
  result.SetPayload<uint8_t>(kBoolean, value ? 1 : 0);
  return result;
}

VarData VarData::MakeCount64(uint64_t count) {
  VarData result;
  result.SetPayload(kCount64, count);
  return result;
}

VarData VarData::MakeInt32(int32_t value) {
  VarData result;
  result.SetPayload(kInt32, value);
  return result;
}

VarData VarData::MakeInt64(int64_t value) {
  VarData result;
  result.SetPayload(kInt64, value);
  return result;
}

// A length beyond 32 bits raises BadAllocation instead of being cut down to the object's 32-bit
// length.
VarData VarData::MakeAnsi(const char* characters, size_t length) {
  if (!characters || length == 0) return Adopt(kAnsiText, nullptr);
  if (length > UINT32_MAX) throw BadAllocation();
  return Adopt(kAnsiText, NewAnsiGutsLen(characters, static_cast<uint32_t>(length)));
}

VarData VarData::NewDictionary() { return Adopt(kDictionary, NewVarDataDictionary()); }

VarData VarData::MakeAbsTime(const AbsTime& time) {
  return Adopt(kAbsoluteTime, NewVarDataSSTimeValue(&time));
}

// The flag is ORed in so that Object() finds the pointer. No AddRef is made, so the caller's
// reference becomes this value's, and the destructor releases it.
VarData VarData::Adopt(uint32_t type, IValueGuts* object) {
  VarData result;
  result.SetPayload(type | kObjectFlag, object);
  return result;
}

void VarData::SetUInt32(uint32_t value) { *this = VarData(value); }

bool VarData::GetDouble(double& out) const {
  if (Kind() != kNumber) return false;
  out = Payload<double>();
  return true;
}

// Only representation 8 qualifies; other numbers answer false even when they are whole. The stored
// double is clamped, so 4294967296.0 reads back as 4294967295.
bool VarData::GetUInt32(uint32_t& out) const {
  if (Kind() != kNumber || Representation() != kRepPropertyValue) return false;
  out = ClampToPropertyValue(Payload<double>());
  return true;
}

bool VarData::GetAnsiChars(const char*& out) const {
  return GetTextChars(*this, kAnsiText, kAnsiTextInterface, out);
}

bool VarData::GetUnicodeChars(const char16_t*& out) const {
  return GetTextChars(*this, kUnicodeText, kUnicodeTextInterface, out);
}

// A raw-bytes value with no object answers an empty range and true. Otherwise the answer is the
// object's own GetBytes result, or false if the object lacks the interface.
bool VarData::GetRawBytes(const uint8_t*& bytes, uint32_t& length) const {
  if (Kind() != kRawBytes) return false;
  IValueGuts* object = Object();
  if (!object) {
    bytes = nullptr;
    length = 0;
    return true;
  }
  QueriedInterface<IRawBytesGuts> raw(object, kRawBytesInterface);
  return raw.get() && raw.get()->GetBytes(&bytes, &length);
}

String VarData::GetAnsiString() const {
  if (Kind() != kAnsiText && Kind() != kUnicodeText) throw TypeErrorException();
  return TextOf<String>(*this);
}

WString VarData::GetWideString() const {
  if (Kind() != kAnsiText && Kind() != kUnicodeText) throw TypeErrorException();
  return TextOf<WString>(*this);
}

WString VarData::AsWideString() const {
  // Any other kind is converted on a copy, so this value keeps its kind.
  if (Kind() == kUnicodeText) return TextOf<WString>(*this);
  VarData copy(*this);
  copy.ConvertTo(kUnicodeText);
  return TextOf<WString>(copy);
}

const FlexData& VarData::GetFlexData() const {
  // The static empty FlexData answers a flex-data value that has no object. Otherwise the
  // reference points into the object and lasts only while the object does.
  static const FlexData kEmptyFlexData;
  if (Kind() != kFlexData) throw TypeErrorException();
  IValueGuts* object = Object();
  if (!object) return kEmptyFlexData;
  return *static_cast<IFlexDataGuts*>(object)->GetFlexData();
}

VarData VarData::ToPlainValue() const {
  VarData plain;
  IValueGuts* object = Object();
  if (Kind() == kHostVariant) {
    const uint16_t* descriptor = nullptr;
    const uint8_t* data = nullptr;
    uint32_t descriptorWords = 0;
    uint32_t dataLength = 0;
    // With no object the pointers stay null and the lengths zero, so the conversion sees two empty
    // ranges; the name it produces is dropped.
    if (object) {
      static_cast<IHostVariantGuts*>(object)->GetData(&descriptor, &descriptorWords, &data,
                                                      &dataLength);
    }
    String name;
    DKVariantToVarData(plain, descriptor, descriptor + descriptorWords, data, data + dataLength,
                       name);
  } else if (Kind() == kFlexData) {
    if (object) static_cast<IFlexDataGuts*>(object)->PlainValue(&plain);
  } else {
    throw TypeErrorException();
  }
  return plain;
}

bool VarData::ToBool() const {
  switch (Kind()) {
    case kBoolean:
      return Payload<uint8_t>() != 0;
    case kNumber:
      return Payload<double>() != 0;
    case kCount64:
    case kInt32:
    case kInt64:
      // Int32 and the 64-bit kinds share one test. SetPayload zeroed the upper bytes of an Int32,
      // so its 64-bit pattern is nonzero exactly when the integer is.
      return Payload<uint64_t>() != 0;
    default:
      break;
  }
  // An inline kind not handled above is false. An object kind asks its object, and without one it
  // is false.
  if (!(type_ & kObjectFlag)) return false;
  IValueGuts* object = Object();
  return object && object->BooleanValue();
}

double VarData::ToDouble() const {
  switch (Kind()) {
    case kBoolean:
      return Payload<uint8_t>() ? 1.0 : 0.0;
    case kNumber:
      return Payload<double>();
    case kCount64: {
      // The top 53 significant bits, the lower ones cut rather than rounded.
      uint64_t count = Payload<uint64_t>();
      int width = std::bit_width(count);
      // The mask clears the bits below the top 53. A width of 55 clears the two lowest bits, so
      // 2^54 + 3 becomes 2^54 before the conversion and the scaling by 1/86400000000000.
      if (width > 53) count &= ~((uint64_t{1} << (width - 53)) - 1);
      return static_cast<double>(count) * (1.0 / 86400000000000.0);
    }
    case kInt64:
      return static_cast<double>(Payload<int64_t>());
    default:
      break;
  }
  if (!(type_ & kObjectFlag)) return 0.0;
  IValueGuts* object = Object();
  return object ? object->NumberValue() : 0.0;
}

int32_t VarData::ToLong() const {
  // Truncation comes first, so -2.9 becomes -2. The bounds are compared as doubles before the
  // cast, so 3e9 gives INT32_MAX rather than an out-of-range cast.
  double value = std::trunc(ToDouble());
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0) return INT32_MIN;
  if (value >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(value);
}

int VarData::Compare(const VarData& other) const {
  uint32_t kind = Kind();
  // Values of different kinds are ordered by kind number alone, so a Boolean (2) against a number
  // (3) answers -1. The representation bits take no part.
  if (kind != other.Kind()) return static_cast<int>(kind) - static_cast<int>(other.Kind());
  switch (kind) {
    case kBoolean:
      return static_cast<int>(Payload<uint8_t>()) - static_cast<int>(other.Payload<uint8_t>());
    case kNumber: {
      double difference = Payload<double>() - other.Payload<double>();
      return difference < 0 ? -1 : difference > 0 ? 1 : 0;  // a NaN difference gives 0
    }
    case kCount64:
    case kInt64: {
      // Both kinds compare as unsigned 64-bit patterns.
      uint64_t a = Payload<uint64_t>();
      uint64_t b = other.Payload<uint64_t>();
      return a < b ? -1 : a > b ? 1 : 0;
    }
    case kInt32:
    {
      // The difference, kept from overflowing into the wrong sign.
      int64_t difference = static_cast<int64_t>(Payload<int32_t>()) - other.Payload<int32_t>();
      // For example, INT32_MIN against INT32_MAX gives -4294967295, which is clamped to INT32_MIN.
      return static_cast<int>(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
    }
    default:
      break;
  }
  if (IsNoValueKind(kind)) return 0;
  if (type_ & kObjectFlag) {
    IValueGuts* a = Object();
    IValueGuts* b = other.Object();
    // The same object, or two values that both lack one, compare equal without calling the object.
    if (a == b) return 0;
    if (!a || !b) return a ? 1 : -1;  // a value without object first
    return a->Compare(b);
  }
  // Any remaining inline kind compares its first four payload bytes as unsigned.
  uint32_t a = Payload<uint32_t>();
  uint32_t b = other.Payload<uint32_t>();
  return a < b ? -1 : a > b ? 1 : 0;
}

// A dictionary value without an object raises too, not only a wrong kind.
IDictionaryGuts* VarData::Dictionary() const {
  if (Kind() != kDictionary || !Object()) throw TypeErrorException();
  return static_cast<IDictionaryGuts*>(Object());
}

// Dictionary() runs first so a wrong kind raises before MakeUnique. The pointer is fetched again
// afterwards because MakeUnique may have swapped in a clone, so writing through the reference
// touches only this value's copy.
VarData& VarData::operator[](const VarData& key) {
  Dictionary();
  MakeUnique();
  return *Dictionary()->Entry(&key);
}

// Read-only calls skip MakeUnique and may look into a dictionary that other values share.
const VarData* VarData::Lookup(const VarData& key) const { return Dictionary()->Lookup(&key); }

void VarData::Erase(const VarData& key) {
  Dictionary();
  MakeUnique();
  Dictionary()->Erase(&key);
}

bool VarData::Contains(const VarData& key) const { return Dictionary()->Contains(&key); }

// The Iterator takes ownership of the library's iterator object and destroys it.
VarData::Iterator VarData::End() const { return Iterator(Dictionary()->End()); }

VarData::Iterator VarData::Find(const VarData& key) const {
  return Iterator(Dictionary()->Find(&key));
}

void VarData::SetElement(uint32_t index, const VarData& value) {
  // Any non-container, or a vector without an object, is wrapped first. The new vector is given
  // this value as element 0, and the swap leaves the old value in vector, which releases it on
  // return.
  if (!(type_ & kContainerFlag) || !Object()) {
    VarData vector = Adopt(kVector, NewVectorGuts());
    static_cast<IVectorGuts*>(vector.Object())->SetElement(0, this);
    swap(vector);
  }
  MakeUnique();
  static_cast<IVectorGuts*>(Object())->SetElement(index, &value);
}

uint32_t VarData::ElementCount() const {
  if (Kind() != kVector) throw TypeErrorException();
  IValueGuts* object = Object();
  return object ? static_cast<IVectorGuts*>(object)->Size() : 0;
}

VarData VarData::GetElement(uint32_t index) const {
  if (Kind() != kVector) throw TypeErrorException();
  IValueGuts* object = Object();
  const VarData* element = object ? static_cast<IVectorGuts*>(object)->Element(index) : nullptr;
  // A missing element yields the empty value; a found one is copied, which adds a reference to any
  // object it holds.
  return element ? *element : VarData();
}

void VarData::MakeUnique() {
  IValueGuts* object = Object();
  if (!object) return;
  // AddRef followed by Release reads the count without changing it, since Release answers the
  // count that is left. With two holders the count goes 2, 3, 2 and a clone is made; a sole holder
  // answers 1 and nothing is copied.
  object->AddRef();
  if (object->Release() <= 1) return;
  IValueGuts* clone;
  // The container flag is tested before the dictionary kind, so vectors clone through the vector
  // interface.
  if (type_ & kContainerFlag) {
    clone = static_cast<IVectorGuts*>(object)->Clone();
  } else if (Kind() == kDictionary) {
    clone = static_cast<IDictionaryGuts*>(object)->Clone();
  } else {
    return;  // texts, bytes and times are never changed in place
  }
  // The clone keeps the full type word. The shared object moves into own and loses this value's
  // reference when own is destroyed.
  VarData own = Adopt(type_, clone);
  swap(own);
}

}  // namespace kv::hbq
