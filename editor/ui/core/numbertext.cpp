#include "numbertext.h"

#include <charconv>
#include <limits>
#include <system_error>

namespace dk::gridedit {

namespace {

bool IsSpace(char16_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// The text without surrounding white space, in ASCII with letters in lower case; false when a
// character is not one that a C-locale number can hold.
bool ToCLocale(const std::u16string& text, std::string& out) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsSpace(text[begin])) ++begin;
  while (end > begin && IsSpace(text[end - 1])) --end;
  out.clear();
  out.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    char16_t c = text[i];
    if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.') {
      out.push_back(char(c));
    } else if (c >= u'A' && c <= u'Z') {
      out.push_back(char(c - u'A' + 'a'));
    } else if (c >= u'a' && c <= u'z') {
      out.push_back(char(c));
    } else {
      return false;
    }
  }
  return !out.empty();
}

// The digits of the value's magnitude in the base, with a leading '-' for a negative value.
std::u16string Digits(int64_t value, unsigned base) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  char16_t buffer[65];
  char16_t* first = buffer + sizeof buffer / sizeof buffer[0];
  do {
    *--first = kDigits[magnitude % base];
    magnitude /= base;
  } while (magnitude);
  if (value < 0) *--first = u'-';
  return std::u16string(first, buffer + sizeof buffer / sizeof buffer[0]);
}

}  // namespace

bool ReadInteger(const std::u16string& text, int base, int64_t& value) {
  value = 0;
  std::string s;
  if (!ToCLocale(text, s)) return false;
  std::size_t i = 0;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  if (base == 16 && s.size() - i > 2 && s[i] == '0' && s[i + 1] == 'x') i += 2;
  if (i == s.size()) return false;
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  for (; i < s.size(); ++i) {
    int digit;
    char c = s[i];
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else {
      return false;
    }
    if (digit >= base) return false;
    if (magnitude > (limit - uint64_t(digit)) / uint64_t(base)) return false;
    magnitude = magnitude * uint64_t(base) + uint64_t(digit);
  }
  value = negative ? int64_t(0 - magnitude) : int64_t(magnitude);
  return true;
}

bool ReadDouble(const std::u16string& text, double& value) {
  value = 0;
  std::string s;
  if (!ToCLocale(text, s)) return false;
  if (s == "nan") {
    value = std::numeric_limits<double>::quiet_NaN();
    return true;
  }
  if (s == "inf" || s == "+inf" || s == "-inf") {
    value = s[0] == '-' ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    return true;
  }
  // Only a sign, digits with at most one point, and an exponent with its own sign and digits.
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size()) {
    if (s[i] != 'e') return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return false;
    }
  }
  // The conversion itself ignores the locale, which a GUI program sets from the user's.
  const char* first = s.data() + (s[0] == '+' ? 1 : 0);
  double d = 0;
  auto result = std::from_chars(first, s.data() + s.size(), d);
  // Out of range: too large for a double, or a nonzero number that would come out as zero.
  if (result.ec != std::errc() || result.ptr != s.data() + s.size()) return false;
  value = d;
  return true;
}

std::u16string DecimalText(int64_t value) { return Digits(value, 10); }

std::u16string HexDigits(int64_t value) { return Digits(value, 16); }

}  // namespace dk::gridedit
