// The platform test and integers as text in any radix.
#include "osdep/platform.h"

#include "exceptions/exceptions.h"
#include "osdep/filesystem.h"

namespace kv::hbq::osdep {

std::int32_t GetPlatformKind() { return detail::SystemPlatformKind(); }

WString IntegerToString(std::uint64_t value, std::uint32_t radix) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  if (radix < 2 || radix > 36) KV_THROW(exception::UnableToConvert());
  char16_t buffer[64];
  // Digits are written backwards from the end; 64 places hold the longest text, a 64-bit value in
  // radix 2.
  std::size_t start = std::size(buffer);
  // The do-while gives "0" for zero; 255 in radix 16 writes "F" twice and gives "FF".
  do {
    buffer[--start] = kDigits[value % radix];
    value /= radix;
  } while (value != 0);
  return WString(buffer + start, std::size(buffer) - start);
}

WString IntegerToString(std::uint32_t value, std::uint32_t radix) {
  return IntegerToString(static_cast<std::uint64_t>(value), radix);
}

}  // namespace kv::hbq::osdep
