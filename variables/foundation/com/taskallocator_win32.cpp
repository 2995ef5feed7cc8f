// The COM task allocator on Windows: the system's own, so blocks can cross to COM callers.
#include <objbase.h>

#include "com/taskallocator.h"

namespace dk::com {

void* CoTaskAlloc(std::size_t size) noexcept { return CoTaskMemAlloc(size); }

void* CoTaskRealloc(void* block, std::size_t size) noexcept {
  return CoTaskMemRealloc(block, size);
}

void CoTaskFree(void* block) noexcept { CoTaskMemFree(block); }

}  // namespace dk::com
