// Ending a test program on Windows: ExitProcess would stop the other threads wherever they are
// and then run every library's detach code, Qt's among them, which may wait for a lock that a
// stopped thread held; terminating runs none of it.
#include <cstdio>

#include "hostharness.h"

#include <windows.h>

namespace loomhost::testing {

void ExitTestProgram(int result) {
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(result));
  for (;;) Sleep(INFINITE);
}

}  // namespace loomhost::testing
