// Drop targets: host widgets that implement IQtDropTarget beside QWidget. They get native
// windows, since the host names the window under the cursor, and are found from such a window.
#pragma once

#include <QObject>

#include "qthost/loomhost.h"

namespace loomhost {

// The widget as a drop target, or null.
IQtDropTarget* AsDropTarget(QObject* object);

// Gives root and each of its descendants that is a drop target a native window.
void MakeDropTargetsNative(QWidget* root);

// Gives each drop target a native window when it is first polished, before it is shown; for
// the widgets that are built after their factory has run. Installed on the application.
class DropTargetWatcher : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// From the Qt widget that owns window up through the parents: the first drop target, stored in
// *out with a reference added: S_OK. None on the chain: E_FAIL, with *out null when a Qt widget
// owns the window and left alone when none does. Null out: E_POINTER.
dk::com::HRESULT FindDropTarget(WId window, IQtDropTarget** out);

}  // namespace loomhost
