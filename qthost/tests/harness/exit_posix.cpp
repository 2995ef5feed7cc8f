// Ending a test program on POSIX systems: _Exit runs no exit handlers.
#include <cstdio>
#include <cstdlib>

#include "hostharness.h"

namespace loomhost::testing {

void ExitTestProgram(int result) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(result);
}

}  // namespace loomhost::testing
