// StringBase: the foundation's string in a wide (UTF-16) and a narrow (ANSI code page) form,
// always terminated, in blocks of the task allocator, with its growth and shrink rules.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <type_traits>

#include "coretypes/taskmem.h"

namespace kv::hbq {

// -1, 0 or 1: the user's locale ordering of the two ranges, ignoring letter case.
int LocaleCompare(const char* a, std::size_t aLength, const char* b, std::size_t bLength);
int LocaleCompare(const char16_t* a, std::size_t aLength, const char16_t* b,
                  std::size_t bLength);

namespace detail {

// The range converted with the named code page into a new task-allocator block of
// *length + 1 characters, terminated. Widening raises WinError when the system cannot
// convert; narrowing gives the empty text then. A name the system does not know raises
// InvalidLocale.
char16_t* ConvertText(const char* first, const char* last, const char* codePage,
                      std::size_t* length);
char* ConvertText(const char16_t* first, const char16_t* last, const char* codePage,
                  std::size_t* length);

// OutOfRange2 "String offset out of range", thrown from file and line.
[[noreturn]] void ThrowStringOffsetOutOfRange(const char* file, unsigned line);

}  // namespace detail

// C is this string's character, D the other width's; E takes no part.
template <typename C, typename D, typename E>
class StringBase {
 public:
  using value_type = C;
  using size_type = std::size_t;
  using Other = StringBase<D, C, E>;
  static constexpr size_type npos = static_cast<size_type>(-1);

  StringBase() { InitCopy(nullptr, 0); }
  StringBase(const C* text) { InitCopy(text, text ? Measure(text) : 0); }  // NOLINT
  StringBase(const C* text, size_type count) { InitCopy(text, count); }
  StringBase(const C* first, const C* last) { InitCopy(first, static_cast<size_type>(last - first)); }
  StringBase(size_type count, C ch) {
    begin_ = Allocate(count);
    std::fill(begin_, begin_ + count, ch);
    end_ = capacityEnd_ = begin_ + count;
    *end_ = C();
  }
  StringBase(const StringBase& other) { InitCopy(other.begin_, other.length()); }
  StringBase(const StringBase& a, const StringBase& b) {
    size_type aLength = a.length();
    size_type bLength = b.length();
    if (bLength > MaxLength() - aLength) throw BadAllocation();
    begin_ = Allocate(aLength + bLength);
    CopyChars(begin_, a.begin_, aLength);
    CopyChars(begin_ + aLength, b.begin_, bLength);
    end_ = capacityEnd_ = begin_ + aLength + bLength;
    *end_ = C();
  }
  // pos past the end of text raises OutOfRange2; count is cut to what text holds.
  StringBase(const StringBase& text, size_type pos, size_type count = npos) {
    size_type textLength = text.length();
    if (pos > textLength) detail::ThrowStringOffsetOutOfRange(__FILE__, __LINE__);
    InitCopy(text.begin_ + pos, std::min(count, textLength - pos));
  }
  // Text of the other width, converted with the ANSI code page.
  StringBase(const D* text) {  // NOLINT
    if (!text) {
      InitCopy(nullptr, 0);
      return;
    }
    const D* last = text;
    while (*last != D()) ++last;
    InitConverted(text, last);
  }
  StringBase(const D* first, const D* last) { InitConverted(first, last); }
  explicit StringBase(const Other& text) { InitConverted(text.c_str(), text.end()); }

  ~StringBase() {
    TaskMemFree(begin_);
    begin_ = nullptr;
  }

  StringBase& operator=(const StringBase& other) {
    if (other.begin_ != begin_) Assign(other.begin_, other.length());
    return *this;
  }
  StringBase& operator=(const C* text) {
    Assign(text, text ? Measure(text) : 0);
    return *this;
  }
  // The converted text is built in a new block before the old one is freed.
  StringBase& operator=(const D* text) {
    StringBase converted(text);
    swap(converted);
    return *this;
  }

  StringBase& append(size_type count, C ch) {
    size_type oldLength = length();
    if (count > MaxLength() - oldLength) throw BadAllocation();
    Grow(oldLength + count);
    std::fill(begin_ + oldLength, begin_ + oldLength + count, ch);
    SetLength(oldLength + count);
    return *this;
  }
  // min(count, length of text - pos) characters of text from pos; pos past the end of text
  // raises OutOfRange2. A string may append itself.
  StringBase& append(const StringBase& text, size_type pos = 0, size_type count = npos) {
    size_type textLength = text.length();
    if (pos > textLength) detail::ThrowStringOffsetOutOfRange(__FILE__, __LINE__);
    AppendRange(text.begin_ + pos, std::min(count, textLength - pos));
    return *this;
  }
  StringBase& append(const C* text) {
    if (text) AppendRange(text, Measure(text));
    return *this;
  }
  StringBase& append(const C* text, size_type count) {
    AppendRange(text, count);
    return *this;
  }
  StringBase& operator+=(const StringBase& text) { return append(text); }
  StringBase& operator+=(const C* text) { return append(text); }
  StringBase& operator+=(C ch) { return append(1, ch); }

  // Removes min(count, length - pos) characters at pos; pos past the end raises OutOfRange2.
  StringBase& erase(size_type pos = 0, size_type count = npos) {
    size_type oldLength = length();
    if (pos > oldLength) detail::ThrowStringOffsetOutOfRange(__FILE__, __LINE__);
    size_type removed = std::min(count, oldLength - pos);
    MoveChars(begin_ + pos, begin_ + pos + removed, oldLength - pos - removed + 1);
    end_ -= removed;
    size_type newLength = length();
    size_type cap = capacity();
    if (cap > 2 * newLength || cap < newLength) ShrinkToLength();
    return *this;
  }

  // pos past the end raises OutOfRange2.
  StringBase substr(size_type pos = 0, size_type count = npos) const {
    return StringBase(*this, pos, count);
  }

  size_type find(C ch, size_type pos = 0) const {
    for (size_type i = pos; i < length(); ++i) {
      if (begin_[i] == ch) return i;
    }
    return npos;
  }
  size_type rfind(C ch, size_type pos = npos) const {
    if (empty()) return npos;
    for (size_type i = std::min(pos, length() - 1) + 1; i-- > 0;) {
      if (begin_[i] == ch) return i;
    }
    return npos;
  }
  size_type rfind(const StringBase& text, size_type pos = npos) const {
    size_type textLength = text.length();
    if (textLength > length()) return npos;
    if (textLength == 0) return std::min(pos, length());
    for (size_type i = std::min(pos, length() - textLength) + 1; i-- > 0;) {
      if (std::memcmp(begin_ + i, text.begin_, textLength * sizeof(C)) == 0) return i;
    }
    return npos;
  }

  // The locale comparison: -1, 0 or 1.
  int compare(const StringBase& other) const {
    return LocaleCompare(begin_, length(), other.begin_, other.length());
  }
  // Character codes taken as unsigned; a prefix is smaller by the difference of the lengths.
  std::int32_t compare_ordinal(const StringBase& other) const {
    using U = std::make_unsigned_t<C>;
    size_type common = std::min(length(), other.length());
    for (size_type i = 0; i < common; ++i) {
      U a = static_cast<U>(begin_[i]);
      U b = static_cast<U>(other.begin_[i]);
      if (a != b) return static_cast<std::int32_t>(a) - static_cast<std::int32_t>(b);
    }
    long long difference = static_cast<long long>(length()) - static_cast<long long>(other.length());
    return static_cast<std::int32_t>(std::clamp<long long>(difference, INT32_MIN, INT32_MAX));
  }

  size_type length() const { return static_cast<size_type>(end_ - begin_); }
  size_type size() const { return length(); }
  size_type capacity() const { return static_cast<size_type>(capacityEnd_ - begin_); }
  bool empty() const { return end_ == begin_; }
  const C* c_str() const { return begin_; }
  const C* data() const { return begin_; }
  // The address of the terminator.
  const C* end() const { return end_; }
  const C* begin() const { return begin_; }
  // No bounds test.
  C& operator[](size_type i) { return begin_[i]; }
  const C& operator[](size_type i) const { return begin_[i]; }
  std::basic_string_view<C> view() const { return {begin_, length()}; }

  void swap(StringBase& other) noexcept {
    std::swap(begin_, other.begin_);
    std::swap(end_, other.end_);
    std::swap(capacityEnd_, other.capacityEnd_);
  }

  friend StringBase operator+(const StringBase& a, const StringBase& b) { return StringBase(a, b); }
  friend bool operator==(const StringBase& a, const StringBase& b) { return a.compare(b) == 0; }
  friend bool operator!=(const StringBase& a, const StringBase& b) { return a.compare(b) != 0; }
  friend bool operator<(const StringBase& a, const StringBase& b) { return a.compare(b) < 0; }

 private:
  static constexpr size_type MaxLength() {
    return std::numeric_limits<size_type>::max() / sizeof(C) - 1;
  }
  static size_type Measure(const C* text) {
    const C* p = text;
    while (*p != C()) ++p;
    return static_cast<size_type>(p - text);
  }
  static void CopyChars(C* to, const C* from, size_type count) {
    if (count) std::memcpy(to, from, count * sizeof(C));
  }
  static void MoveChars(C* to, const C* from, size_type count) {
    if (count) std::memmove(to, from, count * sizeof(C));
  }
  // A block of capacity + 1 characters.
  static C* Allocate(size_type capacity) {
    return static_cast<C*>(TaskMemAlloc(CheckedBlockSize(capacity, sizeof(C), sizeof(C))));
  }

  bool Holds(const C* p) const {
    std::less_equal<const C*> le;
    return le(begin_, p) && le(p, end_);
  }
  void InitCopy(const C* text, size_type count) {
    begin_ = Allocate(count);
    CopyChars(begin_, text, count);
    end_ = capacityEnd_ = begin_ + count;
    *end_ = C();
  }
  void InitConverted(const D* first, const D* last) {
    size_type count = 0;
    begin_ = detail::ConvertText(first, last, "", &count);
    end_ = capacityEnd_ = begin_ + count;
  }
  void SetLength(size_type count) {
    end_ = begin_ + count;
    *end_ = C();
  }
  void Adopt(C* block, size_type count, size_type capacity) {
    begin_ = block;
    end_ = block + count;
    capacityEnd_ = block + capacity;
  }
  // Appends need room for newLength: 2n + 1 characters, else exactly n + 1 or BadAllocation.
  void Grow(size_type newLength) {
    if (newLength <= capacity()) return;
    size_type count = length();
    if (newLength <= (MaxLength() - 1) / 2) {
      if (void* block = TaskMemTryRealloc(begin_, (2 * newLength + 1) * sizeof(C))) {
        Adopt(static_cast<C*>(block), count, 2 * newLength);
        return;
      }
    }
    void* block = TaskMemRealloc(begin_, CheckedBlockSize(newLength, sizeof(C), sizeof(C)));
    Adopt(static_cast<C*>(block), count, newLength);
  }
  void AppendRange(const C* source, size_type count) {
    if (count == 0) return;
    size_type oldLength = length();
    if (count > MaxLength() - oldLength) throw BadAllocation();
    bool own = Holds(source);
    size_type offset = own ? static_cast<size_type>(source - begin_) : 0;
    Grow(oldLength + count);
    if (own) source = begin_ + offset;
    MoveChars(begin_ + oldLength, source, count);
    SetLength(oldLength + count);
  }
  // The block is resized to exactly count + 1 characters when count exceeds the capacity or
  // would leave more than half of it empty. Text from this string's own block is copied first.
  void Assign(const C* source, size_type count) {
    if (source && Holds(source)) {
      StringBase copy(source, count);
      Assign(copy.begin_, count);
      return;
    }
    size_type cap = capacity();
    if (count > cap || cap > 2 * count) {
      void* block = TaskMemRealloc(begin_, CheckedBlockSize(count, sizeof(C), sizeof(C)));
      Adopt(static_cast<C*>(block), 0, count);
    }
    CopyChars(begin_, source, count);
    SetLength(count);
  }
  // Gives back the room past the terminator; a block that cannot shrink is kept.
  void ShrinkToLength() {
    size_type count = length();
    if (capacity() == count) return;
    if (void* block = TaskMemTryRealloc(begin_, (count + 1) * sizeof(C))) {
      Adopt(static_cast<C*>(block), count, count);
    }
  }

  C* begin_;
  C* end_;
  C* capacityEnd_;
};

// The wide string: UTF-16 code units. The narrow string: bytes of the ANSI code page.
using WString = StringBase<char16_t, char, char16_t>;
using String = StringBase<char, char16_t, char16_t>;

static_assert(sizeof(WString) == 3 * sizeof(void*) && sizeof(String) == 3 * sizeof(void*));

}  // namespace kv::hbq
