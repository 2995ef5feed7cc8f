// LCException: a subscription that the network client refused, with the failing result.
#pragma once

#include <cstdint>

#include "exceptions/exception.h"

namespace kv::dkhbq::orbelclient {

// Code and text are the base Exception's; result is E_INVALIDARG for an id subscribed twice,
// else the real-time library's negative result.
class LCException : public kv::hbq::exception::Exception {
 public:
  explicit LCException(std::int32_t result) : result_(result) {}
  std::int32_t Result() const { return result_; }

 private:
  std::int32_t result_;
};

}  // namespace kv::dkhbq::orbelclient
