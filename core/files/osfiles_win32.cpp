// The file manager's platform layer on Windows: the ANSI file calls.
#include <windows.h>

#include <io.h>
#include <sys/stat.h>

#include <cstring>

#include "files/osfiles.h"

namespace dk::osfiles {

namespace {

using testing::Call;

HANDLE Handle(FMFile file) { return reinterpret_cast<HANDLE>(file); }

// FILETIME's halves are kept as they are, low word first: 100-nanosecond ticks since 1601, the
// same count the POSIX side computes.
FileTime FileTimeOf(const FILETIME& ft) { return {ft.dwLowDateTime, ft.dwHighDateTime}; }

}  // namespace

uint32 LastError() { return ::GetLastError(); }
void SetLastError(uint32 error) { ::SetLastError(error); }

FMFile Open(const char* name, uint32 access, uint32 share, Disposition disposition) {
  if (detail::Injected(Call::kOpen)) return nullptr;
  // Neither access bit gives a desired access of 0; with no share bits the file is held
  // exclusively, so other openers meet a sharing violation.
  const DWORD desired = ((access & kAccessRead) ? GENERIC_READ : 0) | ((access & kAccessWrite) ? GENERIC_WRITE : 0);
  const DWORD shareMode = ((share & kShareRead) ? FILE_SHARE_READ : 0) | ((share & kShareWrite) ? FILE_SHARE_WRITE : 0);
  DWORD creation = OPEN_EXISTING;
  switch (disposition) {
    case Disposition::kOpenExisting: creation = OPEN_EXISTING; break;
    case Disposition::kTruncateExisting: creation = TRUNCATE_EXISTING; break;
    case Disposition::kCreateNew: creation = CREATE_NEW; break;
    case Disposition::kCreateAlways: creation = CREATE_ALWAYS; break;
  }
  HANDLE h = ::CreateFileA(name, desired, shareMode, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A failed open leaves CreateFileA's error for the caller and does not touch the open-file
  // count, which counts only handles actually obtained.
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  detail::NoteOpened();
  return reinterpret_cast<FMFile>(h);
}

bool Close(FMFile file) {
  // An injected close still closes the handle and lowers the count, so a failed close never leaves
  // a file open.
  if (detail::Injected(Call::kClose)) {
    ::CloseHandle(Handle(file));
    detail::NoteClosed();
    return false;
  }
  const BOOL ok = ::CloseHandle(Handle(file));
  detail::NoteClosed();
  return ok != FALSE;
}

bool Read(FMFile file, void* buffer, uint32 count, uint32* done) {
  *done = 0;
  if (detail::Injected(Call::kRead)) return false;
  // done takes whatever ReadFile reports, even when it fails; at the end of the file the read
  // succeeds with fewer than count bytes, or none.
  DWORD n = 0;
  const BOOL ok = ::ReadFile(Handle(file), buffer, count, &n, nullptr);
  *done = n;
  return ok != FALSE;
}

bool Write(FMFile file, const void* buffer, uint32 count, uint32* done) {
  *done = 0;
  if (detail::Injected(Call::kWrite)) return false;
  // WriteFile may take less than asked and still succeed (Wine does at a file-size limit):
  // the rest goes in further calls. A call that fails ends the write with its error; one
  // that succeeds taking nothing ends it as "disk full".
  const auto* bytes = static_cast<const char*>(buffer);
  while (*done < count) {
    DWORD n = 0;
    const BOOL ok = detail::Injected(Call::kWriteTakesNothing)
                        ? TRUE
                        : ::WriteFile(Handle(file), bytes + *done, count - *done, &n, nullptr);
    *done += n;
    if (!ok) return false;
    if (n == 0) {
      ::SetLastError(ERROR_DISK_FULL);
      return false;
    }
  }
  return true;
}

bool Size(FMFile file, int64* size) {
  LARGE_INTEGER s;
  if (!::GetFileSizeEx(Handle(file), &s)) return false;
  *size = s.QuadPart;
  return true;
}

bool Seek(FMFile file, int64 offset, Whence whence, int64* position) {
  if (detail::Injected(Call::kSeek)) return false;
  LARGE_INTEGER distance, result;
  distance.QuadPart = offset;
  // Any Whence other than kBegin and kCurrent seeks from the end.
  const DWORD method = whence == Whence::kBegin ? FILE_BEGIN : whence == Whence::kCurrent ? FILE_CURRENT : FILE_END;
  // The check against a position before the start is left to SetFilePointerEx, which refuses it
  // with its own error.
  if (!::SetFilePointerEx(Handle(file), distance, &result, method)) return false;
  if (position) *position = result.QuadPart;
  return true;
}

bool SetEnd(FMFile file) {
  if (detail::Injected(Call::kSetEnd)) return false;
  return ::SetEndOfFile(Handle(file)) != FALSE;
}

bool Flush(FMFile file) { return ::FlushFileBuffers(Handle(file)) != FALSE; }

bool Information(FMFile file, FileTime* lastWrite, uint32* attributes) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(Handle(file), &info)) return false;
  *lastWrite = FileTimeOf(info.ftLastWriteTime);
  *attributes = info.dwFileAttributes;
  return true;
}

// GetFileAttributesA fails with INVALID_FILE_ATTRIBUTES, the same all-ones value as
// kInvalidAttributes.
uint32 Attributes(const char* name) { return ::GetFileAttributesA(name); }

bool RemoveFile(const char* name) { return ::DeleteFileA(name) != FALSE; }

bool RemoveFolder(const char* name) { return ::RemoveDirectoryA(name) != FALSE; }

bool Rename(const char* from, const char* to) {
  if (detail::Injected(Call::kMove)) return false;
  // MoveFileA refuses an existing target, the rule the POSIX side checks for itself.
  return ::MoveFileA(from, to) != FALSE;
}

bool SetCurrentFolder(const char* name) { return ::SetCurrentDirectoryA(name) != FALSE; }

uint32 TempFolder(char* buffer, uint32 size) {
  // With too small a buffer, GetTempPathA returns the size it needs, terminator included, which is
  // at least size, so 0 comes back.
  const DWORD n = ::GetTempPathA(size, buffer);
  return n < size ? n : 0;
}

bool FindFirst(const char* name, FoundEntry* found) {
  if (detail::Injected(Call::kFind)) return false;
  WIN32_FIND_DATAA data;
  HANDLE h = ::FindFirstFileA(name, &data);
  // Only the first match is kept: the search handle is closed at once.
  if (h == INVALID_HANDLE_VALUE) return false;
  ::FindClose(h);
  // cFileName and name both hold MAX_PATH bytes; the last byte is forced to zero so the copy
  // always ends in a terminator.
  std::memcpy(found->name, data.cFileName, sizeof found->name);
  found->name[sizeof found->name - 1] = '\0';
  found->lastWrite = FileTimeOf(data.ftLastWriteTime);
  found->attributes = data.dwFileAttributes;
  return true;
}

uint32 FileCreationMask() {
  // The run time gives the mask only by setting it: set to 0 and at once restored, under the
  // file manager's mutex.
  const int mask = ::_umask(0);
  ::_umask(mask);
  return static_cast<uint32>(mask);
}

}  // namespace dk::osfiles
