// The cell editors' delegates, one per kind of editor, and what they share: turning a committed
// text into one undoable edit of the marked cells, and the validity test of a text.
#pragma once

#include <QItemDelegate>
#include <QPointer>
#include <QStringList>

class QComboBox;

namespace dk::gridedit::ui {

class VarListTableModel;
class VarListTableView;

namespace Delegate {

class ActionDelegate : public QItemDelegate {
  Q_OBJECT
 public:
  ActionDelegate(VarListTableView* view, QObject* parent);

  // Sets value into the view's marked cells as one undoable edit.
  virtual void makeEditAction(const QVariant& value);
  virtual bool isValidValue(const QString& text);

 protected:
  // The model handed to setModelData, which must be the table model (check "vltm").
  static VarListTableModel* tableModelOf(QAbstractItemModel* model);

  VarListTableView* m_view;
};

class CellButtonWidgetDel : public ActionDelegate {
  Q_OBJECT
 public:
  CellButtonWidgetDel(VarListTableView* view, QObject* parent) : ActionDelegate(view, parent) {}

  void configure(const QString& buttonText, const QString& dialogProgram, bool lineEditable);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  bool isValidValue(const QString& text) override;

 public slots:
  virtual void done(QWidget* editor);

 private:
  QString m_buttonText;
  QString m_dialogProgram;
  bool m_lineEditable = false;
};

class ComboBoxDel : public ActionDelegate {
  Q_OBJECT
 public:
  ComboBoxDel(VarListTableView* view, QObject* parent) : ActionDelegate(view, parent) {}

  virtual void setItems(const QStringList& items);
  // The text to write for the combo box's choice; a null text writes nothing.
  virtual QString currentText(QComboBox* comboBox);
  const QStringList& items() const { return m_items; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;
  bool isValidValue(const QString& text) override;

 public slots:
  virtual void setIndex();

 protected:
  mutable QPointer<QComboBox> m_editor;
  QStringList m_items;
  mutable bool m_committed = false;
};

class DataTypeDel : public ComboBoxDel {
  Q_OBJECT
 public:
  DataTypeDel(VarListTableView* view, QObject* parent) : ComboBoxDel(view, parent) {}

  // "Custom..." runs the host's custom data type program; a program that gives no type
  // writes nothing.
  QString currentText(QComboBox* comboBox) override;
  bool isValidValue(const QString& text) override;
};

// Integers, in base 16 in a hexadecimal column.
class SpinBoxDel : public ActionDelegate {
  Q_OBJECT
 public:
  SpinBoxDel(VarListTableView* view, QObject* parent) : ActionDelegate(view, parent) {}

  void setHex(bool hex) { m_hex = hex; }

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  bool isValidValue(const QString& text) override;

 protected:
  virtual int minimum() const;
  bool m_hex = false;
};

class PositiveSpinBoxDel : public SpinBoxDel {
  Q_OBJECT
 public:
  PositiveSpinBoxDel(VarListTableView* view, QObject* parent) : SpinBoxDel(view, parent) {}
  bool isValidValue(const QString& text) override;

 protected:
  int minimum() const override { return 1; }
};

class LineEditDel : public ActionDelegate {
  Q_OBJECT
 public:
  LineEditDel(VarListTableView* view, QObject* parent) : ActionDelegate(view, parent) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  bool isValidValue(const QString& text) override;
};

class DoubleSpinBoxDel : public ActionDelegate {
  Q_OBJECT
 public:
  DoubleSpinBoxDel(VarListTableView* view, QObject* parent) : ActionDelegate(view, parent) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  bool isValidValue(const QString& text) override;
};

// Reads an integer cell text: base 10, or base 16 (a "0x" prefix allowed) in a hexadecimal
// column; false when it is no 32-bit integer.
bool ReadInteger(const QString& text, bool hex, int& value);
// An integer as a cell text: decimal, or "0x" and lower-case digits in a hexadecimal column.
QString IntegerText(int value, bool hex);

}  // namespace Delegate
}  // namespace dk::gridedit::ui
