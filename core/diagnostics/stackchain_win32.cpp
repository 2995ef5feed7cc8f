// Windows side of the stack bounds: the committed part of the thread's stack from its TIB.
#include <windows.h>

#include "diagnostics/stackchain.h"

namespace dk::platform {

void CurrentThreadStackBounds(uintptr_t* low, uintptr_t* high) {
  // Everything between the stack limit (the lowest committed page) and the base is readable;
  // the frames of the walk all lie above the walker's own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"  // the header reads the TEB through fs:[0x18]
  const auto* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
#pragma GCC diagnostic pop
  *low = reinterpret_cast<uintptr_t>(tib->StackLimit);
  *high = reinterpret_cast<uintptr_t>(tib->StackBase);
}

}  // namespace dk::platform
