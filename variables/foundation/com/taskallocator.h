// The COM task allocator: CoTaskMemAlloc and its partners on Windows, the C heap elsewhere.
// Blocks that cross a COM-style interface come from here, so either side may free them.
#pragma once

#include <cstddef>

namespace dk::com {

// A new block of size bytes, or nullptr.
void* CoTaskAlloc(std::size_t size) noexcept;
// Resizes block (nullptr: a new block), moving it when needed; nullptr when it cannot, the
// old block then being left as it was. Size 0 frees the block and answers nullptr.
void* CoTaskRealloc(void* block, std::size_t size) noexcept;
// Frees the block; nothing for nullptr.
void CoTaskFree(void* block) noexcept;

}  // namespace dk::com
