// Test helper: the characters of a wide string as a std::u16string, for comparisons and messages.
#pragma once

#include <string>

#include "coretypes/stringbase.h"

namespace kv::hbq {

inline std::u16string U16(const WString& text) { return std::u16string(text.c_str(), text.length()); }

}  // namespace kv::hbq
