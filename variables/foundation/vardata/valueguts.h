// The value objects of the Orbel value library: their interfaces in slot order, the interface
// identifiers they answer, the library's factory functions and its KeyErrorException.
#pragma once

#include <cstdint>
#include <exception>

namespace kv::hbq {

class AbsTime;
class FlexData;
class VarData;

struct OrbelGuid {
  uint32_t data1;
  uint16_t data2;
  uint16_t data3;
  uint8_t data4[8];
  friend bool operator==(const OrbelGuid&, const OrbelGuid&) = default;
};
static_assert(sizeof(OrbelGuid) == 16);

inline constexpr OrbelGuid kAnsiTextInterface{
    0xCC498482, 0x9CDC, 0x11D1, {0x9A, 0xA3, 0x00, 0x00, 0xC0, 0xFB, 0x83, 0xD0}};
inline constexpr OrbelGuid kUnicodeTextInterface{
    0xCC498483, 0x9CDC, 0x11D1, {0x9A, 0xA3, 0x00, 0x00, 0xC0, 0xFB, 0x83, 0xD0}};
inline constexpr OrbelGuid kRawBytesInterface{
    0xDFDA5DA0, 0xD895, 0x11D1, {0x86, 0xBF, 0x00, 0xA0, 0x24, 0x6D, 0xF4, 0x48}};

// The refusal result of QueryInterface.
inline constexpr int32_t kNoSuchInterface = static_cast<int32_t>(0x80004002u);

// Slots 1 to 6, common to every value object. Objects are released, never deleted.
class IValueGuts {
 public:
  virtual int32_t QueryInterface(const OrbelGuid& iid, void** out) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;  // the count that remains
  virtual bool BooleanValue() = 0;
  virtual double NumberValue() = 0;
  // Only called with an object of the same kind.
  virtual int32_t Compare(IValueGuts* other) = 0;

 protected:
  ~IValueGuts() = default;
};

// A text object, ANSI (char) or Unicode (char16_t); the characters are terminated.
template <typename C>
class ITextGuts : public IValueGuts {
 public:
  virtual const C* Characters() = 0;  // slot 7
  virtual uint32_t Length() = 0;      // slot 8, in characters

 protected:
  ~ITextGuts() = default;
};

// The raw-bytes interface, obtained through QueryInterface.
class IRawBytesGuts : public IValueGuts {
 public:
  virtual bool GetBytes(const uint8_t** bytes, uint32_t* length) = 0;  // slot 7

 protected:
  ~IRawBytesGuts() = default;
};

class ITimeGuts : public IValueGuts {
 public:
  virtual void GetTime(AbsTime* out) = 0;  // slot 7

 protected:
  ~ITimeGuts() = default;
};

class IHostVariantGuts : public IValueGuts {
 public:
  // slot 7: the host type descriptor (its length in 16-bit words) and the flattened data.
  virtual void GetData(const uint16_t** descriptor, uint32_t* descriptorWords,
                       const uint8_t** data, uint32_t* dataLength) = 0;

 protected:
  ~IHostVariantGuts() = default;
};

class IFlexDataGuts : public IValueGuts {
 public:
  virtual const FlexData* GetFlexData() = 0;  // slot 7
  virtual void Reserved8() {}
  virtual void Reserved9() {}
  // slot 10: the value as a plain VarData; a block the library cannot read raises
  // UnableToConvert or SyntaxError.
  virtual void PlainValue(VarData* out) = 0;

 protected:
  ~IFlexDataGuts() = default;
};

class IVectorGuts : public IValueGuts {
 public:
  virtual void Reserved7() {}
  // slot 8: a copy of value at index; the elements before it that were never set are empty.
  virtual void SetElement(uint32_t index, const VarData* value) = 0;
  virtual void Reserved9() {}
  virtual IVectorGuts* Clone() = 0;  // slot 10
  // Slots 11 and 12, the library's own: the element count and an element (null past the end).
  virtual uint32_t Size() = 0;
  virtual const VarData* Element(uint32_t index) = 0;

 protected:
  ~IVectorGuts() = default;
};

// A position in a dictionary; slots 2 and 4 to 7 are the library's own.
class IDictionaryIterator {
 public:
  virtual void Destroy() = 0;
  virtual void Reserved2() {}
  virtual VarData* Current() = 0;  // null at the end
  virtual void Reserved4() {}
  virtual void Reserved5() {}
  virtual void Reserved6() {}
  virtual void Reserved7() {}
  virtual bool Equals(IDictionaryIterator* other) = 0;

 protected:
  ~IDictionaryIterator() = default;
};

class IDictionaryGuts : public IValueGuts {
 public:
  virtual void Reserved7() {}
  virtual VarData* Lookup(const VarData* key) = 0;  // slot 8; null when missing
  virtual VarData* Entry(const VarData* key) = 0;   // slot 9; inserted empty when missing
  virtual void Reserved10() {}
  virtual IDictionaryIterator* End() = 0;                      // slot 11
  virtual IDictionaryIterator* Find(const VarData* key) = 0;  // slot 12
  virtual void Erase(const VarData* key) = 0;                  // slot 13
  virtual bool Contains(const VarData* key) = 0;               // slot 14
  virtual IDictionaryGuts* Clone() = 0;                        // slot 15
  // slot 16: the whole dictionary as text, allocated by the library (free with wqd_free).
  virtual char16_t* Text() = 0;
  virtual uint32_t Size() = 0;  // slot 17, the library's own

 protected:
  ~IDictionaryGuts() = default;
};

}  // namespace kv::hbq

// The value library's failure of a dictionary read.
class KeyErrorException : public std::exception {
 public:
  const char* what() const noexcept override { return "KeyError"; }
};

// The value library's functions. Each factory returns a new object holding one reference.
extern "C" {
kv::hbq::IValueGuts* NewAnsiGuts(const char* text);
kv::hbq::IValueGuts* NewUnicodeGuts(const char16_t* text);
kv::hbq::IValueGuts* NewAnsiGutsLen(const char* text, uint32_t length);
kv::hbq::IValueGuts* NewUnicodeGutsLen(const char16_t* text, uint32_t length);
kv::hbq::IValueGuts* NewVectorGuts();
kv::hbq::IValueGuts* NewVarDataDictionary();
kv::hbq::IValueGuts* NewVarDataSSTimeValue(const kv::hbq::AbsTime* time);
kv::hbq::IValueGuts* NewVarDataFlexDataFromVarData(const kv::hbq::VarData* value);
void wqd_free(void* memory);

// The library's own makers of the kinds that otherwise only arrive from the network.
kv::hbq::IValueGuts* NewRawBytesGuts(const uint8_t* bytes, uint32_t length);
kv::hbq::IValueGuts* NewVarDataTimeValue(const kv::hbq::AbsTime* time);
kv::hbq::IValueGuts* NewVarDataDKVariant(const uint16_t* descriptor, uint32_t descriptorWords,
                                         const uint8_t* data, uint32_t dataLength);
}
