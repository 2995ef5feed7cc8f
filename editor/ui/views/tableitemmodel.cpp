/*
 * Puts the editor core's variable table behind Qt's item model interface and converts between cell
 * values and Qt variants. Reads, edits, sorting and undo go straight to the core. The private
 * CoreLink passes the core's change notices back out as this model's Qt signals, and answers the
 * core's questions about the attached view. The link must exist before the core is built. The core
 * is detached from it before teardown. Sorting, undo and redo first emit rowOrderMayChange so
 * views can drop their marks while the rows are still in the old order.
 */
#include "tableitemmodel.h"

#include "undoactions.h"
#include "varlisttableview.h"
#include "viewservices.h"

namespace dk::gridedit::ui {

// Numbers are rebuilt from the core's text form rather than taken from a typed field: an integer
// cell with text "12" becomes qlonglong 12, and a double with text "2.5" becomes 2.5.
QVariant ToVariant(const CellValue& value) {
  if (value.isNull()) return QVariant();
  const QString text = ToQString(value.toText());
  // The text forms of numbers read back exactly (doubles in their shortest round-trip form).
  if (value.isInteger()) return QVariant(text.toLongLong());
  if (value.isDouble()) return QVariant(text.toDouble());
  return QVariant(text);
}

// The switch goes by the variant's stored type, not by what it could convert to. So the string "1"
// stays text, QVariant(7) of type Int becomes int64 7, and a bool falls to the default branch and
// is stored as its string form.
CellValue ToCellValue(const QVariant& value) {
  if (value.isNull()) return CellValue();
  switch (static_cast<QMetaType::Type>(value.type())) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
      return CellValue(static_cast<int64_t>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return CellValue(value.toDouble());
    default:
      return CellValue(ToU16(value.toString()));
  }
}

// The link is both the core's listener and its view of the UI. It holds a reference to the Qt
// model, so it lives no longer than the model that owns it through m_link.
class VarListTableModel::CoreLink : public TableModelListener, public ModelView {
 public:
  explicit CoreLink(VarListTableModel& model) : m_model(model) {}

  // One core notice becomes one dataChanged over the whole rectangle. index() does no bounds
  // check, so the corners are passed on as the core gives them.
  void dataChanged(int32_t firstRow, int32_t firstColumn, int32_t lastRow,
                   int32_t lastColumn) override {
    emit m_model.dataChanged(m_model.index(firstRow, firstColumn),
                             m_model.index(lastRow, lastColumn));
  }
  // The table is flat, so rows are always inserted under the invalid root index. Each begin must
  // be paired with its end, in the order the core calls them.
  void beginInsertRows(int32_t first, int32_t last) override {
    m_model.beginInsertRows(QModelIndex(), first, last);
  }
  void endInsertRows() override { m_model.endInsertRows(); }
  void beginRemoveRows(int32_t first, int32_t last) override {
    m_model.beginRemoveRows(QModelIndex(), first, last);
  }
  void endRemoveRows() override { m_model.endRemoveRows(); }
  void beginResetModel() override { m_model.beginResetModel(); }
  void endResetModel() override { m_model.endResetModel(); }
  // The cast keeps the numeric value, so the core's Orientation must use the same values as
  // Qt::Orientation.
  void headerDataChanged(Orientation orientation, int32_t first, int32_t last) override {
    emit m_model.headerDataChanged(static_cast<Qt::Orientation>(orientation), first, last);
  }
  void undoEnabled(bool enabled) override { emit m_model.undoEnabled(enabled); }
  void redoEnabled(bool enabled) override { emit m_model.redoEnabled(enabled); }

  // The answer is true only when a view is attached, the asked core is this model's own, and the
  // view is showing this Qt model right now. A view switched to another model answers false.
  bool showsModel(const Core* model) const override {
    return m_model.m_view && model == m_model.m_core.get() &&
           m_model.m_view->model() == &m_model;
  }
  // Without a view, no column counts as hidden.
  bool isColumnHidden(int32_t column) const override {
    return m_model.m_view && m_model.m_view->isColumnHidden(column);
  }

 private:
  VarListTableModel& m_model;
};

// m_link is declared before m_core, so the pointer handed to the core's constructor already points
// at a built link. The link is then registered as the core's listener as well.
VarListTableModel::VarListTableModel(const PropertyManager& properties, ModelHost& host,
                                     VarListTableView* view, QObject* parent)
    : QAbstractItemModel(parent),
      m_view(view),
      m_link(std::make_unique<CoreLink>(*this)),
      m_core(std::make_unique<Core>(properties, host, m_link.get())) {
  m_core->setListener(m_link.get());
}

VarListTableModel::~VarListTableModel() {
  // The core's destructor clears the stacks and tells of it; nobody listens any more.
  m_core->setListener(nullptr);
  // Resetting here destroys the core while the whole Qt model object still exists, not later
  // during member destruction.
  m_core.reset();
}

// The parent and the bounds are ignored. A place outside the table still gets an index, and the
// core's answers for it decide what it shows: a display read of row 5 in a one-row table is null.
QModelIndex VarListTableModel::index(int row, int column, const QModelIndex&) const {
  return createIndex(row, column);
}

QModelIndex VarListTableModel::parent(const QModelIndex&) const { return QModelIndex(); }

int VarListTableModel::rowCount(const QModelIndex& parent) const {
  // Only the invisible root has children. Any valid parent gets 0, so no view treats a cell as a
  // tree node.
  return parent.isValid() ? 0 : m_core->rowCount();
}

int VarListTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : m_core->columnCount();
}

QVariant VarListTableModel::data(const QModelIndex& index, int role) const {
  // A repaint reads the texts of every visible cell: read them in place, without a copy.
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    if (const std::u16string* text = m_core->displayText(index.row(), index.column()))
      return QVariant(ToQString(*text));
  }
  // Other roles, and cells without a display text, take the core's value for the role and convert
  // it. The mark role, for example, comes back as a qlonglong.
  return ToVariant(m_core->data(m_core->index(index.row(), index.column()), role));
}

// A cell counts as holding a value when the core has a display text for it or its display-role
// value is not null. No QVariant is built on the way.
bool VarListTableModel::holdsValue(int row, int column) const {
  return m_core->displayText(row, column) ||
         !m_core->data(m_core->index(row, column), kDisplayRole).isNull();
}

bool VarListTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid()) return false;
  // The role is passed to the core unchanged, so a write under kMarkRole sets a cell's mark rather
  // than its value.
  return m_core->setData(m_core->index(index.row(), index.column()), ToCellValue(value), role);
}

QVariant VarListTableModel::headerData(int section, Qt::Orientation orientation,
                                       int role) const {
  return ToVariant(m_core->headerData(section, static_cast<Orientation>(orientation), role));
}

Qt::ItemFlags VarListTableModel::flags(const QModelIndex& index) const {
  // The core's flag bits are cast straight into Qt::ItemFlags, so both must use the same bit
  // values.
  return Qt::ItemFlags(m_core->flags(m_core->index(index.row(), index.column())));
}

void VarListTableModel::sort(int column, Qt::SortOrder order) {
  // The signal goes out before the core reorders anything. Views clear marks that belong to the
  // old row positions. The core takes 0 for ascending and 1 for descending.
  emit rowOrderMayChange();
  m_core->sort(column, order == Qt::AscendingOrder ? 0 : 1);
}

void VarListTableModel::undo() {
  emit rowOrderMayChange();
  m_core->undo();
}

void VarListTableModel::redo() {
  emit rowOrderMayChange();
  m_core->redo();
}

// An out-of-range column gives an empty string before any property lookup. The row is passed on
// unchecked.
QString VarListTableModel::defaultText(int row, int column) const {
  if (column < 0 || column >= m_core->columnCount()) return QString();
  return ToQString(properties().property(column).defaultText(VariableInfo(row, m_core.get())));
}

void VarListTableModel::doEdit(const QList<int>& rows, int column, const QVariant& value) {
  // Qt's int list is copied into int32 targets. The whole multi-row change goes through doAction
  // as a single EditAction, so one undo reverts every row.
  std::vector<int32_t> targets(rows.begin(), rows.end());
  m_core->doAction(
      std::make_unique<EditAction>(m_core.get(), std::move(targets), column, ToCellValue(value)));
}

}  // namespace dk::gridedit::ui
