// Large handle blocks natively: the block's pages are advised for huge pages and made present
// in one step. Faulting a large block in one 4 KiB page at a time while its owner fills it
// (a whole library read into one handle) costs several times the copy itself.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "memory/heap.h"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace dk::memory {

void PrepareLargeBlock(void* block, size_t bytes) {
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // Only the whole pages inside the block: its first and last page may hold other blocks.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
  if (end <= start) return;
  // Advice first, so that populating takes huge pages where it can. Either request may be
  // refused (no transparent huge pages, an older kernel, memory short): the pages then come
  // on first touch as before. Neither changes a byte the block holds.
  madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
}

}  // namespace dk::memory
