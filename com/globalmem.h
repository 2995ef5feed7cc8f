// Global memory: the movable-memory blocks of the clipboard and of data-transfer mediums.
// Natively a block is fixed heap memory that knows its size.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dk::com {

using HGLOBAL = void*;

inline constexpr std::uint32_t GMEM_FIXED = 0x0;
inline constexpr std::uint32_t GMEM_ZEROINIT = 0x40;

// A new block of size bytes (zero-filled with GMEM_ZEROINIT), or nullptr.
HGLOBAL GlobalAlloc(std::uint32_t flags, std::size_t size);
// nullptr when the block was freed (and for nullptr); the block otherwise.
HGLOBAL GlobalFree(HGLOBAL block);
// The block's size in bytes; 0 for nullptr.
std::size_t GlobalSize(HGLOBAL block);
// The block's bytes, and the matching unlock.
void* GlobalLock(HGLOBAL block);
bool GlobalUnlock(HGLOBAL block);

}  // namespace dk::com
