// The file manager's platform layer on POSIX. Names on the root drive ("Z:\...") map onto
// "/..."; any other drive and UNC names are not found. errno becomes the Windows error
// number, so the one error table serves both targets.
//
// What POSIX has no form of: share modes (no file is held against other openers, so the
// sharing-violation retry never triggers here) and shortcut (.lnk) files, which stay
// ordinary files.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "files/osfiles.h"
#include "paths/posixnames.h"
#include "strings/bytestring.h"

namespace dk::osfiles {

namespace {

using testing::Call;

bool Fail(int error) {
  posix::SetLastWindowsError(posix::WindowsErrorOf(error));
  return false;
}

int Descriptor(FMFile file) { return static_cast<int>(reinterpret_cast<intptr_t>(file)) - 1; }

// A read or write that the descriptor's open mode does not allow fails with EBADF, which also
// means no such descriptor; Windows refuses the first with access denied, so the open mode
// tells the two apart. `direction` is O_RDONLY or O_WRONLY.
bool FailTransfer(int fd, int error, int direction) {
  if (error == EBADF) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_ACCMODE) != O_RDWR && (flags & O_ACCMODE) != direction) {
      posix::SetLastWindowsError(5);
      return false;
    }
  }
  return Fail(error);
}

// The POSIX name of a Windows name, or false with the Windows error set.
bool PosixName(const char* name, std::string& out) {
  if (!name || !*name) {
    posix::SetLastWindowsError(3);
    return false;
  }
  if (posix::PosixNameOf(name, out)) return true;
  // A UNC name reaches no network here; any other drive does not exist.
  posix::SetLastWindowsError(name[0] == '\\' && name[1] == '\\' ? 53 : 3);
  return false;
}

FileTime FileTimeOf(const struct timespec& t) {
  constexpr int64 kSeconds1601To1970 = 11644473600;
  const uint64 ticks = static_cast<uint64>((int64{t.tv_sec} + kSeconds1601To1970) * 10000000 + t.tv_nsec / 100);
  return {static_cast<uint32>(ticks), static_cast<uint32>(ticks >> 32)};
}

uint32 AttributesOf(const struct stat& st) {
  uint32 attributes = S_ISDIR(st.st_mode) ? kAttributeDirectory : 0x80;  // directory or normal
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

}  // namespace

uint32 LastError() { return posix::LastWindowsError(); }
void SetLastError(uint32 error) { posix::SetLastWindowsError(error); }

FMFile Open(const char* name, uint32 access, uint32, Disposition disposition) {
  if (detail::Injected(Call::kOpen)) return nullptr;
  std::string path;
  if (!PosixName(name, path)) return nullptr;
  int flags = O_CLOEXEC;
  flags |= (access & kAccessRead) && (access & kAccessWrite) ? O_RDWR : (access & kAccessWrite) ? O_WRONLY : O_RDONLY;
  switch (disposition) {
    case Disposition::kOpenExisting: break;
    case Disposition::kTruncateExisting: flags |= O_TRUNC; break;
    case Disposition::kCreateNew: flags |= O_CREAT | O_EXCL; break;
    case Disposition::kCreateAlways: flags |= O_CREAT | O_TRUNC; break;
  }
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    Fail(errno);
    return nullptr;
  }
  struct stat st;
  // Windows opens no directory as a file: access denied.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    posix::SetLastWindowsError(5);
    return nullptr;
  }
  detail::NoteOpened();
  return reinterpret_cast<FMFile>(static_cast<intptr_t>(fd) + 1);
}

bool Close(FMFile file) {
  if (detail::Injected(Call::kClose)) {
    // The descriptor goes all the same: a failed close leaves nothing open.
    ::close(Descriptor(file));
    detail::NoteClosed();
    return false;
  }
  const int result = ::close(Descriptor(file));
  detail::NoteClosed();
  return result == 0 || Fail(errno);
}

bool Read(FMFile file, void* buffer, uint32 count, uint32* done) {
  *done = 0;
  if (detail::Injected(Call::kRead)) return false;
  auto* bytes = static_cast<char*>(buffer);
  while (*done < count) {
    const ssize_t n = ::read(Descriptor(file), bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailTransfer(Descriptor(file), errno, O_RDONLY);
    }
    if (n == 0) break;
    *done += static_cast<uint32>(n);
  }
  return true;
}

bool Write(FMFile file, const void* buffer, uint32 count, uint32* done) {
  *done = 0;
  if (detail::Injected(Call::kWrite)) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  while (*done < count) {
    const ssize_t n = detail::Injected(Call::kWriteTakesNothing)
                          ? 0
                          : ::write(Descriptor(file), bytes + *done, count - *done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return FailTransfer(Descriptor(file), errno, O_WRONLY);
    }
    // A write that takes nothing and reports no error would be asked again for ever: the
    // device has no room.
    if (n == 0) return Fail(ENOSPC);
    *done += static_cast<uint32>(n);
  }
  return true;
}

bool Size(FMFile file, int64* size) {
  struct stat st;
  if (fstat(Descriptor(file), &st) != 0) return Fail(errno);
  *size = st.st_size;
  return true;
}

bool Seek(FMFile file, int64 offset, Whence whence, int64* position) {
  if (detail::Injected(Call::kSeek)) return false;
  const int fd = Descriptor(file);
  int64 base = 0;
  if (whence == Whence::kCurrent) {
    base = ::lseek(fd, 0, SEEK_CUR);
  } else if (whence == Whence::kEnd) {
    struct stat st;
    base = fstat(fd, &st) == 0 ? st.st_size : -1;
  }
  if (base < 0) return Fail(errno);
  if (offset < 0 && base + offset < 0) {
    posix::SetLastWindowsError(kErrorNegativeSeek);
    return false;
  }
  const off_t result = ::lseek(fd, static_cast<off_t>(base + offset), SEEK_SET);
  if (result < 0) return Fail(errno);
  if (position) *position = result;
  return true;
}

bool SetEnd(FMFile file) {
  if (detail::Injected(Call::kSetEnd)) return false;
  const int fd = Descriptor(file);
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0 || ::ftruncate(fd, position) != 0) return Fail(errno);
  return true;
}

bool Flush(FMFile file) { return ::fsync(Descriptor(file)) == 0 || Fail(errno); }

bool Information(FMFile file, FileTime* lastWrite, uint32* attributes) {
  struct stat st;
  if (fstat(Descriptor(file), &st) != 0) return Fail(errno);
  *lastWrite = FileTimeOf(st.st_mtim);
  *attributes = AttributesOf(st);
  return true;
}

uint32 Attributes(const char* name) {
  std::string path;
  if (!PosixName(name, path)) return kInvalidAttributes;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    Fail(errno);
    return kInvalidAttributes;
  }
  return AttributesOf(st);
}

bool RemoveFile(const char* name) {
  std::string path;
  if (!PosixName(name, path)) return false;
  return ::unlink(path.c_str()) == 0 || Fail(errno);
}

bool RemoveFolder(const char* name) {
  std::string path;
  if (!PosixName(name, path)) return false;
  return ::rmdir(path.c_str()) == 0 || Fail(errno);
}

bool Rename(const char* from, const char* to) {
  if (detail::Injected(Call::kMove)) return false;
  std::string source, target;
  if (!PosixName(from, source) || !PosixName(to, target)) return false;
  // Windows never replaces an existing file when it moves one.
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    posix::SetLastWindowsError(183);
    return false;
  }
  return ::rename(source.c_str(), target.c_str()) == 0 || Fail(errno);
}

bool SetCurrentFolder(const char* name) {
  std::string path;
  if (!PosixName(name, path)) return false;
  return ::chdir(path.c_str()) == 0 || Fail(errno);
}

uint32 TempFolder(char* buffer, uint32 size) {
  const char* tmp = std::getenv("TMPDIR");
  std::string name = posix::WindowsNameOf(tmp && tmp[0] == '/' ? tmp : "/tmp");
  if (name.back() != '\\') name += '\\';
  if (name.size() >= size) {
    posix::SetLastWindowsError(kErrorFilenameTooLong);
    return 0;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return static_cast<uint32>(name.size());
}

bool FindFirst(const char* name, FoundEntry* found) {
  if (detail::Injected(Call::kFind)) return false;
  std::string path;
  if (!PosixName(name, path)) return false;
  const size_t slash = path.rfind('/');
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  const std::string last = path.substr(slash + 1);
  if (last.empty() || last.size() >= sizeof found->name) {
    posix::SetLastWindowsError(kErrorFileNotFound);
    return false;
  }
  std::string match;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    match = last;
  } else if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      if (ByteStringCaseCmp(entry->d_name, last) == 0) {
        match = entry->d_name;
        break;
      }
    }
    ::closedir(dir);
    if (match.empty() || ::stat((folder + (folder == "/" ? "" : "/") + match).c_str(), &st) != 0) {
      posix::SetLastWindowsError(kErrorFileNotFound);
      return false;
    }
  } else {
    return Fail(errno);
  }
  std::memcpy(found->name, match.c_str(), match.size() + 1);
  found->lastWrite = FileTimeOf(st.st_mtim);
  found->attributes = AttributesOf(st);
  return true;
}

uint32 FileCreationMask() {
  // Read from the process's status, so the mask is never set to 0 in between, where another
  // thread's new file would get every permission.
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return mask;
  }
  // Kernels before 4.7 show no mask there: it can only be read by setting it, to the common
  // 022 rather than 0, under the file manager's mutex.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

int32 ResolveShortcutFile(char*) { return 0; }

}  // namespace dk::osfiles
