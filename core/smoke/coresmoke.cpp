// The core's smoke program: starts the managers as codepacker does and exercises handles,
// host strings, locks, a cookie jar, paths and a file once. Prints "ok" and exits 0 on success.
#include <cstdio>
#include <cstring>

#include "cookies/cookies.h"
#include "files/filemanager.h"
#include "memory/memory.h"
#include "paths/fpath.h"
#include "services/memoryfull.h"
#include "services/services.h"
#include "strings/lstr.h"
#include "threads/thmutex.h"

namespace {

// Writes the failing step to stderr and gives exit status 1 for main to return.
int Fail(const char* what) {
  std::fprintf(stderr, "coresmoke: %s\n", what);
  return 1;
}

}  // namespace

int main() {
  // The recorder is installed before any manager starts, so a failed request during startup is
  // recorded too.
  InstallMemoryFullRecorder();
  // Only the memory manager's start is checked; the results of the other starts are ignored.
  if (gMemoryManagerService.Start() != kNoErr) return Fail("not enough memory");
  gPathManagerService.Start();
  gFileManagerService.Start();
  gResourceManagerService.Start();

  DSHandle h = DSNewHandle(12);
  if (!h || DSCheckHandle(h) != kNoErr) return Fail("no handle");
  // Grows the handle from 12 to 4000 bytes and checks that DSHandleByteSize reports the new size.
  if (DSSetHandleSize(h, 4000) != kNoErr || DSHandleByteSize(h) != 4000) return Fail("resize");
  DSDisposeHandle(h);

  LStrHandle text = nullptr;
  const char hello[] = "hello";
  if (LStrSetBytes(&text, reinterpret_cast<const uint8*>(hello), 5) != kNoErr || (*text)->cnt != 5)
    return Fail("host string");
  LStrSetSize(&text, 0);

  ThMutex lock = nullptr;
  if (ThMutexCreate(&lock, "smoke") != kNoErr) return Fail("mutex");
  ThMutexAcquire(lock);
  ThMutexRelease(lock);
  ThMutexDestroy(lock);

  // Each cookie carries sizeof(uint32) bytes of info. The first cookie of a new big jar is
  // expected to be 1 << 20 (1048576), and its info to read back as 42 through the info pointer.
  MCJar jar = MCNewBigJar(sizeof(uint32));
  uint32 info = 42;
  MCCookie cookie = MCNewCookie(jar, &info);
  uint32* stored = nullptr;
  if (!jar || cookie != (1u << 20) ||
      MCGetCookieInfoPtr(jar, cookie, reinterpret_cast<UPtr*>(&stored)) != kNoErr || *stored != 42)
    return Fail("cookie jar");
  MCDisposeJar(jar);

  // A file in the temporary folder, written, read back and removed.
  Path file = FEmptyPath(nullptr);
  uint8 name[] = "\x0d" "coresmoke.tmp";
  // On any failure the path is released before returning, as on every later exit.
  if (!file || FGetTempDir(file) != kNoErr || FAppendName(file, name) != kNoErr) {
    FReleasePath(&file);
    return Fail("temporary folder");
  }
  FMFile f = nullptr;
  // Six zeroed bytes, so the five bytes read back stay NUL-terminated for strcmp.
  char back[6] = {};
  int32 count = 0;
  // The steps short-circuit, so the first failing one ends the chain. The seek back to the start
  // is needed before the read can return the five written bytes.
  if (FMCreate(&f, file, 0644, kFMReadWrite, kFMDenyReadWrite, 0, 1, 0, 0) != kNoErr ||
      FMWrite(f, 5, &count, hello) != kNoErr || FMSeek(f, 0, kFMFromStart) != kNoErr ||
      FMRead(f, 5, &count, back) != kNoErr || FMClose(f) != kNoErr || std::strcmp(back, hello) != 0 ||
      FRemove(file) != kNoErr) {
    FReleasePath(&file);
    return Fail("file");
  }
  FReleasePath(&file);

  std::puts("ok");
  return 0;
}
