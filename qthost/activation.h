// Reading an application-activation message out of a native event of the platform.
#pragma once

#include <QByteArray>
#include <cstdint>

namespace loomhost {

// An application-activation message: a window of the receiving thread is activated, or loses
// activation to a window of the thread otherThreadId.
struct ActivationMessage {
  bool activating;
  std::uint32_t otherThreadId;
};

// True with *out filled when the native event (Qt's type name and message) is one.
bool DecodeActivation(const QByteArray& eventType, void* message, ActivationMessage* out);

}  // namespace loomhost
