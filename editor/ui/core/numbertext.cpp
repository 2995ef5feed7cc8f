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

// Appends the digits of the value's magnitude in the base, with a leading '-' for a negative
// value.
template <unsigned Base>
void AppendDigits(int64_t value, std::u16string& out) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  char16_t buffer[65];
  char16_t* first = buffer + sizeof buffer / sizeof buffer[0];
  do {
    *--first = kDigits[magnitude % Base];
    magnitude /= Base;
  } while (magnitude);
  if (value < 0) *--first = u'-';
  out.append(first, buffer + sizeof buffer / sizeof buffer[0]);
}

template <unsigned Base>
std::u16string Digits(int64_t value) {
  std::u16string out;
  AppendDigits<Base>(value, out);
  return out;
}

}  // namespace

bool ReadInteger(const std::u16string& text, int base, int64_t& value) {
  value = 0;
  // Read where it lies (cells are read by the thousand): the white space around it left out,
  // letters in either case. Any character that is not a digit of the base after the sign and
  // the prefix fails, as it does in the C locale.
  std::size_t i = 0, end = text.size();
  while (i < end && IsSpace(text[i])) ++i;
  while (end > i && IsSpace(text[end - 1])) --end;
  if (i == end) return false;
  bool negative = false;
  if (text[i] == u'+' || text[i] == u'-') negative = text[i++] == u'-';
  const bool prefixed =
      end - i > 2 && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X');
  if (base == 16 && prefixed) i += 2;
  if (i == end) return false;
  uint64_t magnitude = 0;
  const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                  : uint64_t(std::numeric_limits<int64_t>::max());
  // magnitude * base + digit stays within limit while magnitude is below limit / base, or
  // equal to it with a digit of at most limit % base.
  const uint64_t most = limit / uint64_t(base);
  const uint64_t lastDigit = limit % uint64_t(base);
  for (; i < end; ++i) {
    int digit;
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = c - u'0';
    } else if (c >= u'a' && c <= u'f') {
      digit = c - u'a' + 10;
    } else if (c >= u'A' && c <= u'F') {
      digit = c - u'A' + 10;
    } else {
      return false;
    }
    if (digit >= base) return false;
    if (magnitude > most || (magnitude == most && uint64_t(digit) > lastDigit)) return false;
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

std::u16string DecimalText(int64_t value) { return Digits<10>(value); }

std::u16string HexDigits(int64_t value) { return Digits<16>(value); }

void AppendHexDigits(int64_t value, std::u16string& out) { AppendDigits<16>(value, out); }

bool IsTrueText(const std::u16string& text) {
  static constexpr char16_t kTrue[] = u"true";
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = char16_t(c - u'A' + u'a');
    if (c != kTrue[i]) return false;
  }
  return true;
}

}  // namespace dk::gridedit
