// Code-page names and the measured, two-pass conversions between wide and narrow text.
#include "coretypes/codepage.h"

#include <cstring>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"

namespace kv::hbq {
namespace {

// A block that holds only the terminator, with length 0, made for empty input or a failed
// narrowing; no conversion call is made.
template <typename To>
To* EmptyBlock(std::size_t* length) {
  To* block = static_cast<To*>(TaskMemAlloc(sizeof(To)));
  *block = To();
  *length = 0;
  return block;
}

// Measures, allocates and converts; false (nothing allocated) with the system's error when
// the system fails.
template <typename From, typename To, typename Convert>
bool ConvertInto(const From* first, const From* last, std::uint32_t codePage, Convert convert,
                 To** block, std::size_t* length, std::int32_t* error) {
  std::size_t count = static_cast<std::size_t>(last - first);
  std::size_t needed = 0;
  // First pass, with out null: the system only reports how many characters the text needs.
  if (!convert(codePage, first, count, nullptr, &needed)) {
    *error = osdep::LastWindowsError();
    return false;
  }
  // Room for needed characters plus the terminator.
  To* out = static_cast<To*>(TaskMemAlloc(CheckedBlockSize(needed, sizeof(To), sizeof(To))));
  std::size_t written = needed;
  // Second pass, with room of exactly needed; a result larger than needed is treated as a failure,
  // so that out[written] below stays inside the block.
  if (!convert(codePage, first, count, out, &written) || written > needed) {
    *error = osdep::LastWindowsError();
    TaskMemFree(out);
    return false;
  }
  out[written] = To();
  *block = out;
  *length = written;
  return true;
}

}  // namespace

std::uint32_t GetCodePageID(const char* name) {
  // Null and empty both give 0; the name comparisons that follow are exact and case-sensitive.
  if (!name || *name == '\0') return 0;
  if (std::strcmp(name, "US-ASCII") == 0) return 20127;
  if (std::strcmp(name, "cp932") == 0) return 932;
  // Any other name throws, e.g. "us-ascii" in lower case.
  KV_THROW(exception::InvalidLocale());
}

namespace detail {

char16_t* ConvertText(const char* first, const char* last, const char* codePage,
                      std::size_t* length) {
  // The name is checked before the empty test, so an unknown name throws even for an empty range.
  std::uint32_t id = GetCodePageID(codePage);
  if (first == last) return EmptyBlock<char16_t>(length);
  char16_t* block = nullptr;
  std::int32_t error = 0;
  if (!ConvertInto(first, last, id, &SystemWiden, &block, length, &error)) {
    KV_THROW(osdep::WinError(error));
  }
  return block;
}

char* ConvertText(const char16_t* first, const char16_t* last, const char* codePage,
                  std::size_t* length) {
  std::uint32_t id = GetCodePageID(codePage);
  char* block = nullptr;
  std::int32_t error = 0;
  // Narrowing drops the system's error: the empty block is returned instead of a throw.
  if (first == last || !ConvertInto(first, last, id, &SystemNarrow, &block, length, &error)) {
    return EmptyBlock<char>(length);
  }
  return block;
}

}  // namespace detail

namespace {

// The converted text, copied from the conversion's block into a string of its own.
template <typename Result, typename From>
Result ConvertToString(const From* first, const From* last, const char* codePage) {
  std::size_t length = 0;
  auto* block = detail::ConvertText(first, last, codePage, &length);
  // The string takes its own copy, and the conversion's block is freed right after.
  Result result(block, length);
  TaskMemFree(block);
  return result;
}

}  // namespace

WString AnsiToWide(const char* first, const char* last, const char* codePage) {
  return ConvertToString<WString>(first, last, codePage);
}

String WideToAnsi(const char16_t* first, const char16_t* last, const char* codePage) {
  return ConvertToString<String>(first, last, codePage);
}

}  // namespace kv::hbq
