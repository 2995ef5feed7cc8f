// Texts, raw bytes, times and host variants: value objects that never change after they are made.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "guts.h"
#include "time/absolutetime.h"

namespace kv::hbq::zevurov {

namespace {

// Orders the ranges element by element with operator<, and a proper prefix sorts first: "ab"
// against "abc" gives -1, and equal ranges give 0.
template <typename T>
int32_t CompareRanges(const T* a, size_t aLength, const T* b, size_t bLength) {
  if (std::lexicographical_compare(a, a + aLength, b, b + bLength)) return -1;
  if (std::lexicographical_compare(b, b + bLength, a, a + aLength)) return 1;
  return 0;
}

template <typename C>
class TextGuts final : public Guts<ITextGuts<C>> {
 public:
  // Copies length characters, so the caller's buffer may go away afterwards and zeros inside the
  // text are kept; iid_ is the one identifier QueryInterface answers.
  TextGuts(const C* text, size_t length, const OrbelGuid& iid) : text_(text, length), iid_(iid) {}
  bool BooleanValue() override { return !text_.empty(); }
  // The number that the text begins with, 0 when it begins with none.
  double NumberValue() override {
    // Each character at or above 0x80 becomes '?', which ends a number for strtod. strtod skips
    // leading white space, so " 12.5kg" gives 12.5 and "kg" gives 0.
    std::string narrow;
    for (C c : text_) narrow += (static_cast<uint32_t>(c) < 0x80) ? static_cast<char>(c) : '?';
    return std::strtod(narrow.c_str(), nullptr);
  }
  // other must be a TextGuts of the same character type, because the cast is not checked.
  int32_t Compare(IValueGuts* other) override {
    auto* text = static_cast<TextGuts*>(other);
    return CompareRanges(text_.data(), text_.size(), text->text_.data(), text->text_.size());
  }
  const C* Characters() override { return text_.c_str(); }
  uint32_t Length() override { return static_cast<uint32_t>(text_.size()); }

 private:
  // An ANSI text and a Unicode text each answer only the identifier that their maker passed in.
  bool Answers(const OrbelGuid& iid) const override { return iid == iid_; }
  std::basic_string<C> text_;
  OrbelGuid iid_;
};

// A byte string is true when it is not empty, and its number is always 0; the bytes are copied at
// construction.
class RawBytesGuts final : public Guts<IRawBytesGuts> {
 public:
  RawBytesGuts(const uint8_t* bytes, uint32_t length) : bytes_(bytes, bytes + length) {}
  bool BooleanValue() override { return !bytes_.empty(); }
  double NumberValue() override { return 0.0; }
  int32_t Compare(IValueGuts* other) override {
    auto& theirs = static_cast<RawBytesGuts*>(other)->bytes_;
    return CompareRanges(bytes_.data(), bytes_.size(), theirs.data(), theirs.size());
  }
  bool GetBytes(const uint8_t** bytes, uint32_t* length) override {
    *bytes = bytes_.data();
    *length = static_cast<uint32_t>(bytes_.size());
    return true;
  }

 private:
  bool Answers(const OrbelGuid& iid) const override { return iid == kRawBytesInterface; }
  std::vector<uint8_t> bytes_;
};

// TimeGuts and HostVariantGuts keep the base Answers, which returns false, so their QueryInterface
// answers no identifier.
class TimeGuts final : public Guts<ITimeGuts> {
 public:
  explicit TimeGuts(const AbsTime& time) : time_(time) {}
  // False only for a time equal to a default-made AbsTime.
  bool BooleanValue() override { return time_ != AbsTime(); }
  // The long double from ToLongDouble is narrowed to double.
  double NumberValue() override { return static_cast<double>(time_.ToLongDouble()); }
  int32_t Compare(IValueGuts* other) override {
    const AbsTime& theirs = static_cast<TimeGuts*>(other)->time_;
    return time_ < theirs ? -1 : theirs < time_ ? 1 : 0;
  }
  void GetTime(AbsTime* out) override { *out = time_; }

 private:
  AbsTime time_;
};

class HostVariantGuts final : public Guts<IHostVariantGuts> {
 public:
  HostVariantGuts(const uint16_t* descriptor, uint32_t words, const uint8_t* data,
                  uint32_t length)
      : descriptor_(descriptor, descriptor + words), data_(data, data + length) {}
  bool BooleanValue() override { return !data_.empty(); }
  double NumberValue() override { return 0.0; }
  // The descriptors decide first, and the data count only when the descriptors are equal:
  // descriptor {1,2} sorts before {1,3} whatever the data hold.
  int32_t Compare(IValueGuts* other) override {
    auto* theirs = static_cast<HostVariantGuts*>(other);
    if (int32_t order = CompareRanges(descriptor_.data(), descriptor_.size(),
                                      theirs->descriptor_.data(), theirs->descriptor_.size())) {
      return order;
    }
    return CompareRanges(data_.data(), data_.size(), theirs->data_.data(), theirs->data_.size());
  }
  void GetData(const uint16_t** descriptor, uint32_t* words, const uint8_t** data,
               uint32_t* length) override {
    *descriptor = descriptor_.data();
    *words = static_cast<uint32_t>(descriptor_.size());
    *data = data_.data();
    *length = static_cast<uint32_t>(data_.size());
  }

 private:
  std::vector<uint16_t> descriptor_;
  std::vector<uint8_t> data_;
};

// Counts the characters before the first zero, so the text must be zero-terminated.
template <typename C>
size_t TextLength(const C* text) {
  size_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // namespace

}  // namespace kv::hbq::zevurov

using kv::hbq::IValueGuts;
using namespace kv::hbq::zevurov;

extern "C" {

// Each maker returns an object whose count already starts at 1 and raises the live-object count;
// the caller releases that reference.
IValueGuts* NewAnsiGuts(const char* text) {
  return new TextGuts<char>(text, TextLength(text), kv::hbq::kAnsiTextInterface);
}

IValueGuts* NewUnicodeGuts(const char16_t* text) {
  return new TextGuts<char16_t>(text, TextLength(text), kv::hbq::kUnicodeTextInterface);
}

// The length forms take the count directly, so texts with zeros inside or without a terminator are
// allowed.
IValueGuts* NewAnsiGutsLen(const char* text, uint32_t length) {
  return new TextGuts<char>(text, length, kv::hbq::kAnsiTextInterface);
}

IValueGuts* NewUnicodeGutsLen(const char16_t* text, uint32_t length) {
  return new TextGuts<char16_t>(text, length, kv::hbq::kUnicodeTextInterface);
}

IValueGuts* NewRawBytesGuts(const uint8_t* bytes, uint32_t length) {
  return new RawBytesGuts(bytes, length);
}

// Both time makers build the same object from a copy of *time.
IValueGuts* NewVarDataSSTimeValue(const kv::hbq::AbsTime* time) { return new TimeGuts(*time); }

IValueGuts* NewVarDataTimeValue(const kv::hbq::AbsTime* time) { return new TimeGuts(*time); }

// descriptorWords counts 16-bit words and dataLength counts bytes; both arrays are copied.
IValueGuts* NewVarDataDKVariant(const uint16_t* descriptor, uint32_t descriptorWords,
                                const uint8_t* data, uint32_t dataLength) {
  return new HostVariantGuts(descriptor, descriptorWords, data, dataLength);
}

}  // extern "C"
