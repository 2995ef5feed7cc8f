// Exceptions of the operating system and the mapping of Windows errors to foundation codes.
#include "exceptions/oserror.h"

#include <cerrno>
#include <cstring>

namespace kv::hbq::osdep {
namespace {

// The code any operating-system failure falls back to; OSException always answers it, and
// CodeOfWindowsError and PosixError use it for every error they do not map.
constexpr std::int32_t kOSExceptionCode = 42;

struct ErrorCode {
  std::int32_t error;
  std::int32_t code;
};

// Pairs of Windows error and foundation code; several errors share one code (2, 3 and 15 all give
// 7), and 0 maps to 0 so that no error reports no failure.
constexpr ErrorCode kWindowsErrorCodes[] = {
    {0, 0},     {2, 7},  {3, 7},  {15, 7},  {4, 11}, {5, static_cast<std::int32_t>(0x80070005)},
    {6, 1},     {87, 1}, {8, 2},  {14, 2},  {11, 23}, {16, 8}, {19, 8}, {32, 8}, {33, 8},
    {20, 37},   {23, -508}, {38, 4}, {39, 9}, {80, -98},
};

}  // namespace

// A linear scan in which the first matching entry wins; an error missing from the table, such as 1
// or 9999 in the tests, gives 42.
std::int32_t CodeOfWindowsError(std::int32_t error) {
  for (const ErrorCode& entry : kWindowsErrorCodes) {
    if (entry.error == error) return entry.code;
  }
  return kOSExceptionCode;
}

OSException::OSException() : message("Unknown error"), osError(0) {}
OSException::OSException(const char* text, std::int32_t error) : message(text), osError(error) {}
const char* OSException::what() const noexcept { return message.c_str(); }
std::int32_t OSException::code() const { return kOSExceptionCode; }
std::int32_t OSException::GetOSError() const { return osError; }

WinError::WinError() : WinError(LastWindowsError()) {}

// The base's default constructor runs first, so when the system has no text the message stays
// "Unknown error", as the tests expect for 0x3FFFFFF0; only osError is overwritten.
WinError::WinError(std::int32_t error) {
  osError = error;
  String text;
  if (WindowsErrorText(error, &text)) message = text;
}

WinError::WinError(const char* text, std::int32_t error) : OSException(text, error) {}

std::int32_t WinError::code() const { return CodeOfWindowsError(osError); }

PosixError::PosixError() : PosixError(errno) {}
PosixError::PosixError(int error) : OSException(std::strerror(error), error) {}

std::int32_t PosixError::code() const {
  // Only ENOENT gets a specific code, 7, the same as Windows error 2; 0 stays 0 and any other
  // errno gives 42.
  if (osError == 0) return 0;
  return osError == ENOENT ? 7 : kOSExceptionCode;
}

const char* NotResolvedException::what() const noexcept {
  return "Not able to resolve the network name or address";
}
std::int32_t NotResolvedException::code() const { return -1; }

}  // namespace kv::hbq::osdep
