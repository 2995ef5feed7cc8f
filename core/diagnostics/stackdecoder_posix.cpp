// POSIX side of the symbol lookup: the dynamic loader's view of modules and exported symbols.
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "diagnostics/stackdecoder.h"

namespace {

void CopyText(char* dst, size_t size, const char* src) {
  const size_t n = std::min(std::strlen(src), size - 1);
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

}  // namespace

namespace dk::platform {

void DescribeCodeAddress(int32 mode, uintptr_t address, char* module, size_t moduleSize,
                         char* symbol, size_t symbolSize, uintptr_t* displacement) {
  // A return address points just past its call; the instruction before it names the caller.
  Dl_info info{};
  if (address == 0 || dladdr(reinterpret_cast<void*>(address - 1), &info) == 0) return;
  if (info.dli_fname && *info.dli_fname) {
    const char* slash = std::strrchr(info.dli_fname, '/');
    CopyText(module, moduleSize, slash ? slash + 1 : info.dli_fname);
  }
  if (info.dli_sname && info.dli_saddr) {
    CopyText(symbol, symbolSize, info.dli_sname);
    *displacement = address - reinterpret_cast<uintptr_t>(info.dli_saddr);
  } else if (info.dli_fbase) {
    *displacement = address - reinterpret_cast<uintptr_t>(info.dli_fbase);
  }
}

}  // namespace dk::platform
