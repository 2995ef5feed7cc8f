// Ending a process at once on POSIX systems.
#include <unistd.h>

#include "library/tests/hosted/watchdog.h"

namespace kv::dkhbq::refnum::testing {

void EndProcessNow(int code) { _exit(code); }

}  // namespace kv::dkhbq::refnum::testing
