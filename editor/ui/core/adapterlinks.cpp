/*
 * Forwards the table model's per-variable property calls and the host's item notices to one
 * project adapter, and reads the switch state of the adapter's Qt-thread host. Each wrapper keeps
 * a reference to that adapter and passes calls through, putting the property name before the
 * variable. ProcessAdapterSeams builds the three wrappers once and makes the reader the deferred
 * events' switch-state source. The adapter's isBusy uses that same switch-state read.
 */
#include "adapterlinks.h"

#include "qthost/loomhostinterface.h"

namespace dk::gridedit {

namespace {

// The state the host reports; false with no host or a failing call.
bool ReadSwitchState(ILoomhost* loomhost, int32_t& state) {
  if (!loomhost) return false;
  // Starts as NoSwitch, so a successful call that writes nothing reports no switch; on failure the
  // caller's state is left untouched.
  int value = NoSwitch;
  if (!dk::com::Succeeded(loomhost->GetSwitchState(&value))) return false;
  state = value;
  return true;
}

}  // namespace

std::u16string AdapterModelHost::readProperty(const VariableInterface& variable,
                                              const std::u16string& name) {
  return m_adapter.readProperty(name, variable);
}

bool AdapterModelHost::writeProperty(const VariableInterface& variable,
                                     const std::u16string& name, const std::u16string& text) {
  return m_adapter.writeProperty(name, variable, text);
}

bool AdapterModelHost::commitVariable(const VariableInterface& variable) {
  return m_adapter.commitVariable(variable);
}

void AdapterModelHost::refreshVariable(const VariableInterface& variable) {
  // The adapter refreshes by project item, not by the whole variable.
  m_adapter.refreshVariable(variable.m_projItem);
}

// The variable is ignored: the adapter's pending rename is cleared whatever row asked.
void AdapterModelHost::clearPendingRename(const VariableInterface&) {
  m_adapter.clearPendingRename();
}

// An editor counts as open while the adapter holds any model.
bool AdapterNotices::hasOpenEditor() { return !m_adapter.models().empty(); }

bool AdapterNotices::isVariable(IdkProjectItem* item) {
  return !m_adapter.variableOf(item).isNull();
}

void AdapterNotices::removeVariable(IdkProjectItem* item) { m_adapter.removeVariable(item); }

void AdapterNotices::itemNameChanged(IdkProjectItem* item) { m_adapter.itemNameChanged(item); }

void AdapterNotices::itemMoved(IdkProjectItem* item) { m_adapter.itemMoved(item); }

void AdapterNotices::refreshVariable(IdkProjectItem* item) { m_adapter.refreshVariable(item); }

bool LoomhostSwitchState::read(int32_t& state) {
  return ReadSwitchState(m_adapter.loomhost(), state);
}

AdapterSeams& ProcessAdapterSeams() {
  // Initialised once even under concurrent first calls, and never deleted, so the seams outlive
  // other statics.
  static AdapterSeams* seams = [] {
    auto* made = new AdapterSeams(*ProjectsInterface::instance());
    SetSwitchStateSource(&made->switchState);
    return made;
  }();
  return *seams;
}

bool ProjectsInterface::isBusy() const {
  // Busy while a deferred event waits or runs, or the host reports a switch; a missing host or
  // failing read counts as no switch.
  if (DeferredActionEventDispatcher::pendingCount() > 0) return true;
  if (DeferredActionEventDispatcher::isProcessing()) return true;
  int32_t state = NoSwitch;
  return ReadSwitchState(loomhost(), state) && state != NoSwitch;
}

}  // namespace dk::gridedit
