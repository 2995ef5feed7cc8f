// The variable table's column header: a right click opens the column's menu.
#pragma once

#include <QHeaderView>

namespace dk::gridedit::ui {

class VarListView;

class VarListViewHeader : public QHeaderView {
  Q_OBJECT
 public:
  VarListViewHeader(Qt::Orientation orientation, VarListView* view);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  VarListView* m_view;
};

}  // namespace dk::gridedit::ui
