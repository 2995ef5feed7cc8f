// The C path functions over PathRef: every failure raised inside comes back as its MgErr.
#undef DK_UNIT
#define DK_UNIT "FPath"

#include "paths/fpath.h"

#include <cstring>
#include <string>

#include "diagnostics/alloctracker.h"
#include "diagnostics/dkexcept.h"
#include "memory/memory.h"
#include "memory/objectalloc.h"

// Ends each function's try block: any exception comes back as the MgErr that GetExceptionInCatch
// records for it, with this file and line.
#define DK_PATH_CATCH                                       \
  catch (...) {                                             \
    return GetExceptionInCatch(__FILE__, __LINE__).Code();  \
  }

namespace {

Path NewPath(const PathRef& value) {
  Path p = DKNew<PathRef>(value);
  // When a tracker is installed, each Path made here is recorded with its size; FReleasePath
  // forgets it again before deleting.
  if (AllocTracker* tracker = StoreTracker()) tracker->Record(p, sizeof(PathRef), __FILE__, __LINE__);
  return p;
}

// Fills *out, or makes a new Path there when it is NULL.
void StorePath(Path* out, const PathRef& value) {
  // Assigning into an existing PathRef swaps its element, so *out keeps its address and only a
  // NULL *out gets a new Path.
  if (*out)
    **out = value;
  else
    *out = NewPath(value);
}

// The Windows text of a path: the empty text for NULL and for the kind-3 path.
MgErr PathText(Path p, std::string& text) {
  text.clear();
  if (!p) return kNoErr;
  const MgErr err = p->ToString(&text, "pathref_display");
  // A kArgErr from ToString on a path of kind kPathOther is taken as the empty text rather than an
  // error.
  return err == kArgErr && p->Kind() == kPathOther ? kNoErr : err;
}

bool HasElements(Path p) { return p && p->Element() && p->Depth() > 0; }

// p (or a new Path) set to the standard root of a kind; NULL on failure.
Path StoreStandard(Path p, int32 kind) {
  // Failures become NULL here, since FEmptyPath and FNoPath return a Path and have no MgErr to
  // carry them.
  try {
    StorePath(&p, PathRef(kind));
    return p;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

Path FEmptyPath(Path p) { return StoreStandard(p, kPathAbsolute); }

Path FNoPath(Path p) { return StoreStandard(p, kPathOther); }

MgErr FTextToPath(const char* text, int32 length, Path* out) {
  // A NULL text is accepted only with length 0, and then reads as the empty text.
  if (!out || length < 0 || (!text && length > 0)) return kArgErr;
  try {
    const PathRef::StringType bytes(text ? text : "", static_cast<size_t>(length));
    StorePath(out, PathRef(bytes, "pathref_display"));
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FAppendName(Path p, ConstPStr name) {
  if (!FHasPath(p) || !name) return kArgErr;
  // Append treats an empty name as one level up; on an absolute path that is refused here.
  if (name[0] == 0 && FPathIsAbsolute(p)) return kArgErr;
  try {
    // The name is appended to a copy and assigned back only on success, so a raised error leaves
    // *p as it was.
    PathRef result(*p);
    result.Append(PathRef::StringType(reinterpret_cast<const char*>(name + 1), name[0]));
    *p = result;
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FDirName(Path p, Path out) {
  // The path needs at least one element below its root, since a root alone has no parent to give.
  if (!HasElements(p) || !out || !p->IsValid()) return kArgErr;
  try {
    *out = p->Parent();
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FDuplicatePath(Path* p) {
  if (!p || !*p) return kArgErr;
  try {
    *p = NewPath(**p);
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FCopyPathInto(Path dst, Path src) {
  if (!dst || !src) return kArgErr;
  try {
    *dst = *src;
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FCommonPath(Path p, Path q) {
  if (!p || !q) return kArgErr;
  try {
    const CommonPrefixResult r = CommonPrefix(*p, *q, false);
    PathRef common(r.common);
    // Different roots, a corrupt chain or no usable prefix all give the empty absolute path. For
    // a\b\x and a\c the result is a.
    if (r.err != kNoErr || !r.common || !common.IsValid()) common = PathRef(kPathAbsolute);
    *p = common;
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FTopPath(Path p, Path out) {
  if (!p || !out) return kArgErr;
  try {
    // A path of depth 0 or 1 is copied whole; a deeper one gives the path of its first element
    // alone, so a\b\c gives a.
    if (p->Depth() <= 1)
      *out = *p;
    else
      *out = PathRef(p->ElementAt(0));
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FElementName(Path p, int32 index, PStr out) {
  // out is emptied first, so every failure after it still leaves a valid empty Pascal string.
  if (out) out[0] = 0;
  if (!out || !p) return kArgErr;
  // A negative index counts from the last element: -1 is the last.
  const PathItemElement* e = p->ElementAt(index);
  if (!e) return kArgErr;
  // A Pascal string holds at most 255 bytes, so longer names are cut to their first 255.
  const size_t n = e->name.size() < 255 ? e->name.size() : 255;
  std::memcpy(out + 1, e->name.data(), n);
  out[0] = static_cast<uint8>(n);
  return kNoErr;
}

PStr FElementNameOrNull(Path p, int32 index, PStr out) {
  return FElementName(p, index, out) == kNoErr ? out : nullptr;
}

int16 FPathKind(Path p) {
  if (!p || !p->Element()) return kFNotAPath;
  switch (p->Kind()) {
    case kPathAbsolute: return kFAbsPath;
    case kPathRelative: return kFRelPath;
    case kPathUNC: return kFUNCPath;
    default: return kFNotAPath;
  }
}

int32 FHasPath(Path p) { return p && p->Element() ? 1 : 0; }

// UNC paths count as absolute here; only valid paths are checked, so an invalid path gives 0.
int32 FPathIsAbsolute(Path p) { return p && p->IsValid() && p->Kind() != kPathRelative ? 1 : 0; }

// -1 marks a NULL or invalid path, unlike FPathElementCount, which checks no validity and gives 0
// for NULL.
int32 FPathDepth(Path p) { return p && p->IsValid() ? p->Depth() : -1; }

int16 FPathElementCount(Path p) { return p ? static_cast<int16>(p->Depth()) : 0; }

MgErr FPathToLStr(Path p, LStrHandle* out) {
  if (!out) return kArgErr;
  try {
    std::string text;
    if (const MgErr err = PathText(p, text)) return err;
    // The handle holds the length header and the text, with no terminator.
    if (DSResizeOrNewHandle(reinterpret_cast<DSHandle*>(out), kLStrHeaderSize + static_cast<uint32>(text.size())) != kNoErr)
      return kMemFullErr;
    (**out)->cnt = static_cast<int32>(text.size());
    std::memcpy((**out)->str, text.data(), text.size());
    return kNoErr;
  }
  DK_PATH_CATCH
}

DSHandle FPathToCStrHandle(Path p) {
  try {
    std::string text;
    if (PathText(p, text) != kNoErr) return nullptr;
    DSHandle h = DSNewHandle(static_cast<uint32>(text.size() + 1));
    if (h) std::memcpy(*h, text.c_str(), text.size() + 1);
    return h;
  } catch (...) {
    return nullptr;
  }
}

MgErr FPathToBuffer(Path p, FPathBuffer* buffer) {
  if (!buffer) return kArgErr;
  try {
    std::string text;
    if (const MgErr err = PathText(p, text)) return err;
    // The capacity is read before cnt is overwritten with the full length; a negative capacity
    // copies nothing, and a short one cuts the text while cnt still tells the whole length.
    const int32 capacity = buffer->cnt;
    buffer->cnt = static_cast<int32>(text.size());
    if (capacity >= 0) std::memcpy(buffer->str, text.data(), text.size() < size_t(capacity) ? text.size() : capacity);
    return kNoErr;
  }
  DK_PATH_CATCH
}

MgErr FPathToCStrPtr(Path p, UPtr* out) {
  // 264 bytes hold a text of up to 260 characters plus its terminator.
  constexpr uint32 kBlockSize = 264;
  if (!out) return kArgErr;
  *out = DSNewPtr(kBlockSize);
  if (!*out) return kMemFullErr;
  MgErr err;
  try {
    std::string text;
    err = PathText(p, text);
    // A text of 261 characters or more does not fit: no half-made block goes back.
    if (err == kNoErr && text.size() >= 261) err = kMemFullErr;
    if (err == kNoErr) {
      std::memcpy(*out, text.c_str(), text.size() + 1);
      return kNoErr;
    }
  } catch (...) {
    err = GetExceptionInCatch(__FILE__, __LINE__).Code();
  }
  // Every failure path ends here: the block is freed and *out set to NULL.
  DSDisposePtr(*out);
  *out = nullptr;
  return err;
}

void FReleasePath(Path* p) {
  if (!p) {
    // A NULL pointer to a Path only draws a warning.
    DK_DEBUG(kDbgSevWarn) << "This is a noop.";
    return;
  }
  if (!*p) return;
  if (AllocTracker* tracker = StoreTracker()) tracker->Forget(*p);
  DKDelete(*p);
  *p = nullptr;
}

ConstPStr PathManagerSparePStr() {
  static const uint8 kEmpty[256] = {};
  return kEmpty;
}

void DbgFmtPath::Put(DebugStream& stream) const {
  if (!p_) {
    stream << "NULL";
    return;
  }
  // The first call, with capacity -1, only asks for the text's length.
  FPathBuffer probe{-1, {}};
  if (FPathToBuffer(p_, &probe) != kNoErr) return;
  // From 253 characters on, the path is shown as too long; below that, a capacity of 252 lets the
  // second call copy the whole text.
  if (probe.cnt >= 253) {
    stream << "<path too long>";
    return;
  }
  struct {
    int32 cnt;
    char str[256];
  } buffer{252, {}};
  if (FPathToBuffer(p_, reinterpret_cast<FPathBuffer*>(&buffer)) != kNoErr) return;
  stream.Append(buffer.str, buffer.str + buffer.cnt);
}
