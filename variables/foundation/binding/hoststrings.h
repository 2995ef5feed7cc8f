// Tagbind's functions between host strings (LStr handles) and foundation strings, and between
// host error codes and exceptions.
#pragma once

#include <cstdint>

#include "base/dktypes.h"
#include "binding/hostruntime.h"
#include "coretypes/stringbase.h"
#include "exceptions/dkerror.h"

namespace kv::hbq::dk {

// The bytes as they are; a null handle and a count of 0 or less give the empty string.
String StringFromLStr(LStrHandle text);
// The bytes widened with the ANSI code page; null and empty as above.
WString WideStringFromLStr(LStrHandle text);
// The bytes widened and narrowed again with the ANSI code page; null and empty as above.
String ErrorTextFromLStr(LStrHandle text);

// Resizes *handle through the host (which may replace it) and stores the count and the bytes,
// without a terminator; answers the length. Host failures raise DKErrorException; a text
// longer than a host string can count raises BufferOverflow.
std::int32_t StringToLStr(const String& text, LStrHandle* handle);
// Narrows with the ANSI code page, then StringToLStr.
std::int32_t WideStringToLStr(const WString& text, LStrHandle* handle);

// The host's text for an error code, or "Unknown error code or error text unavailable.".
String GetHostErrorText(std::int32_t hostError);

// 0 does nothing; any other code raises DKErrorException with the host's text for it.
inline void ThrowIfDKError(std::int32_t hostError) {
  if (hostError != 0) KV_THROW(DKErrorException(hostError));
}

// The FlexData type code that has no host variant.
inline constexpr std::int32_t kFlexDataNoValueType = 1;

// Has the host make a variant of a FlexData block (its whole buffer and total size). A block
// of type code 1 raises DKErrorException 0x8ABC7023 without asking the host; a host failure
// raises DKErrorException with the host's code.
void FlexDataToDkVar(const void* buffer, std::int32_t totalSize, std::int32_t typeCode,
                     host::DkVariant** variant);

}  // namespace kv::hbq::dk
