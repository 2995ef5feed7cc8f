// Ending a process at once on Windows: ExitProcess would wait for the loader lock.
#include <windows.h>

#include "library/tests/hosted/watchdog.h"

namespace kv::dkhbq::refnum::testing {

void EndProcessNow(int code) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  for (;;) Sleep(INFINITE);
}

}  // namespace kv::dkhbq::refnum::testing
