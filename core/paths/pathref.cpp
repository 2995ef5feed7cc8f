// PathRef: construction, assignment, validity, element access, append, text and the common
// ancestor of two paths.
#undef DK_UNIT
#define DK_UNIT "PathRef"

#include "paths/pathref.h"

#include <cctype>
#include <cstring>
#include <new>

#include "diagnostics/debugstream.h"
#include "diagnostics/dkexcept.h"
#include "paths/pathtextformat.h"

namespace {

// Throws with this file and the caller's line, so each caller passes __LINE__.
[[noreturn]] void Raise(MgErr code, const char* detail, int32 line) {
  throw DKExcept(code, detail, __FILE__, line);
}


// -1, 0 or 1 for two names: exactly (bytes, then length) or with every byte upper-cased.
int32 CompareNames(const std::string& a, const std::string& b, bool caseExact) {
  // Bytes are compared up to the shorter length, then the shorter name sorts first: "ab" against
  // "abc" gives -1, and "abc" against "ABD" without case gives -1 from 'C' < 'D'.
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int x = static_cast<unsigned char>(a[i]);
    int y = static_cast<unsigned char>(b[i]);
    if (!caseExact) {
      x = static_cast<unsigned char>(std::toupper(x));
      y = static_cast<unsigned char>(std::toupper(y));
    }
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// Takes its own reference on the element; the destructor gives it back.
PathRef::PathRef(PathItemElement* element) : element_(element) { ElementRetain(element_); }

// When GetStandard finds no root for the kind, element_ stays NULL and the path is invalid.
PathRef::PathRef(int32 kind) {
  PathItemElement* root = nullptr;
  if (GetStandard(kind, &root) == kNoErr) {
    element_ = root;
    ElementRetain(element_);
  }
}

PathRef::PathRef(const StringType& text, const char* formatName) {
  constexpr const char* kDetail = "PathRef from string constructor";
  if (!IsPathFormatName(formatName)) Raise(kNotSupportedErr, kDetail, __LINE__);
  // Each reader gives the path's kind and its names in order; the path starts at that kind's root
  // and grows through Append, so "." and ".." are handled there.
  auto read = [&](const WidePathFormat::PathFormatReader& reader) {
    *this = PathRef(reader.Kind());
    StringType name;
    for (auto it = reader.Begin(); it.More(); it.Advance()) {
      it.Current(name);
      Append(name);
    }
  };
  if (!std::strcmp(formatName, "pathref_unix"))
    read(WidePathFormat::PathFormatReaderUnix(text));
  else if (!std::strcmp(formatName, "pathref_platformindependent"))
    read(WidePathFormat::PathFormatReaderPlatformIndependent(text));
  else
    read(WidePathFormat::PathFormatReaderWin(text));
  // A text that reads but leaves an invalid path, such as a UNC root with no element, raises.
  if (!IsValid()) Raise(kArgErr, kDetail, __LINE__);
}

PathRef::PathRef(const PathRef& other) : element_(other.element_) { ElementRetain(element_); }

PathRef& PathRef::operator=(const PathRef& other) {
  if (this == &other) return *this;
  // The new element is retained before the old one is released, so assigning a path that shares
  // the element never drops its count to zero on the way.
  ElementRetain(other.element_);
  ElementRelease(element_);
  element_ = other.element_;
  // The display text is rebuilt only once it has been asked for.
  if (display_) Rebuild();
  return *this;
}

PathRef& PathRef::operator=(Path other) {
  if (!other) Raise(kArgErr, "PathRef=Path: NULL Path", __LINE__);
  return *this = *other;
}

PathRef::~PathRef() {
  ElementRelease(element_);
  delete display_;
}

bool PathRef::IsValid() const {
  // A NULL element, or a slot whose count has fallen to zero, makes no valid path.
  if (!element_ || element_->mReferences.load(std::memory_order_acquire) == 0) return false;
  switch (Kind()) {
    case kPathAbsolute:
    case kPathRelative: return true;
    // A UNC root alone is not a valid path; it needs at least one element below it.
    case kPathUNC: return element_->depth != 0;
    case kPathNull: return false;
    default:
      DK_DEBUG(kDbgSevWarn) << "Need to add sanity checking for other types";
      return false;
  }
}

bool PathRef::IsKind(int32 kind) const {
  PathItemElement* root = nullptr;
  if (GetStandard(kind, &root) != kNoErr || !root) return false;
  // The kind's root is looked for anywhere up the parent chain, not only at the top.
  for (const PathItemElement* e = element_; e; e = e->parent) {
    if (e == root) return true;
  }
  return false;
}

PathItemElement* PathRef::ElementAt(int32 index) const {
  const int32 depth = Depth();
  // With depth 3, index -1 becomes 2, the last element itself; index 0 walks up 2 parents.
  if (index < 0) index += depth;
  if (index < 0 || index >= depth) return nullptr;
  PathItemElement* e = element_;
  for (int32 up = depth - 1 - index; up > 0; --up) e = e->parent;
  return e;
}

PathRef PathRef::Parent() const {
  // A root, or a path with no element, gives the empty PathRef.
  if (!element_ || !element_->parent) return PathRef();
  return PathRef(element_->parent);
}

void PathRef::Append(const StringType& name) {
  constexpr const char* kDetail = "Append(PathRef::StringType)";
  if (name == ".") return;
  // The NULL path takes no element, and a path without element has nothing to hang one on.
  if (!element_ || Kind() == kPathNull) Raise(kArgErr, kDetail, __LINE__);
  const bool up = name.empty() || name == "..";
  // Going up takes the parent only from a named element that has one. At a root, or on an element
  // with the empty name, ".." and the empty name instead add an element with the empty name, so
  // relative "..\..\x" keeps two such elements before x.
  if (up && element_ && !element_->name.empty() && element_->parent) {
    PathItemElement* parent = element_->parent;
    // The parent is retained before the current element is released.
    ElementRetain(parent);
    ElementRelease(element_);
    element_ = parent;
  } else {
    static const StringType kUpMarker;
    // The found or new child already carries a reference for this path, so only the old element
    // needs releasing.
    PathItemElement* child = ElementFindOrCreateChild(element_, name == ".." ? kUpMarker : name);
    if (!child) Raise(kMemFullErr, kDetail, __LINE__);
    ElementRelease(element_);
    element_ = child;
  }
  if (display_) Rebuild();
}

MgErr PathRef::ToString(StringType* out, const char* formatName) const {
  if (!out) return kArgErr;
  if (!IsPathFormatName(formatName)) return kNotSupportedErr;
  // out is cleared before the writer fills it.
  out->clear();
  if (!std::strcmp(formatName, "pathref_unix")) {
    PathTextFormatUNIX writer;
    return WritePathText(*this, writer, *out);
  }
  if (!std::strcmp(formatName, "pathref_platformindependent")) {
    PathTextFormatPlatformIndependent writer;
    return WritePathText(*this, writer, *out);
  }
  PathTextFormatWin writer;
  return WritePathText(*this, writer, *out);
}

const PathRef::StringType& PathRef::DisplayText() const {
  if (!display_) {
    // Made on first use through the mutable pointer; from then on Append and assignment keep it
    // current.
    display_ = new StringType;
    const_cast<PathRef*>(this)->Rebuild();
  }
  return *display_;
}

void PathRef::Rebuild() {
  const MgErr err = ToString(display_, "pathref_display");
  if (err != kNoErr) {
    // On failure the display text is left empty and the error is raised.
    display_->clear();
    throw DKExcept(err, "PathRef ToString", __FILE__, __LINE__);
  }
}

CommonPrefixResult CommonPrefix(const PathRef& a, const PathRef& b, bool caseExact) {
  CommonPrefixResult r;
  const int32 da = a.Depth();
  const int32 db = b.Depth();
  const int32 m = da < db ? da : db;
  // When either path is at its root, that root is the common element and the depths alone decide
  // the order.
  if (m == 0) {
    r.common = da == 0 ? a.Element() : b.Element();
    r.comparison = da == db ? 0 : (da > db ? 1 : -1);
    return r;
  }
  auto corrupt = [&r] {
    DK_DEBUG(kDbgSevError) << "Corrupt Path";
    r.err = kCorruptPathErr;
    return r;
  };
  PathItemElement* fa = a.ElementAt(0);
  PathItemElement* fb = b.ElementAt(0);
  if (!fa || !fb) return corrupt();
  // First elements under different parents lie below different roots, so the paths share nothing.
  if (fa->parent != fb->parent) {
    r.err = kArgErr;
    return r;
  }
  for (int32 i = 1;; ++i) {
    PathItemElement* ea = a.ElementAt(i - 1);
    PathItemElement* eb = b.ElementAt(i - 1);
    if (!ea || !eb) return corrupt();
    // The same interned element is equal without looking at names; only different elements are
    // compared by name. For a\b\x and a\c, the second step finds b before c: depth 1, common a,
    // comparison -1.
    const int32 c = ea == eb ? 0 : CompareNames(ea->name, eb->name, caseExact);
    if (c != 0) {
      r.depth = i - 1;
      r.common = ea->parent;
      r.comparison = c;
      return r;
    }
    if (i == m) break;
  }
  r.depth = m;
  // All m elements matched: the shallower path's last element is the common one.
  r.common = da < db ? a.Element() : b.Element();
  return r;
}
