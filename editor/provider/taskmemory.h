// Task-allocator blocks and BSTRs handed to the host, which frees them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "provider/comtypes.h"

namespace pz {

// CoTaskMemAlloc, except that 0xFFFFFFFF, the result of an overflowed 32-bit size, gives
// null without allocating.
void* GuardedTaskMemAlloc(std::size_t size);
void* GuardedTaskMemRealloc(void* block, std::size_t size);
void PlainTaskMemFree(void* block);
// A block for count elements of elementSize bytes; null when count * elementSize overflows
// or exceeds what a 32-bit host can address, or when memory is short.
void* GuardedTaskMemAllocArray(std::size_t count, std::size_t elementSize);

BSTR BstrAlloc(const char16_t* text);
void BstrFree(BSTR text);
// Frees the BSTR held in *holder and clears the field.
void BstrFree(BSTR* holder);
std::uint32_t BstrLength(BSTR text);

}  // namespace pz
