// DKErrorException: a failure that the host reported with its own error code.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "exceptions/exception.h"

namespace kv::hbq::dk {

// "Error Code: " + the code in signed decimal + " (" + eight lower-case hexadecimal digits
// + "): " + the text. code() is the host's error code.
class DKErrorException : public kv::hbq::exception::Exception {
 public:
  // A null text counts as empty.
  DKErrorException(std::int32_t hostError, const char* text);
  // The host's own text for the code.
  explicit DKErrorException(std::int32_t hostError);
  const char* what() const noexcept override;
  std::int32_t code() const override;

 private:
  String message;
  std::int32_t hostError;
};

}  // namespace kv::hbq::dk
