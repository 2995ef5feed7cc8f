/*
 * Forwards each focus loss to QLineEdit, then emits focusOut.
 */
#include "lineeditwithfocussignals.h"

namespace dk::gridedit::ui {

void QLineEditWithFocusSignals::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit focusOut();
}

}  // namespace dk::gridedit::ui
