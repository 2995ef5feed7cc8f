// Fuzzes the three path text readers: every byte sequence must read as some path (or raise
// DKExcept), every path read must write back in every form, and its Windows file name is made
// (without touching the file system).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "diagnostics/dkexcept.h"
#include "files/filemanager.h"
#include "paths/pathref.h"
#include "services/services.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (gMemoryManagerService.Start() != kNoErr || gPathManagerService.Start() != kNoErr) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint32_t runs = 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* form : {"pathref_display", "pathref_unix", "pathref_platformindependent"}) {
    try {
      const PathRef path(text, form);
      std::string out;
      for (const char* writer : {"pathref_display", "pathref_unix", "pathref_platformindependent"}) {
        if (path.ToString(&out, writer) != kNoErr) __builtin_trap();
      }
      // A Windows text that a path writes reads back as a valid path.
      path.ToString(&out, "pathref_display");
      PathRef again(out, "pathref_display");
      if (!again.IsValid()) __builtin_trap();
      char name[kOSNameSize + 4];
      if (FPathToOSName(&again, name, 0) == kNoErr && std::strlen(name) >= static_cast<size_t>(kOSNameSize))
        __builtin_trap();
    } catch (const DKExcept&) {
    }
  }
  // Dropped elements are swept now and then, so slots are reused as in a long-running program.
  if (++runs % 4096 == 0) GarbageCollect(kGCSweepAndFree);
  return 0;
}
