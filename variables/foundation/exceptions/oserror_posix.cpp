// Windows errors on a POSIX system: the errno values that mean the same thing, and their texts.
#include <cerrno>
#include <cstring>

#include "exceptions/oserror.h"

namespace kv::hbq::osdep {
namespace {

struct ErrnoPair {
  std::int32_t windowsError;
  int posixError;
};

// First match wins in each direction.
constexpr ErrnoPair kPairs[] = {
    {2, ENOENT},  {3, ENOTDIR}, {4, EMFILE},  {5, EACCES},  {5, EPERM},    {6, EBADF},
    {8, ENOMEM},  {19, EROFS},  {32, EBUSY},  {39, ENOSPC}, {80, EEXIST},  {87, EINVAL},
    {267, EISDIR}, {50, ENOSYS}, {11, ENOEXEC}, {1117, EIO},
};

}  // namespace

bool WindowsErrorText(std::int32_t error, String* text) {
  for (const ErrnoPair& pair : kPairs) {
    if (pair.windowsError == error) {
      *text = std::strerror(pair.posixError);
      return true;
    }
  }
  return false;
}

std::int32_t LastWindowsError() {
  int error = errno;
  if (error == 0) return 0;
  for (const ErrnoPair& pair : kPairs) {
    if (pair.posixError == error) return pair.windowsError;
  }
  return 31;  // ERROR_GEN_FAILURE: a device attached to the system is not functioning
}

}  // namespace kv::hbq::osdep
