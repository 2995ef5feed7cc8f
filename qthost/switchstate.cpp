// The switch-state record. Each thread id is written once and the state is one 32-bit value
// written and read whole, so relaxed atomics are all the ordering they need.
#include "qthost/switchstate.h"

#include <atomic>

#include "exceptions/report.h"

namespace loomhost {
namespace {

std::atomic<std::uint32_t> gLoaderUIThreadId{0};
std::atomic<std::uint32_t> gQtGUIThreadId{0};
std::atomic<std::int32_t> gSwitchState{NoSwitch};

// The line that the report of a call from an unexpected thread names.
constexpr std::int32_t kReportLine = 72;

}  // namespace

std::uint32_t LoaderUIThreadId() { return gLoaderUIThreadId.load(std::memory_order_relaxed); }

void SetLoaderUIThreadId(std::uint32_t threadId) {
  gLoaderUIThreadId.store(threadId, std::memory_order_relaxed);
}

std::uint32_t QtGUIThreadId() { return gQtGUIThreadId.load(std::memory_order_relaxed); }

SwitchState CurrentSwitchState() {
  return static_cast<SwitchState>(gSwitchState.load(std::memory_order_relaxed));
}

void SwitchThreads(std::uint32_t callingThreadId, std::uint32_t targetThreadId) {
  const std::uint32_t loader = LoaderUIThreadId();
  const std::uint32_t qt = QtGUIThreadId();
  // Nothing is recorded until the first GetLoomhost has run and the filter has seen a message.
  if (callingThreadId == 0 || loader == 0 || qt == 0) return;
  // A host fault, reported without ending the process; the call then counts as any other.
  if (callingThreadId != loader && callingThreadId != qt)
    kv::hbq::exception::ShowReleaseAssert(kUnexpectedThreadCondition, kReportFile, kReportLine);

  SwitchState state = NoSwitch;
  if (targetThreadId == 0 || loader == qt)
    state = NoSwitch;
  else if (targetThreadId == qt)
    state = SwitchToQt;
  else if (targetThreadId == loader)
    state = SwitchToLoaderUI;
  gSwitchState.store(state, std::memory_order_relaxed);
}

void NoteNativeEvent(std::uint32_t callingThreadId, const ActivationMessage* activation) {
  std::uint32_t unset = 0;
  gQtGUIThreadId.compare_exchange_strong(unset, callingThreadId, std::memory_order_relaxed);
  if (activation == nullptr) return;
  // Activated: a window of this thread now has activation and the switch is over. Otherwise
  // activation leaves for a window of the thread the message names.
  SwitchThreads(callingThreadId, activation->activating ? 0 : activation->otherThreadId);
}

}  // namespace loomhost
