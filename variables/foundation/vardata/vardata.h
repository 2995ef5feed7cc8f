// VarData: the Orbel value, a type word and an 8-byte payload holding Booleans and numbers
// directly and everything else as a reference-counted value object, copied on write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "coretypes/stringbase.h"
#include "vardata/valueguts.h"

namespace kv::hbq {

// A typed accessor met a value of another kind.
class TypeErrorException : public std::exception {
 public:
  const char* what() const noexcept override;
};

class VarData {
 public:
  // Kinds: the low 16 bits of the type word.
  enum : uint32_t {
    kNoValue = 0,
    kEmpty = 1,
    kBoolean = 2,
    kNumber = 3,
    kCount64 = 4,
    kNoValue8 = 8,
    kNoValue11 = 11,
    kInt32 = 13,
    kInt64 = 17,
    kAnsiText = 0x1005,
    kUnicodeText = 0x1006,
    kRawBytes = 0x1009,
    kDictionary = 0x100C,
    kAbsoluteTime = 0x100F,
    kTimeValue = 0x1010,
    kHostVariant = 0x1012,
    kFlexData = 0x1013,
    kVector = 0x3007,
  };
  static constexpr uint32_t kObjectFlag = 0x1000;     // the payload is a value object
  static constexpr uint32_t kContainerFlag = 0x2000;  // cloned before it is changed

  // Representations of a number (bits 16 to 19 of the type word).
  enum : uint32_t {
    kRepDouble = 0,
    kRepInt8 = 1,
    kRepInt16 = 2,
    kRepInt32 = 3,
    kRepUInt8 = 4,
    kRepUInt16 = 5,
    kRepUInt32 = 6,
    kRepFloat = 7,
    kRepPropertyValue = 8,  // unsigned 32-bit enumerations and flags, written in hexadecimal
  };

  // A position in a dictionary; owns the library's iterator object.
  class Iterator {
   public:
    explicit Iterator(IDictionaryIterator* object) : object_(object) {}
    Iterator(Iterator&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;
    ~Iterator();
    bool operator!=(const Iterator& other) const;
    VarData* operator*() const;

   private:
    IDictionaryIterator* object_;
  };

  VarData() = default;
  VarData(const VarData& other);
  VarData(VarData&& other) noexcept;
  ~VarData();
  VarData& operator=(const VarData& other);
  VarData& operator=(VarData&& other) noexcept;
  void swap(VarData& other) noexcept;

  VarData(double value, uint32_t representation);
  // An unsigned 32-bit property value: type 0x80003.
  explicit VarData(uint32_t value);
  // Texts: a null or empty text holds no object.
  explicit VarData(const char* text);
  explicit VarData(const char16_t* text);
  explicit VarData(const String& text);
  explicit VarData(const WString& text);

  static VarData MakeBoolean(bool value);
  static VarData MakeCount64(uint64_t count);
  static VarData MakeInt32(int32_t value);
  static VarData MakeInt64(int64_t value);
  // ANSI text of the characters; no object unless both are nonzero.
  static VarData MakeAnsi(const char* characters, size_t length);
  static VarData NewDictionary();
  static VarData MakeAbsTime(const AbsTime& time);
  // Takes over the reference that object holds.
  static VarData Adopt(uint32_t type, IValueGuts* object);

  void SetUInt32(uint32_t value);

  uint32_t Type() const { return type_; }
  uint32_t Kind() const { return type_ & 0xFFFF; }
  uint32_t Representation() const { return (type_ >> 16) & 0xF; }
  IValueGuts* Object() const;
  // The whole payload as 64 bits (kinds 4 and 17 hold their integers so).
  uint64_t Bits64() const { return Payload<uint64_t>(); }

  // The Boolean accessors leave their output unchanged when they answer false.
  bool GetDouble(double& out) const;
  bool GetUInt32(uint32_t& out) const;
  bool GetAnsiChars(const char*& out) const;
  bool GetUnicodeChars(const char16_t*& out) const;
  bool GetRawBytes(const uint8_t*& bytes, uint32_t& length) const;
  String GetAnsiString() const;
  WString GetWideString() const;
  WString AsWideString() const;
  const FlexData& GetFlexData() const;
  VarData ToPlainValue() const;

  bool ToBool() const;
  double ToDouble() const;
  // ToDouble truncated toward zero; a NaN gives 0, values beyond the range saturate.
  int32_t ToLong() const;
  int Compare(const VarData& other) const;

  // Dictionaries (kind 0x100C; any other kind raises TypeErrorException).
  VarData& operator[](const VarData& key);
  const VarData* Lookup(const VarData& key) const;
  void Erase(const VarData& key);
  bool Contains(const VarData& key) const;
  Iterator End() const;
  Iterator Find(const VarData& key) const;

  // Vectors. SetElement makes any other value a vector holding it as element 0 first.
  void SetElement(uint32_t index, const VarData& value);
  // The element count of a vector and a copy of one element (the empty value past the end);
  // other kinds raise TypeErrorException.
  uint32_t ElementCount() const;
  VarData GetElement(uint32_t index) const;

  // Gives a shared dictionary or vector an object of its own.
  void MakeUnique();

  // Converts in place to the kind in the low 16 bits of target (3, 0x1006, 0x100C or
  // 0x1013); a value already of that kind stays as it is; other targets raise
  // UnableToConvert.
  void ConvertTo(uint32_t target);

 private:
  template <typename T>
  T Payload() const {
    T value;
    std::memcpy(&value, payload_, sizeof value);
    return value;
  }
  template <typename T>
  void SetPayload(uint32_t type, T value) {
    static_assert(sizeof(T) <= 8);
    type_ = type;
    std::memset(payload_, 0, sizeof payload_);
    std::memcpy(payload_, &value, sizeof value);
  }
  IDictionaryGuts* Dictionary() const;  // TypeErrorException unless a dictionary

  uint32_t type_ = kEmpty;
  uint8_t payload_[8] = {};
};

static_assert(sizeof(VarData) == 12 && alignof(VarData) == 4);

}  // namespace kv::hbq
