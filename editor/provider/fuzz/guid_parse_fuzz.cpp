// Guid::parse on any text: it answers a GUID whose text reads back the same (ignoring case), or
// throws BadGuidString; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "provider/guidtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char16_t> text(size / 2);
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  try {
    pz::GUID guid = pz::Guid::parse(text.data(), text.size());
    kv::hbq::WString formatted = pz::Guid::format(guid);
    if (formatted.length() != 38 || !(pz::Guid::parse(formatted) == guid)) __builtin_trap();
    for (std::size_t i = 0; i < 38; ++i) {
      char16_t a = text[i], b = formatted.c_str()[i];
      if (a >= u'a' && a <= u'f') a = static_cast<char16_t>(a - u'a' + u'A');
      if (a != b) __builtin_trap();
    }
  } catch (const kv::hbq::exception::BadGuidString&) {
  }
  return 0;
}
