// BSTR: a counted UTF-16 string that crosses COM interfaces. Natively it is a block with a
// 32-bit byte count before the characters and a terminating zero after them, as on Windows.
#pragma once

#include <cstdint>

namespace dk::com {

using BSTR = char16_t*;

// A new BSTR with the terminated text; nullptr for nullptr or when memory is short.
BSTR SysAllocString(const char16_t* text);
// A new BSTR of length characters copied from text (zeros when text is nullptr).
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
// Frees the string; nothing for nullptr.
void SysFreeString(BSTR text);
// The length in characters, embedded zeros counted; 0 for nullptr.
std::uint32_t SysStringLen(BSTR text);

}  // namespace dk::com
