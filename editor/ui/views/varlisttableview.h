// The variable table's view: marks the cells that the next edit changes, opens the editor on a
// click into a selected cell, moves down after Return, copies and pastes one cell, and shows
// the property columns as the table fills.
#pragma once

#include <QList>

#include "varlistview.h"

namespace dk::gridedit::ui {

class VarListTableModel;

namespace Delegate {
class PropertySelectorDelegate;
}

class VarListTableView : public VarListView {
  Q_OBJECT
 public:
  explicit VarListTableView(QWidget* parent = nullptr);

  virtual void showColumnFitted(int column);
  virtual VarListTableModel* tableModel() const;
  virtual Delegate::PropertySelectorDelegate* selectorDelegate() const;

  void setModel(QAbstractItemModel* model) override;

  // The cells that the next edit or paste changes: rows of the marked column.
  const QList<int>& markedRows() const { return m_markedRows; }
  int markedColumn() const { return m_markedColumn; }
  void markCurrentColumn();
  void markSelectionInColumn(int column);
  void clearMarks();
  void clearSelectionAndMarks();
  void selectRowAdding(int row);
  void selectCell(const QModelIndex& index);

  void showProperty(int column) override;
  void hidePropertyColumn(int column) override;
  bool isPropertyColumnHidden(int column) const override;
  int propertyColumnOf(const QModelIndex& index) const override;
  bool isPropertyColumnEmpty(int column) const override;

 public slots:
  virtual void edit(const QModelIndex& index);
  virtual void copy();
  virtual void paste();

 protected slots:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void commitData(QWidget* editor) override;

 protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  const PropertyInfo* propertyAt(int column) const override;
  int propertyCount() const override;

 private slots:
  void rowsGoing(const QModelIndex& parent, int first, int last);
  void rowsGone(const QModelIndex& parent, int first, int last);

 private:
  QList<int> m_markedRows;
  int m_markedColumn = 0;
  bool m_moveDownAfterCommit = false;
  bool m_editing = false;
  bool m_inCommit = false;
  // The marks that survive a removal of rows, at their rows after it.
  QList<int> m_marksAfterRemoval;
};

}  // namespace dk::gridedit::ui
