// The path text forms: the writers and the readers of the Windows, UNIX and
// platform-independent forms.
#include "paths/pathtextformat.h"

#include <cstring>
#include <vector>

#include "paths/currentfolder.h"
#include "paths/pathref.h"

// Writers.

void PathTextFormat::BeginAbsolute(StringType&, int32) { isAbsolute = true; }
// The base writer adds no leading marker for a relative path and leaves out exactly as the caller
// passed it.
void PathTextFormat::BeginRelative(StringType&, int32) {}
void PathTextFormat::BeginUNC(StringType&, const StringType&, int32) { isUNC = true; }
void PathTextFormat::AppendName(StringType& out, const StringType& name, int32) { out += name; }
void PathTextFormat::AppendSeparator(StringType&) {}
void PathTextFormat::AppendUp(StringType&, int32, int32) {}
// End is called once, after the last element. For an absolute path of one element it appends a
// separator. The base AppendSeparator ignores this, but the Windows writer inherits End and
// overrides AppendSeparator, so "C:" becomes "C:\".
void PathTextFormat::End(StringType& out, int32 count) {
  if (isAbsolute && count == 1) AppendSeparator(out);
}

// Every absolute UNIX text starts with "/". That "/" is also the whole text of an absolute path
// with no elements, because WritePathText stops right after the start when the depth is 0.
void PathTextFormatUNIX::BeginAbsolute(StringType& out, int32) {
  isAbsolute = true;
  out.assign(1, '/');
}
// A relative path with no elements is written as ".". Otherwise the text starts empty and names
// follow with no leading separator, e.g. "a/b".
void PathTextFormatUNIX::BeginRelative(StringType& out, int32 count) {
  if (count > 0)
    out.clear();
  else
    out.assign(1, '.');
}
void PathTextFormatUNIX::AppendSeparator(StringType& out) { out += '/'; }
// An empty element name is the up marker, so each one becomes "..". For example up, up, x gives
// "../../x".
void PathTextFormatUNIX::AppendUp(StringType& out, int32, int32) { out += ".."; }
void PathTextFormatUNIX::End(StringType&, int32) {}

// The UNIX start sets isAbsolute and writes "/". The text is then emptied for the root itself, so
// an absolute path with no elements is written as an empty text.
void PathTextFormatPlatformIndependent::BeginAbsolute(StringType& out, int32 count) {
  PathTextFormatUNIX::BeginAbsolute(out, count);
  if (count == 0) out.clear();
}
// There is no "." even for an empty relative path; relative texts differ from absolute ones only
// by lacking the leading "/".
void PathTextFormatPlatformIndependent::BeginRelative(StringType& out, int32) { out.clear(); }
// Only the first element of a UNC path is rewritten. Its backslashes become slashes, so a
// machine-and-share name \\m\s is written as //m/s; every other char is copied as it is.
void PathTextFormatPlatformIndependent::AppendName(StringType& out, const StringType& name, int32 index) {
  if (!(isUNC && index == 0)) {
    PathTextFormat::AppendName(out, name, index);
    return;
  }
  for (char c : name) out += c == '\\' ? '/' : c;
}

// The drive's colon comes later, from AppendName, which adds ':' after the first element.
void PathTextFormatWin::BeginAbsolute(StringType& out, int32) {
  isAbsolute = true;
  out.clear();
}
void PathTextFormatWin::BeginRelative(StringType& out, int32 count) {
  if (count == 0)
    out.assign(1, '.');
  else
    out.clear();
}
// This clears the text without setting isUNC. The first UNC element, which already holds machine
// and share in Windows form, is therefore copied unchanged.
void PathTextFormatWin::BeginUNC(StringType& out, const StringType&, int32) { out.clear(); }
// Only the first element of an absolute path gets ':'. Drive C becomes "C:". Together with End, a
// one-element path gives "C:\" and names C, Users give "C:\Users".
void PathTextFormatWin::AppendName(StringType& out, const StringType& name, int32 index) {
  PathTextFormat::AppendName(out, name, index);
  if (isAbsolute && index == 0) out += ':';
}
void PathTextFormatWin::AppendSeparator(StringType& out) { out += '\\'; }
void PathTextFormatWin::AppendUp(StringType& out, int32, int32) { out += ".."; }

// The writer is started according to the path kind, then the elements are walked. A null path
// becomes the literal "[NULLPath]" with no writer call. A kind-3 path is cleared and returns
// kArgErr when it has an element. At depth 0 the start alone is the text.
MgErr WritePathText(const PathRef& path, PathTextFormat& format, std::string& out) {
  const int32 n = path.Depth();
  switch (path.Kind()) {
    case kPathAbsolute: format.BeginAbsolute(out, n); break;
    case kPathRelative: format.BeginRelative(out, n); break;
    case kPathUNC: {
      const std::string spare;
      format.BeginUNC(out, spare, n);
      break;
    }
    case kPathNull:
      out = "[NULLPath]";
      return kNoErr;
    default:
      out.clear();
      return path.Element() ? kArgErr : kNoErr;
  }
  if (n == 0) return kNoErr;
  // Names are collected from the last element up, then written from the first.
  const PathItemElement* chain[256];
  std::vector<const PathItemElement*> deep;
  const PathItemElement** names = chain;
  if (n > 256) {
    deep.resize(n);
    names = deep.data();
  }
  const PathItemElement* e = path.Element();
  // The array is filled from the end by following parent links, so names[0] is the element just
  // under the root. For c in a/b/c, depth 3 gives names a, b, c.
  for (int32 i = n - 1; i >= 0; --i, e = e->parent) names[i] = e;
  for (int32 i = 0; i < n; ++i) {
    if (names[i]->name.empty())
      format.AppendUp(out, i, n);
    else
      format.AppendName(out, names[i]->name, i);
    // Separators go only between elements; after the last one End is called instead.
    if (i < n - 1)
      format.AppendSeparator(out);
    else
      format.End(out, n);
  }
  return kNoErr;
}

// Only these four exact names match, compared case-sensitively. A null name is never a format
// name.
bool IsPathFormatName(const char* formatName) {
  return formatName && (!std::strcmp(formatName, "pathref_display") ||
                        !std::strcmp(formatName, "pathref_commandline") ||
                        !std::strcmp(formatName, "pathref_unix") ||
                        !std::strcmp(formatName, "pathref_platformindependent"));
}

// Readers.

namespace WidePathFormat {

// The iterator starts with no position and gets its first element from First, which derived
// readers override.
PathFormatReader::Iterator PathFormatReader::Begin() const {
  Iterator it{this, kNone, kNone};
  First(it.position, it.length);
  return it;
}

// This steps past the current element and one separator. A last element with no separator after it
// runs to the end of the text. Past the end the length becomes 0, and IsValid stops the walk
// because the position lies outside the text.
void PathFormatReader::Next(size_t& position, size_t& length) const {
  position += length + 1;
  const size_t s = FindSeparator(position);
  if (s == kNone && Inside(position))
    length = text_.size() - position;
  else if (Inside(position))
    length = s - position;
  else
    length = 0;
}

// FirstElementStart skips a leading separator. An empty text or a lone separator gives no element,
// marked by kNone in both values.
void PathFormatReader::First(size_t& position, size_t& length) const {
  position = FirstElementStart();
  if (position == kNone) {
    length = kNone;
    return;
  }
  const size_t s = FindSeparator(position);
  length = (s == kNone ? text_.size() : s) - position;
}

void PathFormatReader::GetElement(size_t position, size_t length, StringType& name) const {
  Substring(position, length, name);
}

bool PathFormatReader::IsValid(size_t position, size_t length) const {
  return position != kNone && length != kNone && Inside(position) && length <= text_.size() - position;
}

bool PathFormatReader::IsSeparatorAt(size_t index) const {
  return Inside(index) && text_[index] == separator_;
}

size_t PathFormatReader::FirstElementStart() const {
  // A lone separator returns kNone, so for example "/" yields no elements at all.
  if (!text_.empty() && text_[0] == separator_) return text_.size() > 1 ? 1 : kNone;
  return text_.empty() ? kNone : 0;
}

size_t PathFormatReader::FindSeparator(size_t from) const {
  if (!Inside(from)) return kNone;
  const size_t s = text_.find(separator_, from);
  return s == StringType::npos ? kNone : s;
}

// The range is checked by comparing the length with the room left, which avoids overflow. Out of
// range, the name is left empty and false is returned.
bool PathFormatReader::Substring(size_t position, size_t length, StringType& out) const {
  if (position > text_.size() || length > text_.size() - position) {
    out.clear();
    return false;
  }
  out.assign(text_, position, length);
  return true;
}

// Empty and "." elements are dropped on every step, so "a//./b" yields a, then b.
void PathFormatReaderDotted::Next(size_t& position, size_t& length) const {
  PathFormatReader::Next(position, length);
  SkipDotAndEmpty(position, length);
}

// Leading dots are skipped only for a relative text (Kind 1); "./a" starts at a.
void PathFormatReaderDotted::First(size_t& position, size_t& length) const {
  PathFormatReader::First(position, length);
  if (Kind() == 1) SkipDotAndEmpty(position, length);
}

// ".." becomes the empty name the store uses as the up marker. Any other name is kept exactly as
// written.
void PathFormatReaderDotted::GetElement(size_t position, size_t length, StringType& name) const {
  PathFormatReader::GetElement(position, length, name);
  if (name == "..") name.clear();
}

// This calls the base Next directly, so the skipping does not recurse through the overriding Next.
void PathFormatReaderDotted::SkipDotAndEmpty(size_t& position, size_t& length) const {
  while (position != kNone && length != kNone && Inside(position) &&
         (length == 0 || (length == 1 && text_[position] == '.'))) {
    PathFormatReader::Next(position, length);
  }
}

int32 PathFormatReaderUnix::Kind() const {
  // An empty text counts as absolute.
  return text_.empty() || text_[0] == '/' ? 0 : 1;
}

// Texts of two to four chars starting with "/" are absolute, while "/" alone is relative. Longer
// texts are UNC only when they begin with "//" and contain a further '/'. For example "//m/s"
// gives 2 and "//abc" gives 0.
int32 PathFormatReaderPlatformIndependent::Kind() const {
  if (text_.empty()) return 0;
  if (text_[0] != '/') return 1;
  const size_t n = text_.size();
  if (n == 1) return 1;
  if (n <= 4) return 0;
  return text_[1] == '/' && text_.find('/', 2) != StringType::npos ? 2 : 0;
}

void PathFormatReaderPlatformIndependent::First(size_t& position, size_t& length) const {
  if (Kind() != 2) {
    PathFormatReaderDotted::First(position, length);
    return;
  }
  // The machine and the share are one element: up to the separator after the one that ends
  // the machine name.
  position = 0;
  // Kind 2 guarantees a '/' at index 2 or later, so machineEnd is found. With no share end, the
  // element runs to the end of the text. For "//m/s/d" the length is 5, the element is "//m/s",
  // and Next moves on to "d".
  const size_t machineEnd = FindSeparator(2);
  const size_t shareEnd = machineEnd == kNone ? kNone : FindSeparator(machineEnd + 1);
  length = shareEnd == kNone ? text_.size() : shareEnd;
}

// The two leading separators and the one ending the machine name become backslashes; later
// separators are kept. When the machine name has no ending separator, a backslash is appended. For
// example "//m/s" gives \\m\s.
void PathFormatReaderPlatformIndependent::GetUNCElement(size_t length, StringType& name) const {
  Substring(0, length, name);
  bool machineEnded = false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] != separator_) continue;
    if (i < 2) {
      name[i] = '\\';
    } else if (!machineEnded) {
      name[i] = '\\';
      machineEnded = true;
    }
  }
  if (!machineEnded) name += '\\';
}

void PathFormatReaderPlatformIndependent::GetElement(size_t position, size_t length,
                                                     StringType& name) const {
  if (position == 0 && Kind() == 2)
    GetUNCElement(length, name);
  else
    PathFormatReaderDotted::GetElement(position, length, name);
}

namespace {

// Returns 2 for UNC (a leading double backslash and at least 3 chars). Returns 0 for an empty
// text, a text starting with a backslash, or a drive form. Returns 1 otherwise. A colon counts
// only before the first backslash: "C:foo" gives 0 and "a\b:c" gives 1.
int32 WindowsKind(const std::string& text) {
  const size_t n = text.size();
  if (n >= 3 && text[0] == '\\' && text[1] == '\\') return 2;
  const size_t s = text.find('\\');
  if (s != std::string::npos && s >= 2 && text[s - 1] == ':') return 0;
  if (n == 0 || text[0] == '\\') return 0;
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return 1;
  if (s == std::string::npos) return 0;
  return colon < s ? 0 : 1;
}

}  // namespace

// The kind is fixed once, at construction.
PathFormatReaderWin::PathFormatReaderWin(const StringType& text)
    : PathFormatReaderPlatformIndependent(text, '\\'), kind_(WindowsKind(text)) {}

size_t PathFormatReaderWin::FindColon(size_t from) const {
  if (!Inside(from)) return kNone;
  const size_t c = text_.find(':', from);
  return c == StringType::npos ? kNone : c;
}

// For an absolute text the first element is cut at the first colon, or at the first backslash when
// there is no colon. So "C:\Users" starts with "C", and "\foo" starts with an empty element at 0.
void PathFormatReaderWin::First(size_t& position, size_t& length) const {
  PathFormatReaderPlatformIndependent::First(position, length);
  if (kind_ != 0 || position == kNone || length == kNone) return;
  size_t c = FindColon(0);
  if (c == kNone) c = FindSeparator(0);
  if (c == kNone) c = 0;
  // The drive is the text before the first colon.
  if (c >= position && c < position + length) length = c - position;
}

// s is taken from the whole text before stepping. An element that starts inside the colons after
// the drive is moved past them: in "C::foo" the step lands on ":foo" and shrinks to "foo". In
// "C:\Users" the empty element after the colon is skipped and Users follows.
void PathFormatReaderWin::Next(size_t& position, size_t& length) const {
  size_t s = FindSeparator(0);
  PathFormatReaderPlatformIndependent::Next(position, length);
  if (s == kNone) s = position + length;
  // The colons that follow a drive letter never start an element (C::foo gives C and foo).
  size_t e = s;
  const size_t colon = text_.find(':');
  if (colon != StringType::npos && colon < s) {
    e = colon;
    while (e < text_.size() && text_[e] == ':') ++e;
  }
  if (e > position && e < position + length) {
    length -= e - position;
    position = e;
  }
}

// Only the first element of an absolute or UNC text is special; all other elements use the dotted
// rule.
void PathFormatReaderWin::GetElement(size_t position, size_t length, StringType& name) const {
  if (position != 0 || kind_ == 1) {
    PathFormatReaderDotted::GetElement(position, length, name);
    return;
  }
  if (kind_ == 2) {
    GetUNCElement(length, name);
    return;
  }
  Substring(position, length, name);
  while (!name.empty() && name.back() == ':') name.pop_back();
  if (name.empty()) {
    // A text that begins with "\" or ":" names the current drive; a current folder on no
    // drive (a UNC folder) gives no letter, and the element stays empty.
    if (const char drive = CurrentDriveLetter()) name.assign(1, drive);
  }
}

}  // namespace WidePathFormat
