// The platform test and integers as text in any radix.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq::osdep {

// 1 on Windows 9x, 2 on every other system.
std::int32_t GetPlatformKind();

// The digits of value in radix, most significant first, from "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// 0 gives "0". A radix of 0, 1 or more than 36 raises UnableToConvert.
WString IntegerToString(std::uint64_t value, std::uint32_t radix);
WString IntegerToString(std::uint32_t value, std::uint32_t radix);

}  // namespace kv::hbq::osdep
