// Reading memory that may not be mapped, for reports that dump what a pointer leads to.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dk::platform {
// Copies n bytes from address into out; false, with out undefined, when any of them cannot
// be read. Never faults.
bool ReadMemorySafely(uintptr_t address, void* out, size_t n);
}  // namespace dk::platform
