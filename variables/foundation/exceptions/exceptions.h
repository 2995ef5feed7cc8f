// The foundation's exception classes, each with its fixed 32-bit code and description.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "exceptions/exception.h"

namespace kv::hbq::exception {

// Codes of the foundation's failures.
enum : std::int32_t {
  // The casts turn hexadecimal literals above INT32_MAX into negative signed values with the same
  // bits, so code() can answer them as std::int32_t and the tests can compare through the same
  // cast.
  kInvalidArgumentCode = static_cast<std::int32_t>(0x8ABC700F),
  kNotFoundCode = static_cast<std::int32_t>(0x8ABC700A),
  kSyntaxErrorCode = static_cast<std::int32_t>(0x8ABC7004),
  kNoValueCode = static_cast<std::int32_t>(0x8ABC7023),
  kInvalidRefnumCode = static_cast<std::int32_t>(0x8ABC701C),
  kNullRefnumCode = static_cast<std::int32_t>(0x8ABC701D),
  kBadTypeCode = static_cast<std::int32_t>(0x8ABC7033),
  kInitializationFailureCode = static_cast<std::int32_t>(0x8ABC7010),
  kWrongLibraryVersionCode = static_cast<std::int32_t>(0x8ABC7001),
  kBufferOverflowCode = static_cast<std::int32_t>(0x8ABC7017),
  kDeserializationErrorCode = static_cast<std::int32_t>(0x8ABC7014),
  kInvalidOperationCode = static_cast<std::int32_t>(0x8ABC700E),
  kOutOfRangeCode = static_cast<std::int32_t>(0x8ABC7007),
  kInvalidLocaleCode = static_cast<std::int32_t>(0x8ABC7024),
  // Unlike the other codes, this one lies outside the 0x8ABC70xx run; the tests expect
  // NotImplemented to answer exactly this value.
  kNotImplementedCode = static_cast<std::int32_t>(0x80004001),
  // The tests show the base Exception also answering -1, so this code alone does not tell
  // UnableToConvert from an unspecified exception.
  kUnableToConvertCode = -1,
};

// A class with a fixed description and code.
#define KV_FIXED_EXCEPTION(Name, Base)                  \
  class Name : public Base {                            \
   public:                                              \
    const char* what() const noexcept override;         \
    std::int32_t code() const override;                 \
  }

// Each generated class adds no state and overrides only what() and code() with fixed answers; the
// tests pin every pair.
KV_FIXED_EXCEPTION(InvalidArgument, Exception);
KV_FIXED_EXCEPTION(NotFound, Exception);
KV_FIXED_EXCEPTION(NoValue, Exception);
KV_FIXED_EXCEPTION(InvalidRefnum, Exception);
// NullRefnum derives from InvalidRefnum, so a handler for InvalidRefnum catches it too, yet it
// answers its own kNullRefnumCode rather than its base's code.
KV_FIXED_EXCEPTION(NullRefnum, InvalidRefnum);
KV_FIXED_EXCEPTION(BadType, Exception);
KV_FIXED_EXCEPTION(InitializationFailure, Exception);
KV_FIXED_EXCEPTION(WrongLibraryVersion, Exception);
KV_FIXED_EXCEPTION(BufferOverflow, Exception);
KV_FIXED_EXCEPTION(DeserializationError, Exception);
KV_FIXED_EXCEPTION(InvalidOperation, Exception);
KV_FIXED_EXCEPTION(OutOfRange, Exception);
KV_FIXED_EXCEPTION(InvalidLocale, Exception);
KV_FIXED_EXCEPTION(NotImplemented, Exception);
KV_FIXED_EXCEPTION(UnableToConvert, Exception);

#undef KV_FIXED_EXCEPTION

// "Not found: " and the name.
class NotFound2 : public NotFound {
 public:
  // The name is formatted once into message, so what() can hand out a pointer that lives as long
  // as the exception; code() stays NotFound's.
  explicit NotFound2(const char* name);
  const char* what() const noexcept override;

 private:
  String message;
};

// "SyntaxError", or "SyntaxError: " and the text narrowed with the ANSI code page.
class SyntaxError : public Exception {
 public:
  explicit SyntaxError(const WString& text = WString());
  const char* what() const noexcept override;
  std::int32_t code() const override;

 private:
  String message;
};

// "Out of range: " and the text.
class OutOfRange2 : public OutOfRange {
 public:
  // Works like NotFound2: the text is copied into message, and code() is inherited, so it still
  // answers kOutOfRangeCode.
  explicit OutOfRange2(const char* text);
  const char* what() const noexcept override;

 private:
  String message;
};

}  // namespace kv::hbq::exception

namespace kv::dkhbq::exception {

// Codes of the two rules on deployed variables.
enum : std::int32_t {
  // These codes sit in a 0x8ABC90xx run, apart from the foundation's 0x8ABC70xx codes above.
  kVariableVersionMismatchCode = static_cast<std::int32_t>(0x8ABC9006),
  kRequestWholePropEnabledCode = static_cast<std::int32_t>(0x8ABC9005),
};

// Declared by hand because the macro is undefined above; the text and code are fixed, as the tests
// check.
class VariableVersionMismatch : public kv::hbq::exception::Exception {
 public:
  const char* what() const noexcept override;
  std::int32_t code() const override;
};

class RequestWholePropEnabled : public kv::hbq::exception::Exception {
 public:
  const char* what() const noexcept override;
  std::int32_t code() const override;
};

}  // namespace kv::dkhbq::exception
