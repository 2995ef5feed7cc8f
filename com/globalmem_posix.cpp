// Global memory without the system: a heap block whose size sits in a header before it.
#include <cstdlib>
#include <cstring>

#include "com/globalmem.h"

namespace dk::com {

namespace {

// Keeps the bytes after the header aligned as malloc's own.
constexpr std::size_t kHeader = alignof(std::max_align_t);

char* BlockStart(HGLOBAL block) { return static_cast<char*>(block) - kHeader; }

}  // namespace

HGLOBAL GlobalAlloc(std::uint32_t flags, std::size_t size) {
  if (size > static_cast<std::size_t>(-1) - kHeader) return nullptr;
  auto* start = static_cast<char*>((flags & GMEM_ZEROINIT) ? std::calloc(1, kHeader + size)
                                                           : std::malloc(kHeader + size));
  if (!start) return nullptr;
  std::memcpy(start, &size, sizeof size);
  return start + kHeader;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (block) std::free(BlockStart(block));
  return nullptr;
}

std::size_t GlobalSize(HGLOBAL block) {
  if (!block) return 0;
  std::size_t size;
  std::memcpy(&size, BlockStart(block), sizeof size);
  return size;
}

void* GlobalLock(HGLOBAL block) { return block; }
bool GlobalUnlock(HGLOBAL) { return false; }

}  // namespace dk::com
