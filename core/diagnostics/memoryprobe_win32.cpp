// Windows side of the memory probe: ReadProcessMemory on our own process fails instead of
// faulting on a page that is not readable.
#include <windows.h>

#include "diagnostics/memoryprobe.h"

namespace dk::platform {

bool ReadMemorySafely(uintptr_t address, void* out, size_t n) {
  if (n == 0) return true;
  SIZE_T done = 0;
  return ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(address), out, n,
                           &done) &&
         done == n;
}

}  // namespace dk::platform
