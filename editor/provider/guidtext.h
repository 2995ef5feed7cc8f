// The Guid unit: GUIDs to and from their registry text, and BadGuidString.
#pragma once

#include "coretypes/stringbase.h"
#include "exceptions/exception.h"
#include "provider/comtypes.h"

namespace kv::hbq::exception {

// "Badly formatted Guid string.", code 0x8ABC7032.
class BadGuidString : public Exception {
 public:
  const char* what() const noexcept override;
  std::int32_t code() const override;
};

}  // namespace kv::hbq::exception

namespace pz::Guid {

// The GUID of a 38-character text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", digits of either
// case; any other text throws BadGuidString.
GUID parse(const char16_t* text, std::size_t length);
GUID parse(const kv::hbq::WString& text);
// The text of guid in braces, upper-case digits, 38 characters.
kv::hbq::WString format(const GUID& guid);

}  // namespace pz::Guid
