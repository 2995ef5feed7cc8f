// Guid::parse and Guid::format.
#include "provider/guidtext.h"

namespace kv::hbq::exception {

const char* BadGuidString::what() const noexcept { return "Badly formatted Guid string."; }
std::int32_t BadGuidString::code() const { return static_cast<std::int32_t>(0x8ABC7032); }

}  // namespace kv::hbq::exception

namespace pz::Guid {

namespace {

using kv::hbq::exception::BadGuidString;
using kv::hbq::exception::ThrownFrom;

// The lines the reports of this unit have always carried, one per kind of fault, so that a
// report reads the same whatever the layout of this file.
constexpr std::uint32_t kLengthFaultLine = 304;
constexpr std::uint32_t kDigitFaultLine = 59;
constexpr std::uint32_t kSeparatorFaultLine = 83;

}  // namespace

// ParseGuidText fills guid and reports which check failed, and each fault kind throws
// BadGuidString with its own fixed report line. kSeparator leaves the switch by break, so it, and
// any result matching no case, reaches the throw after the switch.
GUID parse(const char16_t* text, std::size_t length) {
  GUID guid{};
  switch (dk::com::ParseGuidText(text, length, &guid)) {
    case dk::com::GuidTextError::kNone:
      return guid;
    case dk::com::GuidTextError::kLength:
      throw ThrownFrom(BadGuidString(), __FILE__, kLengthFaultLine);
    case dk::com::GuidTextError::kDigit:
      throw ThrownFrom(BadGuidString(), __FILE__, kDigitFaultLine);
    case dk::com::GuidTextError::kSeparator:
      break;
  }
  throw ThrownFrom(BadGuidString(), __FILE__, kSeparatorFaultLine);
}

GUID parse(const kv::hbq::WString& text) { return parse(text.c_str(), text.length()); }

kv::hbq::WString format(const GUID& guid) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // One brace, 32 digits, four dashes and a closing brace make 38 characters. The array holds 39,
  // and the string is built from pos characters, so no terminator is written.
  char16_t text[39];
  std::size_t pos = 0;
  // Writes the low digits hex digits of value, most significant first. With 4 digits the shifts
  // are 12, 8, 4, 0, so 0x2B gives "002B".
  auto put = [&](std::uint32_t value, int digits) {
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
      text[pos++] = static_cast<char16_t>(kDigits[(value >> shift) & 0xF]);
    }
  };
  text[pos++] = u'{';
  put(guid.Data1, 8);
  text[pos++] = u'-';
  put(guid.Data2, 4);
  text[pos++] = u'-';
  put(guid.Data3, 4);
  text[pos++] = u'-';
  put(guid.Data4[0], 2);
  put(guid.Data4[1], 2);
  text[pos++] = u'-';
  for (int i = 2; i < 8; ++i) put(guid.Data4[i], 2);
  text[pos++] = u'}';
  return kv::hbq::WString(text, pos);
}

}  // namespace pz::Guid
