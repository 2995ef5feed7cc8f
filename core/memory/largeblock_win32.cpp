// Large handle blocks on Windows: the heap's blocks are used as they come.
#include "memory/heap.h"

namespace dk::memory {

void PrepareLargeBlock(void*, size_t) {}

}  // namespace dk::memory
