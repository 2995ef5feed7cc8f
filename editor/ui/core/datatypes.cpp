/*
 * Converts type descriptors to and from base 64 and keeps the maps between data-type names and
 * descriptors. SplitTypeList cuts the listing program's block of back-to-back descriptors by
 * decimal lengths; DataTypeMaps::load then fills both maps from the pairs. nameOf turns a
 * descriptor into its shown text, falling back to "Custom: " and base 64. descriptorFromText
 * reverses it, checking the code strictly before decoding it leniently.
 */
#include "datatypes.h"

#include <charconv>

namespace dk::gridedit {

namespace {

// Index equals sextet value; SextetOf is its inverse, giving -1 for any other character, including
// "=".
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int SextetOf(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c - u'A';
  if (c >= u'a' && c <= u'z') return c - u'a' + 26;
  if (c >= u'0' && c <= u'9') return c - u'0' + 52;
  if (c == u'+') return 62;
  if (c == u'/') return 63;
  return -1;
}

// A decimal int32 of the whole text; 0 when it is not one.
int32_t DecimalOf(const std::u16string& text) {
  // Any non-ASCII character gives 0. A leading '+' is skipped because from_chars does not take
  // one, while "-5" reads as -5. Empty text, "12a" (the end is not reached) and out-of-range
  // numbers also give 0.
  std::string narrow;
  for (char16_t c : text) {
    if (c > 0x7F) return 0;
    narrow.push_back(static_cast<char>(c));
  }
  const char* first = narrow.data();
  if (!narrow.empty() && narrow[0] == '+') ++first;
  int32_t value = 0;
  auto [end, error] = std::from_chars(first, narrow.data() + narrow.size(), value);
  return error == std::errc() && end == narrow.data() + narrow.size() && !narrow.empty() ? value
                                                                                         : 0;
}

constexpr std::size_t PrefixLength() { return std::char_traits<char16_t>::length(kCustomPrefix); }

}  // namespace

std::u16string EncodeBase64(const Bytes& bytes) {
  std::u16string out;
  // Reserves the exact output size: four characters per started group of three bytes.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Takes up to three bytes, read as unsigned, into a 24-bit group; missing bytes are zero bits
    // and show as "=". For example, the single byte 0x4D gives sextets 19 and 16, so the output is
    // "TQ==".
    uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
    std::size_t n = bytes.size() - i;
    if (n > 1) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (n > 2) group |= uint8_t(bytes[i + 2]);
    out.push_back(char16_t(kAlphabet[group >> 18 & 63]));
    out.push_back(char16_t(kAlphabet[group >> 12 & 63]));
    out.push_back(n > 1 ? char16_t(kAlphabet[group >> 6 & 63]) : u'=');
    out.push_back(n > 2 ? char16_t(kAlphabet[group & 63]) : u'=');
  }
  return out;
}

Bytes DecodeBase64Lenient(const std::u16string& text) {
  Bytes out;
  uint32_t bits = 0;
  int count = 0;
  for (char16_t c : text) {
    int v = SextetOf(c);
    if (v < 0) continue;
    // Only the low count bits matter, so older bits shifted past 32 are harmless. Each time eight
    // or more bits are held, the top byte is emitted; leftover bits at the end are dropped. For
    // example, "TQ" holds 12 bits, emits 0x4D and drops 4 bits.
    bits = bits << 6 | uint32_t(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>(bits >> count & 0xFF));
    }
  }
  return out;
}

bool IsStrictBase64(const std::u16string& text) {
  std::size_t data = 0;
  while (data < text.size() && SextetOf(text[data]) >= 0) ++data;
  std::size_t pad = text.size() - data;
  for (std::size_t i = data; i < text.size(); ++i) {
    if (text[i] != u'=') return false;
  }
  // A group with one leftover sextet cannot hold a byte, so data % 4 == 1 fails. "TQ" and "TQ=="
  // pass; "T", "TQ=" and "" fail.
  if (data == 0 || pad > 2 || data % 4 == 1) return false;
  // Padding, when given, completes the last group of four.
  return pad == 0 || (data + pad) % 4 == 0;
}

std::vector<NamedType> SplitTypeList(const std::vector<std::u16string>& names, const Bytes& block,
                                     const std::vector<std::u16string>& lengths, bool* ok) {
  bool whole = true;
  std::vector<Bytes> descriptors;
  std::size_t start = 0;
  for (const auto& text : lengths) {
    int32_t length = DecimalOf(text);
    // start never passes block.size(), so the subtraction cannot wrap. A negative length, or one
    // that runs past the block, ends the split; descriptors cut so far are kept.
    if (length < 0 || static_cast<std::size_t>(length) > block.size() - start) {
      whole = false;
      break;
    }
    descriptors.push_back(block.substr(start, static_cast<std::size_t>(length)));
    start += static_cast<std::size_t>(length);
  }
  // Leftover bytes or a count mismatch only clear ok; the pairs that fit are still returned.
  if (start != block.size() || descriptors.size() != names.size()) whole = false;
  std::vector<NamedType> types;
  // Pairs up to the shorter list. An empty name or descriptor is skipped alone, and later pairs
  // are kept.
  for (std::size_t i = 0; i < names.size() && i < descriptors.size(); ++i) {
    if (names[i].empty() || descriptors[i].empty()) {
      whole = false;
      continue;
    }
    types.push_back({names[i], descriptors[i]});
  }
  if (ok) *ok = whole;
  return types;
}

void DataTypeMaps::load(const std::vector<NamedType>& types) {
  for (const auto& t : types) {
    // If two names share one descriptor, the later name wins in m_nameFromTd, while both names
    // stay in m_tdFromName.
    m_nameFromTd[t.descriptor] = t.name;
    m_tdFromName[t.name] = t.descriptor;
  }
}

Bytes DataTypeMaps::descriptorOf(const std::u16string& name) const {
  auto found = m_tdFromName.find(name);
  return found == m_tdFromName.end() ? Bytes() : found->second;
}

std::u16string DataTypeMaps::nameOf(
    const Bytes& descriptor,
    const std::function<int32_t(const Bytes&, const Bytes&)>& compare) const {
  auto exact = m_nameFromTd.find(descriptor);
  if (exact != m_nameFromTd.end()) return exact->second;
  // The fallback scans names in map order, so the first match is the least name by std::map
  // ordering. A null compare skips the scan entirely.
  for (const auto& [name, td] : m_tdFromName) {
    if (compare && compare(td, descriptor) == 0) return name;
  }
  return kCustomPrefix + EncodeBase64(descriptor);
}

bool DataTypeMaps::descriptorFromText(const std::u16string& text, Bytes& descriptor) const {
  // Compares the first PrefixLength characters, so a text shorter than the prefix never matches.
  if (text.compare(0, PrefixLength(), kCustomPrefix) == 0) {
    std::u16string code = text.substr(PrefixLength());
    // A "Custom: " text with a code that is not strict base 64 fails here; it is not looked up as
    // a name.
    if (!IsStrictBase64(code)) return false;
    descriptor = DecodeBase64Lenient(code);
    return true;
  }
  auto found = m_tdFromName.find(text);
  if (found == m_tdFromName.end()) return false;
  descriptor = found->second;
  return true;
}

}  // namespace dk::gridedit
