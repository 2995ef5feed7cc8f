// Global memory on Windows: the system's GlobalAlloc family.

#include "com/globalmem.h"

// The system headers come last: their result-code macros would hide our constants.
#include <windows.h>

namespace dk::com {

HGLOBAL GlobalAlloc(std::uint32_t flags, std::size_t size) { return ::GlobalAlloc(flags, size); }
HGLOBAL GlobalFree(HGLOBAL block) { return block ? ::GlobalFree(block) : nullptr; }
std::size_t GlobalSize(HGLOBAL block) { return block ? ::GlobalSize(block) : 0; }
void* GlobalLock(HGLOBAL block) { return ::GlobalLock(block); }
bool GlobalUnlock(HGLOBAL block) { return ::GlobalUnlock(block) != 0; }

}  // namespace dk::com
