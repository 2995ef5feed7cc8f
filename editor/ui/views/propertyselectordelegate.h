// The item delegate of the variable table: picks the column's delegate for every editing step,
// paints disabled cells grey and frames the marked cells in red.
#pragma once

#include "delegates.h"

namespace dk::gridedit {
class PropertyInfo;
}

namespace dk::gridedit::ui {
namespace Delegate {

class PropertySelectorDelegate : public ActionDelegate {
  Q_OBJECT
 public:
  PropertySelectorDelegate(VarListTableView* view, QObject* parent, VarListTableModel* model);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // True when text is a value that the column's editor accepts.
  virtual bool isValidCellValue(int column, const QString& text);
  // The column's delegate, configured for it; null when the column cannot be edited.
  ActionDelegate* delegateFor(int column) const;

  // The thickness of a frame bar in pixels.
  static constexpr int kBarWidth = 3;

 private:
  const PropertyInfo* propertyOf(int column) const;

  VarListTableModel* m_model;
  ComboBoxDel* m_comboBoxDel;
  DoubleSpinBoxDel* m_doubleSpinBoxDel;
  LineEditDel* m_lineEditDel;
  SpinBoxDel* m_spinBoxDel;
  PositiveSpinBoxDel* m_positiveSpinBoxDel;
  CellButtonWidgetDel* m_cellButtonWidgetDel;
  DataTypeDel* m_dataTypeDel;
};

}  // namespace Delegate
}  // namespace dk::gridedit::ui
