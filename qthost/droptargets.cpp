// Native windows for drop targets, and finding the drop target of a window.
#include "qthost/droptargets.h"

#include <QEvent>

namespace loomhost {

// A cross cast: drop targets derive from QWidget and IQtDropTarget side by side, so a plain widget
// or any other QObject gives null.
IQtDropTarget* AsDropTarget(QObject* object) { return dynamic_cast<IQtDropTarget*>(object); }

namespace {

void MakeNative(QWidget* widget) {
  // Only drop targets are made native, and one that already has the attribute is not set again.
  if (AsDropTarget(widget) != nullptr && !widget->testAttribute(Qt::WA_NativeWindow))
    widget->setAttribute(Qt::WA_NativeWindow);
}

}  // namespace

void MakeDropTargetsNative(QWidget* root) {
  MakeNative(root);
  // findChildren searches recursively by default, so descendants at every depth are covered, not
  // just direct children.
  for (QWidget* child : root->findChildren<QWidget*>()) MakeNative(child);
}

bool DropTargetWatcher::eventFilter(QObject* watched, QEvent* event) {
  // Returns false so the event still goes on to the widget itself.
  if (event->type() == QEvent::Polish && watched->isWidgetType())
    MakeNative(static_cast<QWidget*>(watched));
  return false;
}

dk::com::HRESULT FindDropTarget(WId window, IQtDropTarget** out) {
  if (out == nullptr) return dk::com::E_POINTER;
  QWidget* owner = QWidget::find(window);
  if (owner == nullptr) return dk::com::E_FAIL;
  // Walks from the owning widget up through parent(), skipping any parent that is not a widget.
  for (QObject* object = owner; object != nullptr; object = object->parent()) {
    if (!object->isWidgetType()) continue;
    if (IQtDropTarget* target = AsDropTarget(object)) {
      // The caller gets its own reference and must release it.
      target->AddRef();
      *out = target;
      return dk::com::S_OK;
    }
  }
  *out = nullptr;
  return dk::com::E_FAIL;
}

}  // namespace loomhost
