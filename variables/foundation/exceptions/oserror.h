// Exceptions of the operating system: its error number, mapped to a foundation code, and its
// text; and the failure of a name or address lookup.
#pragma once

#include <cstdint>

#include "coretypes/stringbase.h"
#include "exceptions/exception.h"

namespace kv::hbq::osdep {

// Code 42 and the system's error number; "Unknown error" and 0 by default.
class OSException : public kv::hbq::exception::Exception {
 public:
  OSException();
  OSException(const char* message, std::int32_t osError);
  const char* what() const noexcept override;
  std::int32_t code() const override;
  virtual std::int32_t GetOSError() const;

 protected:
  String message;
  std::int32_t osError;
};

// A Windows error: its code is mapped from the error, its message the system's text.
class WinError : public OSException {
 public:
  // The calling thread's last error.
  WinError();
  explicit WinError(std::int32_t error);
  // Both as given, without asking the system.
  WinError(const char* message, std::int32_t error);
  std::int32_t code() const override;
};

// An error of the C library: errno and strerror.
class PosixError : public OSException {
 public:
  // The current errno.
  PosixError();
  explicit PosixError(int error);
  std::int32_t code() const override;
};

class NotResolvedException : public kv::hbq::exception::Exception {
 public:
  const char* what() const noexcept override;
  std::int32_t code() const override;
};

// The foundation code of a Windows error: 0, the manager codes for the errors that have one,
// 0x80070005 for access denied, 42 for the rest.
std::int32_t CodeOfWindowsError(std::int32_t error);

// The system's text for a Windows error, cut before the character that precedes its first
// carriage return; false when the system has none.
bool WindowsErrorText(std::int32_t error, String* text);
// The calling thread's last Windows error (on POSIX systems, errno in Windows terms).
std::int32_t LastWindowsError();

}  // namespace kv::hbq::osdep
