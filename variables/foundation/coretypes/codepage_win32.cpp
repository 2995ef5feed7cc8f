// The system's code-page conversions and its locale comparison, ignoring case.
#include <windows.h>

#include <climits>
#include <clocale>

#include "coretypes/codepage.h"

namespace kv::hbq {
namespace {

// The system asks for version 5.0 once; the answer holds for the life of the process.
bool IsWindows2000() {
  // A function-local static: the version query runs once, on the first call, and C++ makes that
  // first initialization thread-safe.
  static const bool answer = [] {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof info;
    // A failing GetVersionExA counts as not 5.0.
    return GetVersionExA(&info) && info.dwMajorVersion == 5 && info.dwMinorVersion == 0;
  }();
  return answer;
}

int FromCompareResult(int result) {
  if (result == CSTR_LESS_THAN) return -1;
  if (result == CSTR_GREATER_THAN) return 1;
  // CompareString answers 0 on failure; that, like CSTR_EQUAL, becomes 0.
  return 0;
}

int Compare(const char* a, int aLength, const char* b, int bLength) {
  return FromCompareResult(
      CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a, aLength, b, bLength));
}
int Compare(const char16_t* a, int aLength, const char16_t* b, int bLength) {
  return FromCompareResult(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE,
                                          reinterpret_cast<const wchar_t*>(a), aLength,
                                          reinterpret_cast<const wchar_t*>(b), bLength));
}

// One character: a UTF-16 unit, or one multibyte character of the ANSI code page.
std::size_t CharacterLength(const char* text, std::size_t left) {
  // A lead byte of the ANSI code page takes the next byte with it. If it is the last byte left, it
  // is compared alone.
  return left > 1 && IsDBCSLeadByte(static_cast<BYTE>(*text)) ? 2 : 1;
}
std::size_t CharacterLength(const char16_t*, std::size_t) { return 1; }

// Windows 5.0 compares one character at a time in the C library's user locale.
template <typename C>
int CompareByCharacter(const C* a, std::size_t aLength, const C* b, std::size_t bLength) {
  // Sets the C library's character-type locale from the environment on every call, a change the
  // whole process sees.
  setlocale(LC_CTYPE, "");
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < aLength && j < bLength) {
    std::size_t aStep = CharacterLength(a + i, aLength - i);
    std::size_t bStep = CharacterLength(b + j, bLength - j);
    // Compares exactly one character from each side; the first unequal pair decides.
    int result = Compare(a + i, static_cast<int>(aStep), b + j, static_cast<int>(bStep));
    if (result != 0) return result;
    i += aStep;
    j += bStep;
  }
  // If a is used up, the texts are equal when b is too, and otherwise a is smaller; if only b is
  // used up, a is larger.
  if (i >= aLength) return j >= bLength ? 0 : -1;
  return 1;
}

template <typename C>
int LocaleCompareAny(const C* a, std::size_t aLength, const C* b, std::size_t bLength) {
  // Lengths beyond int's range are reported as equal without being compared.
  if (aLength > INT_MAX || bLength > INT_MAX) return 0;
  if (IsWindows2000()) return CompareByCharacter(a, aLength, b, bLength);
  return Compare(a, static_cast<int>(aLength), b, static_cast<int>(bLength));
}

}  // namespace

int LocaleCompare(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
  return LocaleCompareAny(a, aLength, b, bLength);
}
int LocaleCompare(const char16_t* a, std::size_t aLength, const char16_t* b,
                  std::size_t bLength) {
  return LocaleCompareAny(a, aLength, b, bLength);
}

namespace detail {

bool SystemWiden(std::uint32_t codePage, const char* text, std::size_t count, char16_t* out,
                 std::size_t* written) {
  // The system takes int lengths, so a count or room beyond INT_MAX fails instead of being cut.
  if (count > INT_MAX || (out && *written > INT_MAX)) return false;
  // Room 0 with a null buffer makes MultiByteToWideChar answer the units needed without writing
  // any.
  int room = out ? static_cast<int>(*written) : 0;
  int result = MultiByteToWideChar(codePage, 0, text, static_cast<int>(count),
                                   reinterpret_cast<wchar_t*>(out), room);
  // 0 is the system's failure and also its answer for empty input, which ConvertText never passes
  // here.
  if (result <= 0) return false;
  *written = static_cast<std::size_t>(result);
  return true;
}

bool SystemNarrow(std::uint32_t codePage, const char16_t* text, std::size_t count, char* out,
                  std::size_t* written) {
  if (count > INT_MAX || (out && *written > INT_MAX)) return false;
  // As in SystemWiden, room 0 asks only for the byte count; no default character is given, so the
  // code page's own is used.
  int room = out ? static_cast<int>(*written) : 0;
  int result = WideCharToMultiByte(codePage, 0, reinterpret_cast<const wchar_t*>(text),
                                   static_cast<int>(count), out, room, nullptr, nullptr);
  if (result <= 0) return false;
  *written = static_cast<std::size_t>(result);
  return true;
}

}  // namespace detail
}  // namespace kv::hbq
