// DKSubString: a resizable view of a piece of text in whichever storage holds it.
#include "strings/dksubstring.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "diagnostics/debugstream.h"
#include "format/printf.h"
#include "memory/heap.h"
#include "memory/memory.h"
#include "strings/chars.h"
#include "strings/codepage1252.h"
#include "strings/cstr.h"
#include "strings/detachedtext.h"
#include "strings/lstr.h"
#include "strings/pstr.h"

#undef DK_UNIT
#define DK_UNIT "strings"

// The asserts fix the field offsets the printf engine reads. On a 64-bit target: data at 0, length
// at 8, char size at 12, class at 16, and the owner at 24, since 20 is padded up to the pointer's
// alignment. On a 32-bit target the owner follows at 16 with no padding.
struct DKSubStringLayout {
  static_assert(std::is_standard_layout_v<DKSubString>);
  static_assert(offsetof(DKSubString, m_data) == 0);
  static_assert(offsetof(DKSubString, m_length) == sizeof(char*));
  static_assert(offsetof(DKSubString, m_charSize) == sizeof(char*) + 4);
  static_assert(offsetof(DKSubString, m_class) == sizeof(char*) + 8);
  static_assert(offsetof(DKSubString, m_owner) == (sizeof(void*) == 4 ? 16 : 24));
};

namespace {

// A PStr buffer keeps a terminator after the characters inside its 256 bytes.
constexpr int32 kPStrBufferMaxLength = kPStrMaxLength - 1;
// This is 256. ResizeSpilling keeps up to 255 characters inline, so a length of 256 or more is
// what spills into the handle.
constexpr int32 kInlineCapacity = sizeof(DKSubStringSpill::inlineText);

// The one place where DKSubStringVPrintf formats, with the core's printf engine. With out
// null only counts; otherwise writes at most size characters and a terminator into size + 1
// bytes. Returns the characters needed or written.
int32 FormatText(char* out, int32 size, const char* format, va_list args) {
  // The format's length is measured here because FormatToBuffer takes it as an argument rather
  // than finding the terminator itself.
  const auto length = static_cast<int32>(std::strlen(format));
  if (!out) return FormatToBuffer(nullptr, 0, format, length, args);
  const int32 written = FormatToBuffer(out, size, format, length, args);
  // written is at most size, so the terminator lands at the latest in the last of the size + 1
  // bytes.
  out[written] = '\0';
  return written;
}

// Room for a formatted text and its terminator: on the stack when it is short, else from the
// memory manager's heap.
class FormatScratch {
 public:
  FormatScratch() = default;
  ~FormatScratch() { dk::memory::HeapFree(large_); }
  FormatScratch(const FormatScratch&) = delete;
  FormatScratch& operator=(const FormatScratch&) = delete;

  // Room for n characters and a terminator; nullptr when there is no memory for it.
  char* Room(int32 n) {
    // A text of n characters needs n + 1 bytes. Up to 511 characters fit the 512-byte array, while
    // 512 characters take 513 bytes from the heap, which the destructor frees.
    if (n < static_cast<int32>(sizeof small_)) return small_;
    large_ = static_cast<char*>(dk::memory::HeapAllocate(static_cast<size_t>(n) + 1));
    return large_;
  }

 private:
  char small_[512];
  char* large_ = nullptr;
};

// The length of a wide text: the count, or below 1 the byte count stored before the text.
int32 WideLength(const char16_t* text, int32 count) {
  // Example: with count 0 and a prefix of 10 bytes, the length is 5 characters. The prefix is
  // unsigned, so it is capped at INT32_MAX.
  if (count >= 1) return count;
  if (!text) return 0;
  uint32 bytes;
  std::memcpy(&bytes, reinterpret_cast<const char*>(text) - sizeof bytes, sizeof bytes);
  return static_cast<int32>(std::min<uint32>(bytes / 2, INT32_MAX));
}

int32 LoweredByte(const char* s, int32 i) { return ToLowerChar(static_cast<uint8>(s[i])); }
int32 PlainByte(const char* s, int32 i) { return static_cast<uint8>(s[i]); }

template <typename ByteOf>
int32 CompareTexts(const char* a, int32 aLen, const char* b, int32 bLen, ByteOf byteOf) {
  if (aLen <= 0) return bLen > 0 ? -1 : 0;
  if (bLen <= 0) return 1;
  int32 common = std::min(aLen, bLen);
  for (int32 i = 0; i < common; ++i) {
    int32 diff = byteOf(a, i) - byteOf(b, i);
    if (diff != 0) return diff;
  }
  // Example: "ab" against "abc" matches on both common bytes and falls through to 2 - 3 = -1.
  return aLen - bLen;
}

void ReportBadReplace(int32 at, int32 removed, int32 length) {
  DK_DEBUG(kDbgSevError) << "BadParams";
  DK_DEBUG(kDbgSevTrace) << "Bad Params:at:" << at << "\tdstLen:" << removed << "\tSize:" << length
                         << " \n";
}

}  // namespace

DKSubString DKSubString::Fixed(const char* data, int32 length) {
  // A null data pointer forces length 0, and a negative length also becomes 0.
  return DKSubString(const_cast<char*>(data), data ? std::max(length, 0) : 0, kFixed,
                     Owner{.none = nullptr});
}

DKSubString DKSubString::Fixed(LStrHandle text) {
  return DKSubString(LStrChars(text), LStrLength(text), kFixed, Owner{.none = nullptr});
}

DKSubString DKSubString::WithClass(char* data, int32 length, int32 storageClass) {
  return DKSubString(data, data ? std::max(length, 0) : 0, storageClass, Owner{.none = nullptr});
}

DKSubString DKSubString::OverCBuffer(char* buffer, int32 length, int32 capacity) {
  capacity = buffer ? std::max(capacity, 0) : 0;
  // A buffer of capacity 16 holds at most 15 characters, so a length of 20 is clamped to 15. A
  // null buffer gets capacity 0 and length 0.
  length = std::clamp(length, 0, std::max(capacity - 1, 0));
  return DKSubString(buffer, length, kCBuffer, Owner{.capacity = capacity});
}

DKSubString DKSubString::OverPStrBuffer(PStr buffer) {
  // The length comes from the buffer's length byte, and the characters start one byte after it.
  return DKSubString(reinterpret_cast<char*>(buffer + 1), buffer[0], kPStrBuffer,
                     Owner{.pstr = buffer});
}

DKSubString DKSubString::OverLStr(LStrHandle* variable) {
  // A missing variable or handle gives no data and length 0; ResizeLStr later refuses a missing
  // variable.
  LStrHandle h = variable ? *variable : nullptr;
  return DKSubString(LStrChars(h), LStrLength(h), kLStrVariable, Owner{.lstr = variable});
}

DKSubString DKSubString::OverPStrInHandle(UHandle* handle, PStr item) {
  return DKSubString(reinterpret_cast<char*>(item + 1), item[0], kPStrInHandle,
                     Owner{.handle = handle});
}

MgErr DKSubString::Resize(int32 n) {
  switch (m_class) {
    case kFixed:
    // Kinds 2, 3 and 7 are treated like kFixed here: readable and writable in place, but never
    // resized.
    case 2:
    case 3:
    case 7:
      return kArgErr;
    case kPStrBuffer:
      return ResizePStrBuffer(n);
    case kCBuffer:
      return ResizeCBuffer(n);
    case kLStrVariable:
      return ResizeLStr(n);
    case kPStrInHandle:
      return ResizePStrInHandle(n);
    case kSpilling:
      return ResizeSpilling(n);
    default:
      DK_DEBUG(kDbgSevWarn) << "DKSubString::Resize: Unknown m_class (" << m_class << ")";
      return kArgErr;
  }
}

MgErr DKSubString::ResizePStrBuffer(int32 n) {
  // At most 254 characters: with 254, the terminator goes to p[255], the last of the 256 bytes.
  if (n < 0 || n > kPStrBufferMaxLength) return kArgErr;
  PStr p = m_owner.pstr;
  p[0] = static_cast<uint8>(n);
  p[1 + n] = '\0';
  m_data = reinterpret_cast<char*>(p + 1);
  m_length = n;
  return kNoErr;
}

MgErr DKSubString::ResizeCBuffer(int32 n) {
  // With a capacity of 16, n may be up to 15, and the terminator then goes to m_data[15].
  if (n < 0 || n > m_owner.capacity - 1) return kArgErr;
  m_data[n] = '\0';
  m_length = n;
  return kNoErr;
}

void DKSubString::FollowLStr(LStrHandle h) {
  m_data = LStrChars(h);
  m_length = LStrLength(h);
}

MgErr DKSubString::ResizeLStr(int32 n) {
  if (n < 0 || !m_owner.lstr) return kArgErr;
  // An n of 0 frees the handle, and FollowLStr then leaves data null and length 0.
  MgErr err = LStrSetSize(m_owner.lstr, n);
  // Even a failed resize may have moved the handle's data.
  FollowLStr(*m_owner.lstr);
  return err;
}

MgErr DKSubString::ResizePStrInHandle(int32 n) {
  // 255 is the most the item's length byte can record.
  if (n < 0 || n > kPStrMaxLength || !m_owner.handle || !*m_owner.handle) return kArgErr;
  DSHandle h = *m_owner.handle;
  char* base = reinterpret_cast<char*>(*h);
  int32 offset = static_cast<int32>(m_data - base);
  int32 total = static_cast<int32>(DSHandleByteSize(h));
  int32 end = offset + m_length;
  // An offset below 1 would put the length byte before the block, and an end past total means the
  // item no longer lies inside it.
  if (offset < 1 || end > total) return kArgErr;
  int32 tail = total - end;
  MgErr err = kNoErr;
  // Example: a 20-byte handle with the item's characters at offset 5 and length 3 gives end 8 and
  // tail 12. Growing to 6 makes the handle 23 bytes and moves the 12 tail bytes from 8 to 11. The
  // move happens only once the handle has grown.
  if (n > m_length) {
    err = DSSetHandleSize(h, static_cast<uint32>(total + n - m_length));
    base = reinterpret_cast<char*>(*h);
    if (!err) MoveBlock(base + end, base + offset + n, static_cast<size_t>(tail));
  } else if (n < m_length) {
    // The dropped characters are rotated behind the tail so that a failed shrink can
    // rotate them back.
    std::rotate(base + offset + n, base + end, base + total);
    int32 dropped = m_length - n;
    err = DSSetHandleSize(h, static_cast<uint32>(total - dropped));
    base = reinterpret_cast<char*>(*h);
    if (err) std::rotate(base + offset + n, base + total - dropped, base + total);
  }
  // The handle may have moved even when the size change failed, so m_data is rebased before any
  // error returns.
  m_data = base + offset;
  if (err) return err;
  m_length = n;
  // The item's length byte sits just before its characters.
  m_data[-1] = static_cast<char>(n);
  return kNoErr;
}

MgErr DKSubString::ResizeSpilling(int32 n) {
  if (n < 0) return kArgErr;
  DKSubStringSpill* spill = m_owner.spill;
  // Below 256 characters the text lives inline. Leaving the handle copies back at most n of the
  // old characters and frees the handle; while inline, no copy is needed.
  if (n < kInlineCapacity) {
    if (spill->inHandle) {
      MoveBlock(LStrChars(spill->handle), spill->inlineText,
                static_cast<size_t>(std::min(n, m_length)));
      LStrSetSize(&spill->handle, 0);
      spill->inHandle = 0;
    }
    m_data = spill->inlineText;
    m_length = n;
    return kNoErr;
  }
  // Already spilled: the handle is resized and the view follows its data, which may have moved
  // even on failure.
  if (spill->inHandle) {
    MgErr err = LStrSetSize(&spill->handle, n);
    FollowLStr(spill->handle);
    return err;
  }
  // First spill: the handle is made at the new size before the inline characters are copied into
  // it, so a failure leaves the inline text untouched.
  if (MgErr err = LStrSetSize(&spill->handle, n)) return err;
  MoveBlock(spill->inlineText, LStrChars(spill->handle), static_cast<size_t>(m_length));
  spill->inHandle = 1;
  FollowLStr(spill->handle);
  return kNoErr;
}

// Beyond the view's own text: the whole buffer of a fixed-size storage, whose terminator
// or inline copy a resize writes, and the whole block of a handle, which a resize moves.
bool DKSubString::InStorage(const char* bytes, int32 n) const {
  // The view's own characters always count, then the rest of the storage behind them.
  if (dk::Overlaps(bytes, n, m_data, m_length)) return true;
  switch (m_class) {
    case kPStrBuffer:
      return dk::Overlaps(bytes, n, m_owner.pstr, kPStrMaxLength + 1);
    case kCBuffer:
      // A C buffer is checked over its full capacity from m_data, since a resize writes its
      // terminator there.
      return dk::Overlaps(bytes, n, m_data, m_owner.capacity);
    case kLStrVariable: {
      LStrHandle h = m_owner.lstr ? *m_owner.lstr : nullptr;
      // The header and the characters of the host string both count, because a resize may move or
      // free the whole block.
      return h && *h && dk::Overlaps(bytes, n, *h, kLStrHeaderSize + LStrLength(h));
    }
    case kPStrInHandle: {
      UHandle h = m_owner.handle ? *m_owner.handle : nullptr;
      return h && *h && dk::Overlaps(bytes, n, *h, static_cast<int32>(DSHandleByteSize(h)));
    }
    case kSpilling:
      return dk::Overlaps(bytes, n, m_owner.spill->inlineText, kInlineCapacity);
    default:
      return false;
  }
}

MgErr DKSubString::Set(const char* bytes, int32 n) {
  if (n < 0 || (!bytes && n > 0)) return kArgErr;
  // Setting a view to its own text copies nothing; it only resizes to the same length.
  if (bytes == m_data && n == m_length) return Resize(n);
  dk::DetachedText detached;
  // Bytes inside the storage are copied aside before Resize can move or overwrite them. detached
  // keeps that copy alive until the MoveBlock below.
  if (InStorage(bytes, n)) {
    if (!detached.Assign(bytes, n)) return kMemFullErr;
    bytes = detached.Data();
  }
  if (MgErr err = Resize(n)) return err;
  if (n > 0) MoveBlock(bytes, m_data, static_cast<size_t>(n));
  return kNoErr;
}

MgErr DKSubString::Set(const DKSubString& other) { return Set(other.m_data, other.m_length); }

MgErr DKSubString::Set(LStrHandle text) { return Set(LStrChars(text), LStrLength(text)); }

MgErr DKSubString::Set(const char* cstr) { return Set(cstr, StrLen(cstr)); }

MgErr DKSubString::SetWide(const char16_t* text, int32 count) {
  count = WideLength(text, count);
  // The first conversion, with no output, only counts the bytes the text will take, so the view is
  // sized before anything is written.
  if (MgErr err = Resize(dk::WideToCp1252(text, count, nullptr))) return err;
  dk::WideToCp1252(text, count, m_data);
  return kNoErr;
}

MgErr DKSubString::Replace(const char* src, int32 count, int32 at, int32 removed) {
  // An out-of-range position means the end: with length 10, an at of 12 or -1 becomes 10.
  if (at < 0 || at > m_length) at = m_length;
  // The new length is computed in 64 bits, so a sum past INT32_MAX is refused instead of wrapping.
  int64 oldLength = m_length;
  if (removed < 0 || removed > m_length || at + int64{removed} > m_length || count < 0 ||
      oldLength - removed + count > INT32_MAX) {
    ReportBadReplace(at, removed, m_length);
    return kArgErr;
  }
  // Only kFixed is refused here. The other fixed kinds fail later in Resize, unless count equals
  // removed and nothing is resized.
  if (m_class == kFixed) {
    DK_DEBUG(kDbgSevTrace) << "Can't Change Fixed Strings!";
    return kArgErr;
  }
  dk::DetachedText detached;
  // When count equals removed, nothing is resized or shifted, so the source needs no copy.
  if (src && count != removed && InStorage(src, count)) {
    if (!detached.Assign(src, count)) return kMemFullErr;
    src = detached.Data();
  }
  int32 length = m_length;
  int32 newLength = length - removed + count;
  // Example: length 10, at 3, removed 2 and count 5 give 13. After growing, the 5 tail bytes move
  // from 5 to 8, leaving room for src at 3.
  if (count > removed) {
    if (MgErr err = Resize(newLength)) return err;
    MoveBlock(m_data + at + removed, m_data + at + count,
              static_cast<size_t>(length - at - removed));
  } else if (count < removed) {
    if (!m_data) {
      DK_DEBUG(kDbgSevError) << "This shouldn't happen";
      return kArgErr;
    }
    // The removed characters are rotated behind the tail, where the resize drops them; a
    // failed resize rotates them back and leaves the text as it was.
    std::rotate(m_data + at + count, m_data + at + removed, m_data + length);
    if (MgErr err = Resize(newLength)) {
      std::rotate(m_data + at + count, m_data + newLength, m_data + length);
      return err;
    }
  }
  // A null src leaves count bytes unset for the caller to fill, as ReplaceWide does.
  if (src && count > 0) MoveBlock(src, m_data + at, static_cast<size_t>(count));
  return kNoErr;
}

MgErr DKSubString::ReplaceWide(const char16_t* text, int32 count, int32 at, int32 removed) {
  count = WideLength(text, count);
  // at is normalized the same way Replace does it, so the converted text is written exactly where
  // Replace made room.
  if (at < 0 || at > m_length) at = m_length;
  int32 converted = dk::WideToCp1252(text, count, nullptr);
  if (MgErr err = Replace(nullptr, converted, at, removed)) return err;
  dk::WideToCp1252(text, count, m_data + at);
  return kNoErr;
}

MgErr DKSubString::Append(const char* cstr) { return Append(cstr, StrLen(cstr)); }

int32 DKSubString::Compare(const char* bytes, int32 count) const {
  // A null text counts as empty, whatever count says.
  return CompareTexts(m_data, m_length, bytes, bytes ? count : 0, PlainByte);
}

int32 DKSubString::CompareNoCase(const char* bytes, int32 count) const {
  return CompareTexts(m_data, m_length, bytes, bytes ? count : 0, LoweredByte);
}

MgErr DKSubString::CopyToCStr(char* buffer, int32 size) const {
  if (!buffer || size < 1) {
    DK_DEBUG(kDbgSevError) << "Bad Arg";
    return kArgErr;
  }
  // Example: length 10 and size 4 copy 3 characters and put the terminator at buffer[3].
  int32 n = std::min(m_length, size - 1);
  if (n > 0) MoveBlock(m_data, buffer, static_cast<size_t>(n));
  buffer[n] = '\0';
  return kNoErr;
}

DKSubStringBuffer::DKSubStringBuffer()
    : DKSubString(m_spill.inlineText, 0, kSpilling, Owner{.spill = &m_spill}) {
  m_spill.inHandle = 0;
  m_spill.handle = nullptr;
}

// Setting the size to 0 disposes of the handle the text spilled into and leaves the variable null.
DKSubStringBuffer::~DKSubStringBuffer() { LStrSetSize(&m_spill.handle, 0); }

MgErr DKSubStringVPrintf(DKSubString* view, const char* format, va_list args, bool append) {
  if (!view) {
    DK_DEBUG(kDbgSevError) << "Bad string ptr";
    return kArgErr;
  }
  if (!format) return kArgErr;
  va_list measureArgs;
  // Measuring consumes a va_list, so it works on a copy and args stays unread for the second pass.
  va_copy(measureArgs, args);
  int32 n = FormatText(nullptr, 0, format, measureArgs);
  va_end(measureArgs);
  // A negative count from the engine is treated as a format error.
  if (n < 0) return kArgErr;
  int32 oldLength = append ? view->Length() : 0;
  // An append whose total would pass INT32_MAX is refused.
  if (n > INT32_MAX - oldLength) return kArgErr;
  // The text is formatted aside before the view changes: an argument may point into the
  // view's own text, which the resize moves, and a failure must leave the view as it was.
  FormatScratch scratch;
  char* text = scratch.Room(n);
  if (!text) return kMemFullErr;
  // The second pass must give exactly the measured count. A mismatch is refused before the view
  // changes.
  if (FormatText(text, n, format, args) != n) return kArgErr;
  MgErr err = view->Resize(oldLength + n);
  // On an append, a length other than oldLength + n means the resize did not take. That case
  // returns 1 ahead of the resize's own code.
  if (append && view->Length() != oldLength + n) {
    DK_DEBUG(kDbgSevError) << "DKSubStringPrintf error";
    return kArgErr;
  }
  if (err) return err;
  // The text goes after any kept characters: at 0 when replacing, at oldLength when appending.
  if (n > 0) MoveBlock(text, view->Data() + oldLength, static_cast<size_t>(n));
  return kNoErr;
}

MgErr DKSubStringPrintf(DKSubString* view, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // This always appends; replacing goes through DKSubStringVPrintf with append false.
  MgErr err = DKSubStringVPrintf(view, format, args, true);
  va_end(args);
  return err;
}
