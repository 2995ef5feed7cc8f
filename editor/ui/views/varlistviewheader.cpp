#include "varlistviewheader.h"

#include <QContextMenuEvent>

#include "varlistview.h"

namespace dk::gridedit::ui {

VarListViewHeader::VarListViewHeader(Qt::Orientation orientation, VarListView* view)
    : QHeaderView(orientation, view), m_view(view) {}

void VarListViewHeader::contextMenuEvent(QContextMenuEvent* event) {
  // -1 outside all sections, for which the menu stays closed.
  m_view->showColumnMenu(logicalIndexAt(event->pos()));
}

}  // namespace dk::gridedit::ui
