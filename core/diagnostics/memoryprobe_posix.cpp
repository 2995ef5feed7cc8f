// POSIX side of the memory probe: the kernel copies from our own address space and reports
// an unmapped page as an error instead of a fault.
#include <sys/uio.h>
#include <unistd.h>

#include "diagnostics/memoryprobe.h"

namespace dk::platform {

bool ReadMemorySafely(uintptr_t address, void* out, size_t n) {
  if (n == 0) return true;
  iovec local{out, n};
  iovec remote{reinterpret_cast<void*>(address), n};
  return process_vm_readv(getpid(), &local, 1, &remote, 1, 0) == static_cast<ssize_t>(n);
}

}  // namespace dk::platform
