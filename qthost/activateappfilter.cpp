// The native event filter of the Qt GUI thread.
#include "qthost/activateappfilter.h"

#include "qthost/activation.h"
#include "qthost/switchstate.h"
#include "qthost/threadid.h"

namespace loomhost {

bool ActivateAppFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
  ActivationMessage activation{};
  const bool isActivation = DecodeActivation(eventType, message, &activation);
  NoteNativeEvent(CurrentThreadId(), isActivation ? &activation : nullptr);
  return false;
}

}  // namespace loomhost
