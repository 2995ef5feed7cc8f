// BSTR without the system: a heap block {uint32 byte count; characters; zero}.
#include <cstdlib>
#include <cstring>

#include "com/bstr.h"

namespace dk::com {

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);
// The byte count must fit its 32-bit field.
constexpr std::uint32_t kMaxLength = (0xFFFFFFFFu - kPrefix - sizeof(char16_t)) / 2;

std::uint32_t* PrefixOf(BSTR text) {
  return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

}  // namespace

// Lays out a kPrefix-byte byte count, the characters and a zero terminator, and returns the
// address just past the count. For length 3 that is a 4 + 6 + 2 = 12-byte block holding 6. Lengths
// over kMaxLength give nullptr before the count could overflow its 32 bits.
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length) {
  if (length > kMaxLength) return nullptr;
  std::size_t bytes = std::size_t{length} * sizeof(char16_t);
  auto* block = static_cast<char*>(std::malloc(kPrefix + bytes + sizeof(char16_t)));
  if (!block) return nullptr;
  auto count = static_cast<std::uint32_t>(bytes);
  std::memcpy(block, &count, kPrefix);
  auto* chars = reinterpret_cast<char16_t*>(block + kPrefix);
  if (text) {
    std::memcpy(chars, text, bytes);
  } else {
    // A null text yields zeroed characters of the requested length.
    std::memset(chars, 0, bytes);
  }
  chars[length] = u'\0';
  return chars;
}

BSTR SysAllocString(const char16_t* text) {
  if (!text) return nullptr;
  std::size_t length = 0;
  while (text[length] != u'\0') ++length;
  if (length > kMaxLength) return nullptr;
  return SysAllocStringLen(text, static_cast<std::uint32_t>(length));
}

void SysFreeString(BSTR text) {
  // The pointer handed out sits kPrefix bytes into the malloc block, so the free goes to the block
  // start.
  if (text) std::free(PrefixOf(text));
}

std::uint32_t SysStringLen(BSTR text) {
  if (!text) return 0;
  std::uint32_t bytes;
  std::memcpy(&bytes, PrefixOf(text), kPrefix);
  return bytes / sizeof(char16_t);
}

}  // namespace dk::com
