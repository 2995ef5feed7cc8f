// ActivateAppFilter: the native event filter of the Qt GUI thread's event dispatcher, which
// records the thread and follows application activation.
#pragma once

#include <QAbstractNativeEventFilter>

namespace loomhost {

class ActivateAppFilter : public QAbstractNativeEventFilter {
 public:
  // Never consumes a message: Qt hands every message on to the filters installed before this
  // one and then handles it itself, so a message that an earlier filter consumes stays consumed.
  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};

}  // namespace loomhost
