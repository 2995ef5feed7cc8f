// The file manager's platform layer, in Windows terms: ANSI file names of at most 259
// characters, Windows error numbers, share modes and attributes. The POSIX side maps the
// root drive onto "/" (paths/posixnames.h) and translates errno.
#pragma once

#include "base/dktypes.h"
#include "time/abstime.h"

struct FMFileRec;
// A file: the Windows handle, or the POSIX descriptor plus one; NULL means no file.
using FMFile = FMFileRec*;

namespace dk::osfiles {

enum : uint32 { kAccessRead = 1, kAccessWrite = 2 };
enum : uint32 { kShareRead = 1, kShareWrite = 2 };
enum class Disposition { kOpenExisting, kTruncateExisting, kCreateNew, kCreateAlways };
enum class Whence { kBegin, kCurrent, kEnd };

constexpr uint32 kInvalidAttributes = 0xFFFFFFFFu;
constexpr uint32 kAttributeReadOnly = 0x01;
constexpr uint32 kAttributeDirectory = 0x10;

// Windows error numbers the portable code sets or tests.
enum : uint32 {
  kErrorFileNotFound = 2,
  kErrorSharingViolation = 32,
  kErrorNegativeSeek = 131,
  kErrorFilenameTooLong = 206,
};

uint32 LastError();
void SetLastError(uint32 error);

// Every call below gives false (or nullptr, kInvalidAttributes, 0) on failure, with the
// thread's Windows error set.
FMFile Open(const char* name, uint32 access, uint32 share, Disposition disposition);
bool Close(FMFile file);
bool Read(FMFile file, void* buffer, uint32 count, uint32* done);
bool Write(FMFile file, const void* buffer, uint32 count, uint32* done);
bool Size(FMFile file, int64* size);
// A position before the start fails with kErrorNegativeSeek.
bool Seek(FMFile file, int64 offset, Whence whence, int64* position);
// Cuts or extends the file at the current position.
bool SetEnd(FMFile file);
bool Flush(FMFile file);
bool Information(FMFile file, FileTime* lastWrite, uint32* attributes);

uint32 Attributes(const char* name);
bool RemoveFile(const char* name);
bool RemoveFolder(const char* name);
bool Rename(const char* from, const char* to);
bool SetCurrentFolder(const char* name);
// The temporary folder with a trailing "\"; its length, or 0.
uint32 TempFolder(char* buffer, uint32 size);

struct FoundEntry {
  char name[260];  // the last element as the file system stores it
  FileTime lastWrite;
  uint32 attributes;
};
// The first directory entry that matches the name's last element, which holds no wildcard.
// The POSIX side matches it ignoring letter case, as Windows does.
bool FindFirst(const char* name, FoundEntry* found);

// The process's file-creation mask.
uint32 FileCreationMask();

// Replaces a shortcut file's name by its target; 1 when it did. The POSIX side has no
// shortcut files and gives 0.
int32 ResolveShortcutFile(char* name);

}  // namespace dk::osfiles

namespace dk::osfiles::testing {

// kWriteTakesNothing: the system's write call succeeds without taking a byte.
enum class Call { kOpen, kRead, kWrite, kClose, kSeek, kSetEnd, kFind, kMove, kWriteTakesNothing };
// The next `skip` calls of that kind go through, the `count` after them fail with the
// Windows error; then calls go through again.
void FailCalls(Call call, int32 skip, int32 count, uint32 error);
void StopFailing();
// Files opened through this layer and not yet closed.
int32 OpenFileCount();

}  // namespace dk::osfiles::testing

namespace dk::osfiles::detail {
// For the platform files: whether this call is made to fail (the error is then set).
bool Injected(testing::Call call);
void NoteOpened();
void NoteClosed();
}  // namespace dk::osfiles::detail
