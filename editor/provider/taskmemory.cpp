// The guarded task-allocator calls and the BSTR wrappers.
#include "provider/taskmemory.h"

#include "com/taskallocator.h"

namespace pz {

namespace {
constexpr std::size_t kOverflowedSize = 0xFFFFFFFFu;
}  // namespace

void* GuardedTaskMemAlloc(std::size_t size) {
  if (size == kOverflowedSize) return nullptr;
  return dk::com::CoTaskAlloc(size);
}

void* GuardedTaskMemRealloc(void* block, std::size_t size) {
  if (size == kOverflowedSize) return nullptr;
  return dk::com::CoTaskRealloc(block, size);
}

void PlainTaskMemFree(void* block) { dk::com::CoTaskFree(block); }

void* GuardedTaskMemAllocArray(std::size_t count, std::size_t elementSize) {
  // The host's sizes are 32-bit: a product that does not fit would wrap to a small block.
  if (elementSize != 0 && count > (kOverflowedSize - 1) / elementSize) return nullptr;
  return GuardedTaskMemAlloc(count * elementSize);
}

BSTR BstrAlloc(const char16_t* text) { return dk::com::SysAllocString(text); }

void BstrFree(BSTR text) { dk::com::SysFreeString(text); }

void BstrFree(BSTR* holder) {
  dk::com::SysFreeString(*holder);
  *holder = nullptr;
}

std::uint32_t BstrLength(BSTR text) { return dk::com::SysStringLen(text); }

}  // namespace pz
