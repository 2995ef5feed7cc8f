// X11 and the other POSIX window systems say nothing of which thread owns a window, so no
// native event is an activation message there.
#include "qthost/activation.h"

namespace loomhost {

bool DecodeActivation(const QByteArray&, void*, ActivationMessage*) { return false; }

}  // namespace loomhost
