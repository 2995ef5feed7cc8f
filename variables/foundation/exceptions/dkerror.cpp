// DKErrorException: the host's error code and text.
#include "exceptions/dkerror.h"

#include <cstdio>

namespace kv::hbq::dk {

DKErrorException::DKErrorException(std::int32_t code, const char* text) : hostError(code) {
  char prefix[48];
  // Going through uint32_t prints a negative code as eight hex digits: -1 gives "Error Code: -1
  // (ffffffff): ". The longest prefix is 36 characters, which fits in 48.
  std::snprintf(prefix, sizeof prefix, "Error Code: %ld (%08lx): ", static_cast<long>(code),
                static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
  message = prefix;
  if (text) message.append(text);
}

const char* DKErrorException::what() const noexcept { return message.c_str(); }
std::int32_t DKErrorException::code() const { return hostError; }

}  // namespace kv::hbq::dk
