// Operations on names in the file system: existence, removal, moving, copying into an
// existing file, the temporary folder, stored letter case, modification time, the
// file-creation mask; and the file manager's mutex.
#undef DK_UNIT
#define DK_UNIT "FileMgr"

#include <cstring>
#include <string>

#include "diagnostics/debugstream.h"
#include "files/filemanager.h"
#include "memory/memory.h"
#include "paths/apppath.h"
#include "paths/currentfolder.h"
#include "paths/fpath.h"
#include "strings/bytestring.h"
#include "threads/thmutexrec.h"

namespace os = dk::osfiles;

namespace {

// Created by StartFileManager and reset to NULL by StopFileManager; FMApplyUMask locks it.
ThMutex gFileManagerMutex = nullptr;

// Releases a Path at the end of a scope.
class PathHolder {
 public:
  PathHolder() = default;
  // The held Path is released when the holder goes out of scope, including a Path written through
  // address().
  ~PathHolder() { FReleasePath(&p_); }
  PathHolder(const PathHolder&) = delete;
  PathHolder& operator=(const PathHolder&) = delete;
  Path get() const { return p_; }
  Path* address() { return &p_; }

 private:
  Path p_ = nullptr;
};

// Closes a file at the end of a scope unless it was closed on purpose.
class FileHolder {
 public:
  FileHolder() = default;
  ~FileHolder() {
    // Closes the file only if it is still held, so a file closed through Close is not closed
    // twice.
    if (f_) os::Close(f_);
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  FMFile* address() { return &f_; }
  FMFile get() const { return f_; }
  // Closes now: false when the close failed.
  bool Close() {
    // The handle is cleared before closing, so the destructor never closes it again, even when
    // this close fails.
    FMFile f = f_;
    f_ = nullptr;
    return os::Close(f);
  }

 private:
  FMFile f_ = nullptr;
};

// Moves the current folder to the directory's parent when the directory is the current
// folder or one of its ancestors, so that it can be removed or moved.
MgErr FLeaveDirectory(Path directory) {
  char folder[kOSNameSize];
  const uint32 length = CurrentFolderText(folder, sizeof folder);
  if (length == 0) return FMErrFromLastError();
  PathHolder current;
  if (const MgErr err = FTextToPath(folder, static_cast<int32>(length), current.address())) return err;
  // current is cut down to what it shares with directory, so an equal element count means
  // directory is the current folder or one of its ancestors. For current C:\a\b\c and directory
  // C:\a\b, both counts are 3, and the current folder moves to C:\a.
  if (const MgErr err = FCommonPath(current.get(), directory)) return err;
  if (FPathElementCount(current.get()) != FPathElementCount(directory)) return kNoErr;
  if (const MgErr err = FDirName(directory, current.get())) return err;
  char parent[kOSNameSize + 4];
  if (const MgErr err = FPathToOSName(current.get(), parent, 0)) return err;
  return os::SetCurrentFolder(parent) ? kNoErr : FMErrFromLastError();
}

}  // namespace

int32 FExists(Path path) {
  if (!FPathIsAbsolute(path)) return 0;
  // An absolute path with no elements reports 2, as a directory, without asking the file system.
  if (FPathElementCount(path) == 0) return 2;
  char name[kOSNameSize + 4];
  if (FPathToOSName(path, name, 1) != kNoErr) return 0;
  const uint32 attributes = os::Attributes(name);
  if (attributes == os::kInvalidAttributes) return 0;
  return (attributes & os::kAttributeDirectory) ? 2 : 1;
}

MgErr FCheckDirectory(Path path) {
  switch (FExists(path)) {
    case 0: return kNotFoundErr;
    // The file case returns the raw value 1 rather than a named error.
    case 1: return 1;
    case 2: return kNoErr;
    default:
      DK_DEBUG(kDbgSevError) << "Someone changed what FExists returns";
      return 1;
  }
}

MgErr FRemove(Path path) {
  if (!path || !path->IsValid()) return kArgErr;
  char name[kOSNameSize + 4];
  // The name is built with 0 as the resolve argument. The attributes then decide between removing
  // a folder and removing a file, and a folder first moves the current folder out of the way.
  if (const MgErr err = FPathToOSName(path, name, 0)) return err;
  const uint32 attributes = os::Attributes(name);
  if (attributes == os::kInvalidAttributes) return FMErrFromLastError();
  if (attributes & os::kAttributeDirectory) {
    if (const MgErr err = FLeaveDirectory(path)) return err;
    return os::RemoveFolder(name) ? kNoErr : FMErrFromLastError();
  }
  return os::RemoveFile(name) ? kNoErr : FMErrFromLastError();
}

MgErr FMove(Path from, Path to) {
  if (!FPathIsAbsolute(from) || !FPathIsAbsolute(to)) return kArgErr;
  // Leaving the directory is tried before any other check, and its failure is only logged; the
  // move goes on.
  if (const MgErr err = FLeaveDirectory(from)) {
    DK_DEBUG(kDbgSevWarn) << "failed to preprocess move file " << DbgFmtPath(from) << ", error " << err;
  }
  // The source must lie below a root, with at least 2 elements; the target needs at least 1.
  if (FPathElementCount(from) < 2 || FPathElementCount(to) < 1) return kArgErr;
  char source[kOSNameSize + 4], target[kOSNameSize + 4];
  if (const MgErr err = FPathToOSName(from, source, 1)) return err;
  if (const MgErr err = FPathToOSName(to, target, 1)) return err;
  return os::Rename(source, target) ? kNoErr : FMErrFromLastError();
}

MgErr FCopyIntoWin32(Path from, Path to, int32 resolveSource) {
  if (FPathElementCount(from) < 2 || FPathElementCount(to) < 1) return kArgErr;
  char source[kOSNameSize + 4], target[kOSNameSize + 4];
  if (const MgErr err = FPathToOSName(from, source, resolveSource)) return err;
  if (const MgErr err = FPathToOSName(to, target, 1)) return err;
  // Both files are closed on every path out of here.
  FileHolder in, out;
  *in.address() = os::Open(source, os::kAccessRead, 0, os::Disposition::kOpenExisting);
  if (!in.get()) return FMErrFromLastError();
  *out.address() = os::Open(target, os::kAccessWrite, 0, os::Disposition::kOpenExisting);
  if (!out.get()) {
    const MgErr err = FMErrFromLastError();
    DK_DEBUG(kDbgSevTrace) << "FCopyIntoWin32 got error " << err;
    return err;
  }
  // Both ends are opened unshared, and the target must already exist. It is written from its start
  // and then cut after the last byte written, so a 10 KB target filled from a 3 KB source ends at
  // 3 KB.
  char block[8192];
  for (;;) {
    uint32 got = 0;
    // A read failure reports kIoErr, not the system error; a read of 0 bytes ends the copy.
    if (!os::Read(in.get(), block, sizeof block, &got)) return kIoErr;
    if (got == 0) break;
    uint32 written = 0;
    if (!os::Write(out.get(), block, got, &written)) return FMErrFromLastError();
  }
  if (!os::SetEnd(out.get())) return FMErrFromLastError();
  // Both closes run before the results are combined, so a failed first close does not leave the
  // second file open.
  const bool inClosed = in.Close();
  const bool outClosed = out.Close();
  return inClosed && outClosed ? kNoErr : kIoErr;
}

MgErr FGetTempDir(Path out) {
  if (!out) return kArgErr;
  char folder[kOSNameSize];
  const uint32 length = os::TempFolder(folder, sizeof folder);
  if (length == 0) return kNotFoundErr;
  // FTextToPath writes into out through a copy of the pointer. The text is kept only if its case
  // resolves and it is a directory; otherwise out becomes the application folder.
  Path p = out;
  if (const MgErr err = FTextToPath(folder, static_cast<int32>(length), &p)) return err;
  if (FResolveCase(out) == kNoErr && FCheckDirectory(out) == kNoErr) return kNoErr;
  return AppFolder(out);
}

MgErr FResolveCase(Path path) {
  if (!FPathIsAbsolute(path)) return kArgErr;
  const int32 count = FPathElementCount(path);
  PathHolder work;
  *work.address() = path;
  // If duplication fails, work is cleared so that the holder does not release the caller's path.
  if (const MgErr err = FDuplicatePath(work.address())) {
    *work.address() = nullptr;
    return err;
  }
  // work receives the top of path and text its Windows form; each later element is then added to
  // both.
  if (const MgErr err = FTopPath(path, work.get())) return err;
  UPtr top = nullptr;
  if (const MgErr err = FPathToCStrPtr(work.get(), &top)) return err;
  std::string text = reinterpret_cast<const char*>(top);
  DSDisposePtr(top);
  uint8 element[256];
  for (int32 i = 1; i < count; ++i) {
    if (FElementName(path, i, element) != kNoErr) return kArgErr;
    // A name with wildcards would let the search match some other entry.
    if (element[0] == 0 || FValidateNameChars(element, nullptr) != 0) return kArgErr;
    // A backslash is added unless text already ends with one, as it may after the top.
    if (text.empty() || text.back() != '\\') text += '\\';
    text.append(reinterpret_cast<const char*>(element + 1), element[0]);
    if (text.size() >= static_cast<size_t>(kOSNameSize)) return kArgErr;
    os::FoundEntry found;
    if (!os::FindFirst(text.c_str(), &found)) return kNotFoundErr;
    // Only the same name in another letter case is accepted, never another entry (such as
    // the long name behind a short one).
    uint8 stored[256];
    const size_t n = std::strlen(found.name);
    if (RangeCaseCmp(found.name, static_cast<int32>(n), reinterpret_cast<const char*>(element + 1), element[0]) != 0)
      return kNotFoundErr;
    stored[0] = static_cast<uint8>(n);
    std::memcpy(stored + 1, found.name, n);
    // work gets the stored spelling: an element "readme.TXT" stored as "ReadMe.txt" is appended as
    // "ReadMe.txt".
    if (const MgErr err = FAppendName(work.get(), stored)) return err;
    // The search goes on below the stored name, which the POSIX side needs.
    text.replace(text.size() - n, n, found.name);
  }
  // path changes only here, so every earlier failure leaves it as it was.
  return FCopyPathInto(path, work.get());
}

MgErr FGetModInfo(Path path, FMFile file, uint32* modified, int32* readOnly) {
  if (!modified) return kArgErr;
  FileTime lastWrite;
  uint32 attributes = 0;
  // An open file is asked first; if that fails or file is NULL, the path is used instead.
  if (file && os::Information(file, &lastWrite, &attributes)) {
    FileTimeToSeconds32(&lastWrite, modified);
    if (readOnly) *readOnly = (attributes & os::kAttributeReadOnly) ? 1 : 0;
    return kNoErr;
  }
  if (!FPathIsAbsolute(path)) return kArgErr;
  *modified = 0;
  if (readOnly) *readOnly = 0;
  // Both results were zeroed above, so a path with no elements or a single root element succeeds
  // with a time of 0 and not read-only.
  if (FPathElementCount(path) == 0) return kNoErr;
  char name[kOSNameSize + 4];
  if (const MgErr err = FPathToOSName(path, name, 1)) return err;
  if (FPathElementCount(path) == 1) return kNoErr;
  os::FoundEntry found;
  if (!os::FindFirst(name, &found)) return FMErrFromLastError();
  FileTimeToSeconds32(&found.lastWrite, modified);
  if (readOnly) *readOnly = (found.attributes & os::kAttributeReadOnly) ? 1 : 0;
  return kNoErr;
}

int32 FMApplyUMask(int32 permissions) {
  // The mask is read under the manager's mutex, and its bits are cleared from permissions, so 0666
  // with a mask of 022 gives 0644.
  dk::threads::CoreLock lock(gFileManagerMutex);
  return permissions & ~static_cast<int32>(os::FileCreationMask());
}

MgErr StartFileManager() {
  if (gFileManagerMutex) return kNoErr;
  return ThMutexCreate(&gFileManagerMutex, nullptr);
}

void StopFileManager() {
  // The global is cleared before the mutex is destroyed, so later callers see NULL.
  ThMutex m = gFileManagerMutex;
  gFileManagerMutex = nullptr;
  if (m) ThMutexDestroy(m);
}
