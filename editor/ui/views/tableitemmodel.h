// The variable table as a Qt item model: the editor core's table behind Qt's model interface,
// its change notices turned into the model's signals, and the edits, sorting and undo that the
// views and the window start.
#pragma once

#include <memory>

#include <QAbstractItemModel>
#include <QList>

#include "varlisttablemodel.h"  // the core table: dk::gridedit::VarListTableModel

namespace dk::gridedit::ui {

class VarListTableView;

// The role under which a cell keeps its marking frame: the toolkit's user role of old (32),
// which Qt 5 leaves unused.
inline constexpr int kMarkRole = kUserRole;

// Conversions between cell values and Qt's variants: null is a null variant, texts are strings,
// integers 64-bit integers and doubles doubles.
QVariant ToVariant(const CellValue& value);
CellValue ToCellValue(const QVariant& value);

class VarListTableModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  using Core = dk::gridedit::VarListTableModel;

  // The table of the view, owned by parent (the window).
  VarListTableModel(const PropertyManager& properties, ModelHost& host, VarListTableView* view,
                    QObject* parent);
  ~VarListTableModel() override;

  Core& core() { return *m_core; }
  const Core& core() const { return *m_core; }
  const PropertyManager& properties() const { return m_core->properties(); }
  VarListTableView* view() const { return m_view; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& index) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // False for a null cell or a place outside the table; the cell's text is not converted.
  bool holdsValue(int row, int column) const;
  int nameColumn() const { return m_core->nameColumn(); }
  bool isColumnEmpty(int column) const { return m_core->isColumnEmpty(column); }
  void refreshGroupColumn(int column) { m_core->refreshGroupColumn(column); }
  // The default text of a cell by its column's rules, for the row's current values.
  QString defaultText(int row, int column) const;
  // Sets value into column of the rows as one undoable edit.
  void doEdit(const QList<int>& rows, int column, const QVariant& value);

 public slots:
  void undo();
  void redo();

 signals:
  void undoEnabled(bool enabled);
  void redoEnabled(bool enabled);
  // The rows may be put in another order (a sort, an undo or a redo); cell marks do not move
  // with the rows, so views drop them first.
  void rowOrderMayChange();

 private:
  class CoreLink;
  friend class CoreLink;

  VarListTableView* m_view;
  // Hears the core's change notices and answers its questions about the view.
  std::unique_ptr<CoreLink> m_link;
  std::unique_ptr<Core> m_core;
};

}  // namespace dk::gridedit::ui
