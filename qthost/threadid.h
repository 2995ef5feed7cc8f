// The calling thread's 32-bit system id, the one window messages carry.
#pragma once

#include <cstdint>

namespace loomhost {

std::uint32_t CurrentThreadId();

}  // namespace loomhost
