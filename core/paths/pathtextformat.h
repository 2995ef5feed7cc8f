// The three path text forms: writers (Windows, UNIX, platform-independent) and readers.
#pragma once

#include <string>

#include "base/dktypes.h"

// Only referenced through WritePathText, which reads its depth, kind and last element.
class PathRef;

// Writers: one is made for one conversion. Slot order as below.
class PathTextFormat {
 public:
  using StringType = std::string;
  virtual ~PathTextFormat() = default;
  // count is the path's number of elements, 0 for a root alone. WritePathText calls exactly one
  // Begin method before any name.
  virtual void BeginAbsolute(StringType& out, int32 count);
  virtual void BeginRelative(StringType& out, int32 count);
  // WritePathText passes an empty text here.
  virtual void BeginUNC(StringType& out, const StringType& text, int32 count);
  // index counts from 0, starting at the element just under the root.
  virtual void AppendName(StringType& out, const StringType& name, int32 index);
  virtual void AppendSeparator(StringType& out);
  // Called instead of AppendName for an element whose name is empty, the up marker.
  virtual void AppendUp(StringType& out, int32 index, int32 count);
  // Called once, after the last element, and only when count is above 0.
  virtual void End(StringType& out, int32 count);

 protected:
  // Set by the absolute start and read by End and the Windows AppendName. Nothing resets it, so a
  // writer serves one path.
  bool isAbsolute = false;
  // Set only by the base BeginUNC. The platform-independent AppendName reads it to rewrite the
  // first element.
  bool isUNC = false;
};

class PathTextFormatUNIX : public PathTextFormat {
 public:
  void BeginAbsolute(StringType& out, int32 count) override;
  void BeginRelative(StringType& out, int32 count) override;
  void AppendSeparator(StringType& out) override;
  void AppendUp(StringType& out, int32 index, int32 count) override;
  void End(StringType& out, int32 count) override;
};

class PathTextFormatPlatformIndependent : public PathTextFormatUNIX {
 public:
  void BeginAbsolute(StringType& out, int32 count) override;
  void BeginRelative(StringType& out, int32 count) override;
  void AppendName(StringType& out, const StringType& name, int32 index) override;
};

class PathTextFormatWin : public PathTextFormat {
 public:
  void BeginAbsolute(StringType& out, int32 count) override;
  void BeginRelative(StringType& out, int32 count) override;
  void BeginUNC(StringType& out, const StringType& text, int32 count) override;
  void AppendName(StringType& out, const StringType& name, int32 index) override;
  void AppendSeparator(StringType& out) override;
  void AppendUp(StringType& out, int32 index, int32 count) override;
};

// Writes a path with a writer: 0, or 1 for a kind-3 path that has an element.
MgErr WritePathText(const PathRef& path, PathTextFormat& format, std::string& out);

namespace WidePathFormat {

// Larger than any byte index of a text, so it cannot be confused with a real position.
constexpr size_t kNone = ~size_t{0};

// A reader walks a text element by element. Positions are byte indexes, kNone for none.
class PathFormatReader {
 public:
  using StringType = std::string;
  // Walk a text with Begin, then, while More, call Current and Advance. The iterator holds only a
  // pointer to its reader, so it must not outlive the reader.
  struct Iterator {
    const PathFormatReader* reader;
    size_t position;
    size_t length;
    bool More() const { return reader->IsValid(position, length); }
    void Current(StringType& name) const { reader->GetElement(position, length, name); }
    void Advance() { reader->Next(position, length); }
  };

  PathFormatReader(const StringType& text, char separator) : text_(text), separator_(separator) {}
  virtual ~PathFormatReader() = default;
  // Returns 0 for absolute, 1 for relative and 2 for UNC, the same numbers as kPathAbsolute,
  // kPathRelative and kPathUNC.
  virtual int32 Kind() const = 0;
  virtual Iterator Begin() const;
  virtual void Next(size_t& position, size_t& length) const;
  virtual void First(size_t& position, size_t& length) const;
  virtual void GetElement(size_t position, size_t length, StringType& name) const;
  virtual bool IsValid(size_t position, size_t length) const;
  virtual bool IsSeparatorAt(size_t index) const;
  virtual size_t NextIndex(size_t index) const { return index + 1; }
  virtual size_t FirstElementStart() const;
  virtual size_t FindSeparator(size_t from) const;
  virtual bool Substring(size_t position, size_t length, StringType& out) const;

 protected:
  // True only for an index within the text, so kNone is never inside.
  bool Inside(size_t position) const { return position < text_.size(); }
  // This is a reference, so the text passed in must outlive the reader.
  const StringType& text_;
  char separator_;
};

class PathFormatReaderDotted : public PathFormatReader {
 public:
  using PathFormatReader::PathFormatReader;
  void Next(size_t& position, size_t& length) const override;
  void First(size_t& position, size_t& length) const override;
  void GetElement(size_t position, size_t length, StringType& name) const override;
  // Steps over empty and "." elements until a real element or the end.
  virtual void SkipDotAndEmpty(size_t& position, size_t& length) const;
};

class PathFormatReaderUnix : public PathFormatReaderDotted {
 public:
  explicit PathFormatReaderUnix(const StringType& text) : PathFormatReaderDotted(text, '/') {}
  int32 Kind() const override;
};

class PathFormatReaderPlatformIndependent : public PathFormatReaderDotted {
 public:
  explicit PathFormatReaderPlatformIndependent(const StringType& text)
      : PathFormatReaderDotted(text, '/') {}
  // Kind 2 means the first element holds the machine and share together.
  int32 Kind() const override;
  void First(size_t& position, size_t& length) const override;
  void GetElement(size_t position, size_t length, StringType& name) const override;

 protected:
  PathFormatReaderPlatformIndependent(const StringType& text, char separator)
      : PathFormatReaderDotted(text, separator) {}
  // The machine-and-share element of a UNC text at position 0, in the Windows form.
  void GetUNCElement(size_t length, StringType& name) const;
};

class PathFormatReaderWin : public PathFormatReaderPlatformIndependent {
 public:
  explicit PathFormatReaderWin(const StringType& text);
  // Computed once from the text in the constructor.
  int32 Kind() const override { return kind_; }
  void Next(size_t& position, size_t& length) const override;
  void First(size_t& position, size_t& length) const override;
  void GetElement(size_t position, size_t length, StringType& name) const override;
  // A leading backslash is not skipped here. "\foo" therefore has an empty first element, which
  // GetElement fills with the current drive letter.
  size_t FirstElementStart() const override { return 0; }
  // Like FindSeparator: kNone when the start is outside the text or no colon follows.
  virtual size_t FindColon(size_t from) const;

 private:
  int32 kind_;
};

}  // namespace WidePathFormat

// The writer or reader of a format name; nullptr for an unknown name.
bool IsPathFormatName(const char* formatName);
