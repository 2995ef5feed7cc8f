// Runs a piece of work on a thread of its own with a large stack, and waits for it.
#pragma once

#include <cstddef>

namespace numora {

// False when no such thread could be started; `work` did not run then.
bool RunOnLargeStack(void (*work)(void* context), void* context, size_t stackBytes);

}  // namespace numora
