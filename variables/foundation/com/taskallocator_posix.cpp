// The COM task allocator's POSIX form: the C heap, with CoTaskMemRealloc's rules for size 0.
#include <cstdlib>

#include "com/taskallocator.h"

namespace dk::com {

void* CoTaskAlloc(std::size_t size) noexcept { return std::malloc(size == 0 ? 1 : size); }

void* CoTaskRealloc(void* block, std::size_t size) noexcept {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void CoTaskFree(void* block) noexcept { std::free(block); }

}  // namespace dk::com
