// The fatal stop without a window system: the text on the standard error stream, then the
// process ends at once, as ExitProcess ends it, without running on.
#include <unistd.h>

#include <cstdio>

#include "binding/hostbinding.h"

namespace kv::hbq::dk::detail {

void SystemFatalShow(const char* text, const char* caption, std::uint32_t) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
}

void SystemFatalEnd(std::int32_t exitCode) {
  std::fflush(nullptr);
  _exit(exitCode);
}

}  // namespace kv::hbq::dk::detail
