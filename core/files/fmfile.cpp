// Files named by paths: open and create with fixed access and sharing, read, write, seek,
// size and flush.
#undef DK_UNIT
#define DK_UNIT "FileMgr"

#include <chrono>
#include <thread>

#include "diagnostics/debugstream.h"
#include "files/filemanager.h"
#include "paths/fpath.h"

namespace os = dk::osfiles;

namespace {

// An open refused for a sharing violation is tried 3 times with 50 ms waits between tries, so at
// most 100 ms is spent waiting.
constexpr int32 kOpenAttempts = 3;
constexpr auto kSharingRetryWait = std::chrono::milliseconds(50);

// kFMWrite and kFMWriteTruncate both map to write access; truncation comes from the disposition
// that FMOpen chooses.
uint32 AccessOf(int32 access) {
  switch (access) {
    case kFMReadWrite: return os::kAccessRead | os::kAccessWrite;
    case kFMRead: return os::kAccessRead;
    default: return os::kAccessWrite;
  }
}

// Prepare limits deny to the range 0 to 2, so the default branch only sees kFMDenyNone.
uint32 ShareOf(int32 deny) {
  switch (deny) {
    case kFMDenyReadWrite: return 0;
    case kFMDenyWrite: return os::kShareRead;
    default: return os::kShareRead | os::kShareWrite;
  }
}

// Steps common to opening and creating: the checks and the Windows name.
MgErr Prepare(FMFile* out, Path path, int32 access, int32 maxAccess, int32 deny, char* name) {
  // *out is set to NULL before the other checks, so every later failure leaves the caller a NULL
  // file.
  if (!out) return kArgErr;
  *out = nullptr;
  // FMOpen allows access up to kFMWriteTruncate, while FMCreate allows it only up to kFMWrite.
  if (!FPathIsAbsolute(path) || deny < 0 || deny > 2 || access < 0 || access > maxAccess) return kArgErr;
  return FPathToOSName(path, name, 1);
}

}  // namespace

MgErr FMOpen(FMFile* out, Path path, int32 access, int32 deny) {
  char name[kOSNameSize + 4];
  if (const MgErr err = Prepare(out, path, access, kFMWriteTruncate, deny, name)) return err;
  if (FPathElementCount(path) == 1) return kArgErr;  // a drive or server root is no file
  const os::Disposition disposition =
      access == kFMWriteTruncate ? os::Disposition::kTruncateExisting : os::Disposition::kOpenExisting;
  // Success returns at once; any other error, or a sharing violation on the third attempt, returns
  // that error.
  for (int32 attempt = 1;; ++attempt) {
    if (FMFile file = os::Open(name, AccessOf(access), ShareOf(deny), disposition)) {
      *out = file;
      return kNoErr;
    }
    if (os::LastError() != os::kErrorSharingViolation || attempt == kOpenAttempts) return FMErrFromLastError();
    std::this_thread::sleep_for(kSharingRetryWait);
  }
}

// The permissions, the further flag, the file type and the creator are ignored; createAlways
// chooses between the two create dispositions.
MgErr FMCreate(FMFile* out, Path path, int32, int32 access, int32 deny, int32, int32 createAlways, uint32, uint32) {
  char name[kOSNameSize + 4];
  if (const MgErr err = Prepare(out, path, access, kFMWrite, deny, name)) return err;
  FMFile file = os::Open(name, AccessOf(access), ShareOf(deny),
                         createAlways ? os::Disposition::kCreateAlways : os::Disposition::kCreateNew);
  if (!file) return FMErrFromLastError();
  *out = file;
  return kNoErr;
}

MgErr FMClose(FMFile file) {
  if (!file) return kArgErr;
  return os::Close(file) ? kNoErr : FMErrFromLastError();
}

MgErr FMRead(FMFile file, int32 count, int32* countRead, void* buffer) {
  // A NULL buffer is accepted only for a zero count.
  if (!file || count < 0 || (!buffer && count > 0)) return kArgErr;
  uint32 done = 0;
  const bool ok = os::Read(file, buffer, static_cast<uint32>(count), &done);
  // The count read is stored even when the read fails.
  if (countRead) *countRead = static_cast<int32>(done);
  if (!ok) return FMErrFromLastError();
  // A short read is kEofErr with the bytes read reported: asking for 100 bytes at 40 before the
  // end gives 40 and kEofErr.
  return done < static_cast<uint32>(count) ? kEofErr : kNoErr;
}

MgErr FMWrite(FMFile file, int32 count, int32* countWritten, const void* buffer) {
  if (!file || count < 0 || (!buffer && count > 0)) return kArgErr;
  if (count == 0) {
    if (countWritten) *countWritten = 0;
    return kNoErr;
  }
  uint32 done = 0;
  const bool ok = os::Write(file, buffer, static_cast<uint32>(count), &done);
  if (countWritten) *countWritten = static_cast<int32>(done);
  return ok ? kNoErr : FMErrFromLastError();
}

MgErr FMSeek64(FMFile file, int64 offset, int32 mode) {
  if (!file) return kArgErr;
  // A zero offset from the current position changes nothing, so it skips both the size and the
  // seek.
  if (offset == 0 && mode == kFMFromCurrent) return kNoErr;
  if (mode < kFMFromStart || mode > kFMFromCurrent) {
    DK_DEBUG(kDbgSevWarn) << "FMSeek: Unknown mode (" << mode << ")";
    mode = kFMFromStart;
  }
  int64 size = 0;
  // The size is taken before the seek so that a position past the end can be detected.
  if (!os::Size(file, &size)) return FMErrFromLastError();
  const os::Whence whence =
      mode == kFMFromStart ? os::Whence::kBegin : mode == kFMFromEnd ? os::Whence::kEnd : os::Whence::kCurrent;
  int64 position = 0;
  if (!os::Seek(file, offset, whence, &position)) {
    // A seek before the start leaves the file at position 0 and reports kEofErr.
    if (os::LastError() != os::kErrorNegativeSeek) return FMErrFromLastError();
    os::Seek(file, 0, os::Whence::kBegin, nullptr);
    return kEofErr;
  }
  // A seek past the end is pulled back to the end: with a size of 100, an offset of 150 from the
  // start ends at 100 with kEofErr.
  if (position > size) {
    os::Seek(file, 0, os::Whence::kEnd, nullptr);
    return kEofErr;
  }
  return kNoErr;
}

MgErr FMSeek(FMFile file, int32 offset, int32 mode) { return FMSeek64(file, offset, mode); }

MgErr FMTell64(FMFile file, int64* position) {
  if (!file || !position) return kArgErr;
  return os::Seek(file, 0, os::Whence::kCurrent, position) ? kNoErr : FMErrFromLastError();
}

MgErr FMTell(FMFile file, int32* position) {
  if (!position) return kArgErr;
  int64 p = 0;
  const MgErr err = FMTell64(file, &p);
  // Positions of 2 GB and more are cut to 32 bits; on error, *position is not written.
  if (err == kNoErr) *position = static_cast<int32>(p);
  return err;
}

MgErr FGetEOF(FMFile file, int32* size) {
  if (!file || !size) return kArgErr;
  int64 s = 0;
  if (!os::Size(file, &s)) return FMErrFromLastError();
  *size = static_cast<int32>(s);
  return kNoErr;
}

MgErr FMSetEOF64(FMFile file, int64 size) {
  if (!file || size < 0) return kArgErr;
  int64 old = 0;
  if (!os::Seek(file, 0, os::Whence::kCurrent, &old)) return FMErrFromLastError();
  // The end is set at size, and the old position is restored only when it lay below the new end:
  // at 50 with a new size of 100, the file goes back to 50; at 150, it stays at 100.
  if (!os::Seek(file, size, os::Whence::kBegin, nullptr) || !os::SetEnd(file)) return FMErrFromLastError();
  if (old < size) os::Seek(file, old, os::Whence::kBegin, nullptr);
  return kNoErr;
}

MgErr FMSetEOF(FMFile file, int32 size) { return FMSetEOF64(file, size); }

MgErr FMFlush(FMFile file) {
  if (!file) return kArgErr;
  return os::Flush(file) ? kNoErr : FMErrFromLastError();
}
