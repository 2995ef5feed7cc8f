// The column logic of the variable table's view: columns shown as values arrive and hidden as
// they go, groups folded into their column or unfolded into their members, and the column menu.
#pragma once

#include <QList>
#include <QTableView>

class QMenu;

namespace dk::gridedit {
class PropertyInfo;
}

namespace dk::gridedit::ui {

class VarListView : public QTableView {
  Q_OBJECT
 public:
  explicit VarListView(QWidget* parent = nullptr) : QTableView(parent) {}

  // Opens the menu of a column at the pointer (nothing for a negative column).
  virtual void showColumnMenu(int column);
  virtual void showMenuForIndex(const QModelIndex& index);
  // Fills menu with the column's entries, in their order.
  void buildColumnMenu(int column, QMenu& menu);

  virtual void showProperty(int column) = 0;
  virtual void hidePropertyColumn(int column) = 0;
  virtual bool isPropertyColumnHidden(int column) const = 0;
  virtual int propertyColumnOf(const QModelIndex& index) const = 0;
  virtual bool isPropertyColumnEmpty(int column) const = 0;

  void setModel(QAbstractItemModel* model) override;

  // Group c shown as its member columns; members of a one-member group below it as well.
  void expandProperty(int column);
  // The members of group c hidden, nested groups folded too.
  void collapseColumn(int column);
  bool isKeptHidden(int column) const { return flag(m_keptHidden, column); }
  bool isExpanded(int column) const { return flag(m_expanded, column); }
  int menuColumn() const { return m_menuColumn; }
  void setMenuColumn(int column) { m_menuColumn = column; }

 public slots:
  virtual void expandAction();
  virtual void collapseAction();
  virtual void sortAscendingAction();
  virtual void sortDescendingAction();
  virtual void describeTD();

 protected slots:
  void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                   const QVector<int>& roles = QVector<int>()) override;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

  // The property of a column (null outside the table or without a table model).
  virtual const PropertyInfo* propertyAt(int column) const = 0;
  virtual int propertyCount() const = 0;

  void expandColumn(int column);
  static bool flag(const QList<bool>& flags, int column) {
    return column >= 0 && column < flags.size() && flags[column];
  }
  static void setFlag(QList<bool>& flags, int column, bool value) {
    if (column >= 0 && column < flags.size()) flags[column] = value;
  }

  int m_menuColumn = 0;
  QList<bool> m_keptHidden;
  QList<bool> m_expanded;
};

}  // namespace dk::gridedit::ui
