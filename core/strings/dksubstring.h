// DKSubString: a resizable view of a piece of text in whichever storage holds it.
#pragma once

#include <cstdarg>

#include "base/dktypes.h"

// Where a self-contained text keeps its characters: the inline buffer while they fit in
// fewer than 256 bytes, else the host string it spilled into.
struct DKSubStringSpill {
  int32 inHandle;
  LStrHandle handle;
  char inlineText[256];
};

// A view of data and length over one kind of storage (m_class). The printf engine reads a
// view as a pointer to the characters followed by the 32-bit length, so the field order is
// fixed. A view holds addresses inside its storage: change the storage only through it.
class DKSubString {
 public:
  enum : int32 {
    kFixed = 1,
    kPStrBuffer = 4,
    kCBuffer = 5,
    kLStrVariable = 10,
    kPStrInHandle = 11,
    kSpilling = 12,
  };

  // A fixed piece of text: it can be read, never resized or changed.
  static DKSubString Fixed(const char* data, int32 length);
  // The current text of a host string as a fixed piece.
  static DKSubString Fixed(LStrHandle text);
  // A view without owner tagged with another storage class: the fixed kinds 2, 3 and 7
  // (not resizable; an equal-size Replace writes through), or a class Resize does not know.
  static DKSubString WithClass(char* data, int32 length, int32 storageClass);
  // length characters in a C buffer of capacity bytes; a terminator follows every resize.
  static DKSubString OverCBuffer(char* buffer, int32 length, int32 capacity);
  // A 256-byte PStr buffer; at most 254 characters so that a terminator fits after them.
  static DKSubString OverPStrBuffer(PStr buffer);
  // A host string variable: resizing makes, resizes or frees its handle.
  static DKSubString OverLStr(LStrHandle* variable);
  // A PStr inside the handle in *handle (one string of a list, say): resizing moves the
  // bytes after it and grows or shrinks the handle by the difference.
  static DKSubString OverPStrInHandle(UHandle* handle, PStr item);

  DKSubString(const DKSubString&) = delete;
  DKSubString& operator=(const DKSubString&) = delete;

  char* Data() const { return m_data; }
  int32 Length() const { return m_length; }
  int32 StorageClass() const { return m_class; }

  // 0, 1 for a length the storage cannot hold (or a negative one), or the memory
  // manager's code. On failure the text is unchanged.
  MgErr Resize(int32 n);

  MgErr Set(const char* bytes, int32 n);
  MgErr Set(const DKSubString& other);
  MgErr Set(LStrHandle text);
  MgErr Set(const char* cstr);
  // Replaces the text with UTF-16 text converted to code page 1252. A count below 1 takes
  // the length from the text's own prefix: the unsigned 32-bit byte count stored just
  // before the characters, as in a COM string.
  MgErr SetWide(const char16_t* text, int32 count);

  // Replaces removed characters at `at` (below 0 or beyond the length: the end) by count
  // bytes of src, or by count unset bytes when src is null.
  MgErr Replace(const char* src, int32 count, int32 at, int32 removed);
  MgErr ReplaceWide(const char16_t* text, int32 count, int32 at, int32 removed);
  MgErr Insert(const char* bytes, int32 count, int32 at) { return Replace(bytes, count, at, 0); }
  MgErr Append(const char* bytes, int32 count) { return Insert(bytes, count, m_length); }
  MgErr Append(const char* cstr);
  MgErr Append(const DKSubString& other) { return Append(other.m_data, other.m_length); }

  // An empty view gives -1 against a nonempty text and 0 against an empty one; an empty
  // text gives 1; else the difference of the first differing bytes, then length - count.
  int32 Compare(const char* bytes, int32 count) const;
  int32 Compare(const DKSubString& other) const { return Compare(other.m_data, other.m_length); }
  // As Compare, with both sides lower-cased character by character.
  int32 CompareNoCase(const char* bytes, int32 count) const;
  int32 CompareNoCase(const DKSubString& other) const {
    return CompareNoCase(other.m_data, other.m_length);
  }

  // min(length, size - 1) characters and a terminator; size below 1 writes nothing: 1.
  MgErr CopyToCStr(char* buffer, int32 size) const;

 protected:
  union Owner {
    void* none;
    PStr pstr;
    int32 capacity;
    LStrHandle* lstr;
    UHandle* handle;
    DKSubStringSpill* spill;
  };

  DKSubString(char* data, int32 length, int32 storageClass, Owner owner)
      : m_data(data), m_length(length), m_class(storageClass), m_owner(owner) {}

 private:
  friend struct DKSubStringLayout;

  MgErr ResizePStrBuffer(int32 n);
  MgErr ResizeCBuffer(int32 n);
  MgErr ResizeLStr(int32 n);
  MgErr ResizePStrInHandle(int32 n);
  MgErr ResizeSpilling(int32 n);
  void FollowLStr(LStrHandle h);
  // Whether bytes lie anywhere in the storage that a resize may move or overwrite.
  bool InStorage(const char* bytes, int32 n) const;

  char* m_data;
  int32 m_length;
  int32 m_charSize = 1;
  int32 m_class;
  Owner m_owner;
};

// A self-contained text, empty at first, with its own 256-byte buffer that spills into a
// host string it owns.
class DKSubStringBuffer final : public DKSubString {
 public:
  DKSubStringBuffer();
  ~DKSubStringBuffer();

  // Whether the text has spilled into a host string.
  bool InHandle() const { return m_spill.inHandle != 0; }

 private:
  DKSubStringSpill m_spill;
};

// Formats into the view: appends when append is true, else replaces the text. The text is
// formatted before the view changes, so arguments may point into the view's own text.
// 1 for no view, a failed format or when an append cannot make room; 2 when there is no
// memory to format into; else Resize's code. On failure the view is as it was.
MgErr DKSubStringVPrintf(DKSubString* view, const char* format, va_list args, bool append);
// Appends the formatted text.
MgErr DKSubStringPrintf(DKSubString* view, const char* format, ...);
