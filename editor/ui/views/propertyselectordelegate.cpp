/*
 * PropertySelectorDelegate looks up each column's PropertyInfo in the table model, hands every
 * editing call to one of its seven sub-delegates, and reconfigures that sub-delegate before each
 * call. It is the only delegate the view talks to, so the commitData and closeEditor signals of
 * the sub-delegates that finish their own edits are forwarded through it. It also paints each
 * cell: grey when the cell holds no value, otherwise red bars for the mark kind in kMarkRole.
 * isValidCellValue applies the same column lookup to test a text without opening an editor.
 */
#include "propertyselectordelegate.h"

#include <QPainter>

#include "propertymanager.h"
#include "uiplatform.h"
#include "tableitemmodel.h"
#include "varlisttableview.h"
#include "viewservices.h"

namespace dk::gridedit::ui::Delegate {

namespace {

QStringList ToStringList(const std::vector<std::u16string>& texts) {
  QStringList list;
  list.reserve(static_cast<int>(texts.size()));
  for (const std::u16string& text : texts) list.append(ToQString(text));
  return list;
}

// A property with child ids is a group column.
bool IsGroup(const PropertyInfo& property) { return !property.childIds().empty(); }

}  // namespace

// The sub-delegates are children of this object, so they are deleted with it.
PropertySelectorDelegate::PropertySelectorDelegate(VarListTableView* view, QObject* parent,
                                                   VarListTableModel* model)
    : ActionDelegate(view, parent),
      m_model(model),
      m_comboBoxDel(new ComboBoxDel(view, this)),
      m_doubleSpinBoxDel(new DoubleSpinBoxDel(view, this)),
      m_lineEditDel(new LineEditDel(view, this)),
      m_spinBoxDel(new SpinBoxDel(view, this)),
      m_positiveSpinBoxDel(new PositiveSpinBoxDel(view, this)),
      m_cellButtonWidgetDel(new CellButtonWidgetDel(view, this)),
      m_dataTypeDel(new DataTypeDel(view, this)) {
  UiCheck(model != nullptr, "model");
  UiCheck(view != nullptr, "view");
  // The view listens to the selector only: the delegates that end their own edits speak
  // through it.
  for (ActionDelegate* del : {static_cast<ActionDelegate*>(m_comboBoxDel),
                              static_cast<ActionDelegate*>(m_dataTypeDel),
                              static_cast<ActionDelegate*>(m_cellButtonWidgetDel)}) {
    connect(del, &QAbstractItemDelegate::commitData, this, &QAbstractItemDelegate::commitData);
    connect(del, &QAbstractItemDelegate::closeEditor, this, &QAbstractItemDelegate::closeEditor);
  }
}

// Null when there is no model or the column is outside the property list; the range failure also
// goes through UiCheck.
const PropertyInfo* PropertySelectorDelegate::propertyOf(int column) const {
  if (!m_model) return nullptr;
  const PropertyManager& properties = m_model->properties();
  const bool known = column >= 0 && column < static_cast<int>(properties.properties().size());
  if (!UiCheck(known, "property")) return nullptr;
  return &properties.property(column);
}

// The sub-delegates are shared by every column, so each call sets the items, base or button of the
// column asked for; callers must call this right before using the result, and Boolean and List
// columns both reconfigure the same combo box delegate.
ActionDelegate* PropertySelectorDelegate::delegateFor(int column) const {
  const PropertyInfo* property = propertyOf(column);
  if (!property) return nullptr;
  switch (property->editorKind()) {
    case EditorKind::Boolean:
      // The true text comes first, so a Boolean cell whose text matches neither item loads as the
      // true text.
      m_comboBoxDel->setItems({ToQString(property->trueText()), ToQString(property->falseText())});
      return m_comboBoxDel;
    case EditorKind::List:
      m_comboBoxDel->setItems(ToStringList(property->listItems()));
      return m_comboBoxDel;
    case EditorKind::String:
      return m_lineEditDel;
    case EditorKind::Integer:
      m_spinBoxDel->setHex(property->isHex());
      return m_spinBoxDel;
    case EditorKind::PositiveInteger:
      m_positiveSpinBoxDel->setHex(property->isHex());
      return m_positiveSpinBoxDel;
    case EditorKind::Float:
      return m_doubleSpinBoxDel;
    // The button text, the dialog program and whether the line can be typed in come from the
    // property.
    case EditorKind::Button:
      m_cellButtonWidgetDel->configure(ToQString(property->buttonText()),
                                       ToQString(property->dialogVI()), property->lineEditable());
      return m_cellButtonWidgetDel;
    case EditorKind::DataType:
      m_dataTypeDel->setItems(ToStringList(property->listItems()));
      return m_dataTypeDel;
    case EditorKind::None:
      break;
  }
  return nullptr;
}

QWidget* PropertySelectorDelegate::createEditor(QWidget* parent,
                                                const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
  // No editor opens while the services report busy, and none opens for a cell without a display
  // value.
  if (Services().isBusy()) return nullptr;
  if (index.data(Qt::DisplayRole).isNull()) return nullptr;
  const PropertyInfo* property = propertyOf(index.column());
  // A group column only sums up its members.
  if (!property || IsGroup(*property)) return nullptr;
  ActionDelegate* del = delegateFor(index.column());
  if (!del) return nullptr;
  QWidget* editor = del->createEditor(parent, option, index);
  if (!editor) return nullptr;
  // The editor is filtered by the selector, not by the sub-delegate that built it.
  editor->installEventFilter(const_cast<PropertySelectorDelegate*>(this));
  m_view->markCurrentColumn();
  return editor;
}

void PropertySelectorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  if (ActionDelegate* del = delegateFor(index.column())) del->setEditorData(editor, index);
}

void PropertySelectorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                            const QModelIndex& index) const {
  if (ActionDelegate* del = delegateFor(index.column())) del->setModelData(editor, model, index);
}

void PropertySelectorDelegate::updateEditorGeometry(QWidget* editor,
                                                    const QStyleOptionViewItem& option,
                                                    const QModelIndex& index) const {
  if (ActionDelegate* del = delegateFor(index.column()))
    del->updateEditorGeometry(editor, option, index);
}

void PropertySelectorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) const {
  // The copy lets the elide mode change for this cell without touching the caller's option.
  QStyleOptionViewItem copy(option);
  const PropertyInfo* property = propertyOf(index.column());
  // Keep the end of a long text in sight.
  if (property && property->rightJustified()) copy.textElideMode = Qt::ElideLeft;
  QItemDelegate::paint(painter, copy, index);

  painter->save();
  const QRect& cell = option.rect;
  // With the table model itself, holdsValue decides; with any other model, a null display value
  // counts as no value.
  const bool null = index.model() == m_model ? !m_model->holdsValue(index.row(), index.column())
                                              : index.data(Qt::DisplayRole).isNull();
  if (null) {
    painter->fillRect(cell, Qt::lightGray);
  } else {
    // The last pixel column and row stay free for the grid line.
    const int x1 = cell.left(), y1 = cell.top(), x2 = cell.right(), y2 = cell.bottom();
    // With a cell from left 0 to right 99, the right bar covers x 96 to 98 and leaves x 99 for the
    // grid; the heights likewise stop one row above the bottom.
    const QRect left(x1, y1, kBarWidth, y2 - y1);
    const QRect right(x2 - kBarWidth, y1, kBarWidth, y2 - y1);
    const QRect top(x1, y1, x2 - x1, kBarWidth);
    const QRect bottom(x1, y2 - kBarWidth, x2 - x1, kBarWidth);
    // Mark kinds 1 to 4 all draw the left and right bars; 2 adds the top, 3 the bottom, and 4
    // both, so 4 is a full frame.
    const int kind = index.data(kMarkRole).toInt();
    if (kind >= 1 && kind <= 4) {
      painter->fillRect(left, Qt::red);
      painter->fillRect(right, Qt::red);
    }
    if (kind == 2 || kind == 4) painter->fillRect(top, Qt::red);
    if (kind == 3 || kind == 4) painter->fillRect(bottom, Qt::red);
  }
  painter->restore();
}

QSize PropertySelectorDelegate::sizeHint(const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const {
  QSize size = QItemDelegate::sizeHint(option, index);
  // Columns after the first two are capped at 100 pixels wide; the first two keep their full
  // width.
  if (size.width() > 100 && index.column() > 1) size.setWidth(100);
  return size;
}

// The range is checked here directly, so an unknown column just gives false, without the UiCheck
// in propertyOf.
bool PropertySelectorDelegate::isValidCellValue(int column, const QString& text) {
  if (column < 0 || !m_model ||
      column >= static_cast<int>(m_model->properties().properties().size()))
    return false;
  if (IsGroup(m_model->properties().property(column))) return false;
  // delegateFor configures the delegate for this column first, so e.g. a list column tests against
  // its own items.
  ActionDelegate* del = delegateFor(column);
  return del && del->isValidValue(text);
}

}  // namespace dk::gridedit::ui::Delegate
