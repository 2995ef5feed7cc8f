// WM_ACTIVATEAPP as Qt's native event filters see it: a MSG, from the dispatcher's message loop
// (posted messages) or from a Qt window's procedure (sent ones).
#include <windows.h>

#include "qthost/activation.h"

namespace loomhost {

bool DecodeActivation(const QByteArray& eventType, void* message, ActivationMessage* out) {
  if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG") return false;
  const MSG* msg = static_cast<const MSG*>(message);
  if (msg == nullptr || msg->message != WM_ACTIVATEAPP) return false;
  out->activating = msg->wParam != 0;
  out->otherThreadId = static_cast<std::uint32_t>(msg->lParam);
  return true;
}

}  // namespace loomhost
