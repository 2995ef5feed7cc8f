// The replaceable set of window-system calls.
#include "provider/desktop.h"

namespace pz {

namespace {
DesktopCalls gCalls = SystemDesktopCalls();
}  // namespace

const DesktopCalls& Desktop() { return gCalls; }

DesktopCalls SetDesktopCalls(const DesktopCalls& calls) {
  DesktopCalls previous = gCalls;
  gCalls = calls;
  return previous;
}

}  // namespace pz
