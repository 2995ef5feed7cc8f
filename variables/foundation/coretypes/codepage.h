// Code pages: the names the foundation knows, and conversions between wide and narrow text.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"

namespace kv::hbq {

// The empty name: 0, the ANSI code page; "US-ASCII": 20127; "cp932": 932. Names are exact;
// any other raises InvalidLocale.
std::uint32_t GetCodePageID(const char* name);

// Widens the range with the named code page; a failure of the system raises WinError.
WString AnsiToWide(const char* first, const char* last, const char* codePage = "");
// Narrows the range with the named code page; a failure of the system gives the empty text.
String WideToAnsi(const char16_t* first, const char16_t* last, const char* codePage = "");

namespace detail {

// The system's conversions. With out null, *written becomes the number of characters the
// text needs; otherwise *written holds out's room on entry and the number written on return.
// False when the system cannot convert.
bool SystemWiden(std::uint32_t codePage, const char* text, std::size_t count, char16_t* out,
                 std::size_t* written);
bool SystemNarrow(std::uint32_t codePage, const char16_t* text, std::size_t count, char* out,
                  std::size_t* written);

}  // namespace detail
}  // namespace kv::hbq
