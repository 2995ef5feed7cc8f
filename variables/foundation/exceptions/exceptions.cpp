// Descriptions and codes of the foundation's exception classes.
#include "exceptions/exceptions.h"

namespace kv::hbq::exception {

// The base class's description and code.
const char* Exception::what() const noexcept { return "unspecified exception"; }
std::int32_t Exception::code() const { return -1; }

// Defines what() and code() for a class whose description and code never change.
#define KV_DEFINE_FIXED(Name, text, value)                           \
  const char* Name::what() const noexcept { return text; }          \
  std::int32_t Name::code() const { return value; }

KV_DEFINE_FIXED(InvalidArgument, "Invalid argument(s)", kInvalidArgumentCode)
KV_DEFINE_FIXED(NotFound, "Not found", kNotFoundCode)
KV_DEFINE_FIXED(NoValue, "No known value", kNoValueCode)
KV_DEFINE_FIXED(InvalidRefnum, "The provided refnum is invalid", kInvalidRefnumCode)
KV_DEFINE_FIXED(NullRefnum, "A null refnum was provided as input", kNullRefnumCode)
KV_DEFINE_FIXED(BadType, "Bad Type", kBadTypeCode)
KV_DEFINE_FIXED(InitializationFailure, "Initialization failed", kInitializationFailureCode)
KV_DEFINE_FIXED(WrongLibraryVersion, "Installed library is of the wrong version",
                kWrongLibraryVersionCode)
KV_DEFINE_FIXED(BufferOverflow, "Buffer overflowed", kBufferOverflowCode)
KV_DEFINE_FIXED(DeserializationError, "Failed to deserialize", kDeserializationErrorCode)
KV_DEFINE_FIXED(InvalidOperation, "Invalid operation", kInvalidOperationCode)
KV_DEFINE_FIXED(OutOfRange, "Out of range", kOutOfRangeCode)
KV_DEFINE_FIXED(InvalidLocale, "Invalid locale", kInvalidLocaleCode)
KV_DEFINE_FIXED(NotImplemented, "Not implemented", kNotImplementedCode)
KV_DEFINE_FIXED(UnableToConvert, "Unable to convert.", kUnableToConvertCode)

NotFound2::NotFound2(const char* name) : message("Not found: ") { message.append(name); }
// The message is "Not found: " followed by the name given to the constructor.
const char* NotFound2::what() const noexcept { return message.c_str(); }

// Empty text leaves "SyntaxError". Otherwise ": " and the text, narrowed to a String, are added.
SyntaxError::SyntaxError(const WString& text) : message("SyntaxError") {
  if (!text.empty()) message.append(": ").append(String(text));
}
const char* SyntaxError::what() const noexcept { return message.c_str(); }
std::int32_t SyntaxError::code() const { return kSyntaxErrorCode; }

// With "String offset out of range" this gives "Out of range: String offset out of range", the
// text the string tests expect.
OutOfRange2::OutOfRange2(const char* text) : message("Out of range: ") { message.append(text); }
const char* OutOfRange2::what() const noexcept { return message.c_str(); }

}  // namespace kv::hbq::exception

namespace kv::dkhbq::exception {

// The same fixed pattern for the dkhbq exceptions, with their longer descriptions.
KV_DEFINE_FIXED(VariableVersionMismatch,
                "This variable was deployed with a different version of dravik and cannot be "
                "modified.",
                kVariableVersionMismatchCode)
KV_DEFINE_FIXED(RequestWholePropEnabled,
                "You must enable the whole property of the shared variable before setting this "
                "sub-property.",
                kRequestWholePropEnabledCode)

#undef KV_DEFINE_FIXED

}  // namespace kv::dkhbq::exception

namespace kv::hbq::detail {

// Takes the file and line from its caller instead of using KV_THROW. The exception then names the
// statement that checked the offset, not this helper.
void ThrowStringOffsetOutOfRange(const char* file, unsigned line) {
  throw exception::ThrownFrom(exception::OutOfRange2("String offset out of range"), file, line);
}

}  // namespace kv::hbq::detail
