// Code-page conversions on POSIX systems: the ANSI code page is Windows-1252 (the core's
// tables), US-ASCII is seven-bit, cp932 goes through iconv. The locale comparison folds case.
#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <climits>

#include "coretypes/codepage.h"
#include "strings/codepage1252.h"

namespace kv::hbq {
namespace {

// Stands for a unit the target cannot take, both in iconv conversions and on the seven-bit
// US-ASCII path.
constexpr char16_t kReplacement = u'?';

// iconv in one direction, with '?' for input it cannot take.
template <typename From, typename To>
bool IconvConvert(const char* toName, const char* fromName, const From* text,
                  std::size_t count, To* out, std::size_t* written) {
  // A fresh descriptor is opened on each call and closed on every path after it opens.
  iconv_t cd = iconv_open(toName, fromName);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // With out null the text is still converted, over and over into this scratch buffer, and only
  // the units produced are counted.
  To scratch[64];
  std::size_t produced = 0;
  std::size_t room = out ? *written : 0;
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text));
  std::size_t inLeft = count * sizeof(From);
  bool ok = true;
  while (inLeft > 0) {
    To* target = out ? out + produced : scratch;
    std::size_t targetUnits = out ? room - produced : sizeof scratch / sizeof(To);
    char* outPtr = reinterpret_cast<char*>(target);
    std::size_t outLeft = targetUnits * sizeof(To);
    std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // The units iconv wrote this round, found from how far outLeft fell.
    produced += targetUnits - outLeft / sizeof(To);
    // Any result other than -1 means the whole input was taken.
    if (rc != static_cast<std::size_t>(-1)) break;
    // The output is full. When measuring, the scratch is simply reused. When writing, out's room
    // ran short, so the call fails and *written keeps its value.
    if (errno == E2BIG) {
      if (out) {
        ok = false;
        break;
      }
      continue;
    }
    // An invalid or cut-off sequence: one unit of input becomes the replacement.
    if (out) {
      if (produced >= room) {
        ok = false;
        break;
      }
      out[produced] = static_cast<To>(kReplacement);
    }
    ++produced;
    std::size_t skip = std::min(inLeft, sizeof(From));
    in += skip;
    inLeft -= skip;
  }
  iconv_close(cd);
  if (ok) *written = produced;
  return ok;
}

// Lowers letter case for the comparison. 'A'..'Z' and the listed ranges move up by 0x20 or 0x50,
// and 0x178 becomes 0xFF. In 0x100..0x17F a code folds to the next one, e.g. 0x100 (below 0x139,
// even) to 0x101, and 0x139 (odd) to 0x13A.
char16_t Fold(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  if (c < 0xC0) return c;
  if ((c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||
      (c >= 0x410 && c <= 0x42F)) {
    return static_cast<char16_t>(c + 0x20);
  }
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 0x50);
  if (c == 0x178) return 0xFF;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    bool evenUpper = (c < 0x139) || (c > 0x148 && c < 0x179);
    if (evenUpper ? (c % 2 == 0) : (c % 2 == 1)) return static_cast<char16_t>(c + 1);
  }
  return c;
}

// A narrow byte goes through the Windows-1252 table before folding, so narrow comparison assumes
// that code page whatever the text's source.
char16_t Unit(char c) { return Fold(dk::Cp1252ToWide(static_cast<uint8>(c))); }
char16_t Unit(char16_t c) { return Fold(c); }

template <typename C>
int CompareFolded(const C* a, std::size_t aLength, const C* b, std::size_t bLength) {
  std::size_t common = aLength < bLength ? aLength : bLength;
  for (std::size_t i = 0; i < common; ++i) {
    char16_t x = Unit(a[i]);
    char16_t y = Unit(b[i]);
    // The first differing folded unit decides, e.g. "abc" against "ABD": c (0x63) is below d
    // (0x64), giving -1.
    if (x != y) return x < y ? -1 : 1;
  }
  if (aLength == bLength) return 0;
  // When the common prefix is equal, the shorter range is the smaller.
  return aLength < bLength ? -1 : 1;
}

}  // namespace

int LocaleCompare(const char* a, std::size_t aLength, const char* b, std::size_t bLength) {
  return CompareFolded(a, aLength, b, bLength);
}
int LocaleCompare(const char16_t* a, std::size_t aLength, const char16_t* b,
                  std::size_t bLength) {
  return CompareFolded(a, aLength, b, bLength);
}

namespace detail {

bool SystemWiden(std::uint32_t codePage, const char* text, std::size_t count, char16_t* out,
                 std::size_t* written) {
  // cp932 goes through iconv; 0 and 20127 are converted here, and any other code page fails.
  if (codePage == 932) return IconvConvert("UTF-16LE", "CP932", text, count, out, written);
  if (codePage != 0 && codePage != 20127) return false;
  if (out) {
    // Both pages handled here give one wide unit per byte, so the count needed is count itself.
    if (*written < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      uint8 byte = static_cast<uint8>(text[i]);
      out[i] = codePage == 0 ? dk::Cp1252ToWide(byte) : byte < 0x80 ? byte : kReplacement;
    }
  }
  *written = count;
  return true;
}

bool SystemNarrow(std::uint32_t codePage, const char16_t* text, std::size_t count, char* out,
                  std::size_t* written) {
  if (codePage == 932) return IconvConvert("CP932", "UTF-16LE", text, count, out, written);
  if (count > INT32_MAX) return false;
  if (codePage == 0) {
    int32 needed = dk::WideToCp1252(text, static_cast<int32>(count), nullptr);
    if (out) {
      if (*written < static_cast<std::size_t>(needed)) return false;
      dk::WideToCp1252(text, static_cast<int32>(count), out);
    }
    *written = static_cast<std::size_t>(needed);
    return true;
  }
  if (codePage != 20127) return false;
  if (out) {
    if (*written < count) return false;
    for (std::size_t i = 0; i < count; ++i) {
      out[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : static_cast<char>(kReplacement);
    }
  }
  *written = count;
  return true;
}

}  // namespace detail
}  // namespace kv::hbq
