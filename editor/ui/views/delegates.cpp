/*
 * Cell editor delegates for the variable table, built on ActionDelegate. Each delegate builds its
 * Qt editor, loads it from the cell's display text, and on commit turns the editor's text into one
 * makeEditAction call on the view's marked rows and column. The spin box and float delegates store
 * the text the editor showed after loading and write nothing while it is unchanged. The combo box
 * delegates write only after an item was activated. The integer helpers convert between 32-bit
 * ints and cell texts in base 10 or 16, and isValidValue tests a text with the same readers.
 */
#include "delegates.h"

#include <cmath>
#include <limits>

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include "cellbuttonwidget.h"
#include "largerangespinbox.h"
#include "numbertext.h"
#include "uiplatform.h"
#include "tableitemmodel.h"
#include "varlisttableview.h"
#include "viewservices.h"

namespace dk::gridedit::ui::Delegate {

namespace {

// The text shown when the editor was loaded: an editor whose text is still the same was left
// unchanged by the user and writes nothing.
constexpr char kLoadedText[] = "dkLoadedText";

// Stored as a dynamic property on the editor itself, so each editor carries its own loaded text
// for LeftAsLoaded to compare against later.
void RememberLoaded(QWidget* editor, const QString& text) {
  editor->setProperty(kLoadedText, text);
}

bool LeftAsLoaded(const QWidget* editor, const QString& text) {
  return text == editor->property(kLoadedText).toString();
}

// A cell without a display value gives an empty string here.
QString DisplayText(const QModelIndex& index) {
  return index.model()->data(index, Qt::DisplayRole).toString();
}

// A spin box that reads and writes its integers as the cells show them.
class IntegerSpinBox : public QSpinBox {
 public:
  IntegerSpinBox(bool hex, QWidget* parent) : QSpinBox(parent), m_hex(hex) {}

 protected:
  // The spin box shows and parses its value with the same helpers the delegates use to write
  // cells, so a hex column shows e.g. "0xff" and not 255.
  QString textFromValue(int value) const override { return IntegerText(value, m_hex); }
  // An unreadable text gives 0, because ReadInteger resets value before it fails.
  int valueFromText(const QString& text) const override {
    int value = 0;
    ReadInteger(text, m_hex, value);
    return value;
  }
  // Partial inputs such as "", "-", "0x" and "-0x" are Intermediate so typing can go on; a
  // readable number outside the range is Intermediate too, e.g. "0" while the minimum is 1.
  QValidator::State validate(QString& text, int&) const override {
    const QString bare = text.trimmed();
    if (bare.isEmpty() || bare == "-" || (m_hex && (bare.compare("0x", Qt::CaseInsensitive) == 0 ||
                                                    bare.compare("-0x", Qt::CaseInsensitive) == 0)))
      return QValidator::Intermediate;
    int value = 0;
    if (!ReadInteger(bare, m_hex, value)) return QValidator::Invalid;
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                    : QValidator::Intermediate;
  }

 private:
  bool m_hex;
};

}  // namespace

// The text is read as 64 bits first, so a value such as 3000000000 is read and then rejected here
// instead of wrapping; value stays 0 on every failure.
bool ReadInteger(const QString& text, bool hex, int& value) {
  int64_t read = 0;
  value = 0;
  if (!dk::gridedit::ReadInteger(ToU16(text), hex ? 16 : 10, read) ||
      read < std::numeric_limits<int>::min() || read > std::numeric_limits<int>::max())
    return false;
  value = static_cast<int>(read);
  return true;
}

QString IntegerText(int value, bool hex) {
  if (!hex) return QString::number(value);
  // Widening first keeps the negation of the int minimum in range: -2147483648 gives
  // "-0x80000000", and -255 gives "-0xff".
  const qlonglong wide = value;
  return (wide < 0 ? QStringLiteral("-0x") : QStringLiteral("0x")) +
         QString::number(wide < 0 ? -wide : wide, 16);
}

// ---- ActionDelegate

ActionDelegate::ActionDelegate(VarListTableView* view, QObject* parent)
    : QItemDelegate(parent), m_view(view) {}

// Nothing is written when the view has no table model.
void ActionDelegate::makeEditAction(const QVariant& value) {
  VarListTableModel* model = m_view->tableModel();
  if (!model) return;
  model->doEdit(m_view->markedRows(), m_view->markedColumn(), value);
}

// The base accepts no text; each editor kind overrides this with its own reader.
bool ActionDelegate::isValidValue(const QString&) { return false; }

// qobject_cast gives null for any other model, and callers then write nothing.
VarListTableModel* ActionDelegate::tableModelOf(QAbstractItemModel* model) {
  auto* table = qobject_cast<VarListTableModel*>(model);
  UiCheck(table != nullptr, "vltm");
  return table;
}

// ---- CellButtonWidgetDel

void CellButtonWidgetDel::configure(const QString& buttonText, const QString& dialogProgram,
                                    bool lineEditable) {
  m_buttonText = buttonText;
  m_dialogProgram = dialogProgram;
  m_lineEditable = lineEditable;
}

// The editor falls back to the table model's default text for the cell when its line is left
// empty; with another model there is no default.
QWidget* CellButtonWidgetDel::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                           const QModelIndex& index) const {
  auto* table = qobject_cast<const VarListTableModel*>(index.model());
  const QString defaultText = table ? table->defaultText(index.row(), index.column()) : QString();
  auto* editor =
      new CellButtonWidget(m_buttonText, m_dialogProgram, m_lineEditable, defaultText, parent);
  // The editor's done signal, from a finished dialog program or a focus loss, both commits and
  // closes through done below.
  connect(editor, &CellButtonWidget::done, this, &CellButtonWidgetDel::done);
  return editor;
}

void CellButtonWidgetDel::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* widget = qobject_cast<CellButtonWidget*>(editor);
  if (!UiCheck(widget != nullptr, "cbw")) return;
  widget->setText(DisplayText(index));
  widget->selectAll();
}

void CellButtonWidgetDel::setModelData(QWidget* editor, QAbstractItemModel* model,
                                       const QModelIndex&) const {
  auto* widget = qobject_cast<CellButtonWidget*>(editor);
  if (!UiCheck(widget != nullptr, "cbw") || !tableModelOf(model)) return;
  // text() gives the default text when the line is empty, so an emptied line writes the default.
  const_cast<CellButtonWidgetDel*>(this)->makeEditAction(QVariant(widget->text()));
}

bool CellButtonWidgetDel::isValidValue(const QString&) { return true; }

void CellButtonWidgetDel::done(QWidget* editor) {
  emit commitData(editor);
  emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// ---- ComboBoxDel

void ComboBoxDel::setItems(const QStringList& items) { m_items = items; }

// The combo box text as it stands; DataTypeDel overrides this to run a program for one entry.
QString ComboBoxDel::currentText(QComboBox* comboBox) { return comboBox->currentText(); }

QWidget* ComboBoxDel::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                   const QModelIndex&) const {
  auto* combo = new QComboBox(parent);
  // Only the listed items can be picked, so isValidValue and the written text agree.
  combo->setEditable(false);
  combo->addItems(m_items);
  return combo;
}

void ComboBoxDel::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!UiCheck(combo != nullptr, "combo")) return;
  // A cell text that matches no item selects the first item.
  const int found = combo->findText(DisplayText(index), Qt::MatchExactly | Qt::MatchCaseSensitive);
  combo->setCurrentIndex(found < 0 ? 0 : found);
  // UniqueConnection keeps one connection when the same combo box is loaded more than once, so a
  // pick calls setIndex once.
  connect(combo, QOverload<int>::of(&QComboBox::activated), this, &ComboBoxDel::setIndex,
          Qt::UniqueConnection);
  // Each load clears the pick flag, and setIndex later writes to the combo box stored here.
  m_committed = false;
  m_editor = combo;
}

void ComboBoxDel::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                       const QModelIndex&) const {
  const QRect before = editor->geometry();
  // The list keeps the cell's left edge and height but takes its own preferred width.
  const QRect placed(option.rect.left(), option.rect.top(), editor->sizeHint().width(),
                     option.rect.height());
  editor->setGeometry(placed);
  // The first placing opens the list at once: one click picks a value.
  if (editor->geometry() != before)
    if (auto* combo = qobject_cast<QComboBox*>(editor)) combo->showPopup();
}

// Runs when an item is activated: setting the flag before commitData lets setModelData write that
// pick.
void ComboBoxDel::setIndex() {
  if (!m_editor) return;
  m_committed = true;
  emit commitData(m_editor);
  // m_editor is checked again because the commit may have deleted the combo box.
  if (m_editor) emit closeEditor(m_editor, QAbstractItemDelegate::SubmitModelCache);
}

void ComboBoxDel::setModelData(QWidget* editor, QAbstractItemModel* model,
                               const QModelIndex&) const {
  auto* combo = qobject_cast<QComboBox*>(editor);
  if (!UiCheck(combo != nullptr, "combo") || !tableModelOf(model)) return;
  // Only a picked item writes; closing the list without one changes nothing. The write
  // happens once per pick, also when the view commits the editor again as it closes.
  if (!m_committed) return;
  m_committed = false;
  // No events are processed here: the view may delete the combo box in any of them.
  combo->hidePopup();
  // currentText is virtual, so the data type delegate can run its program here.
  const QString text = const_cast<ComboBoxDel*>(this)->currentText(combo);
  if (text.isNull()) return;
  const_cast<ComboBoxDel*>(this)->makeEditAction(QVariant(text));
}

bool ComboBoxDel::isValidValue(const QString& text) {
  return m_items.contains(text, Qt::CaseSensitive);
}

// ---- DataTypeDel

QString DataTypeDel::currentText(QComboBox* comboBox) {
  // Any item other than "Custom..." is written as it is shown.
  const QString chosen = comboBox->currentText();
  if (chosen != QObject::tr("Custom...")) return chosen;
  WidgetWindow window(comboBox);
  // The host program returns the type as bytes, and an empty result means no type was given.
  const Bytes descriptor = Services().customDataType(&window);
  if (descriptor.empty()) return QString();
  // The written text is "Custom: " and the Base64 of the descriptor, which isValidValue below
  // accepts by its prefix.
  return QObject::tr("Custom: ") + ToQString(EncodeBase64(descriptor));
}

bool DataTypeDel::isValidValue(const QString& text) {
  return ComboBoxDel::isValidValue(text) ||
         text.startsWith(QObject::tr("Custom: "), Qt::CaseSensitive);
}

// ---- SpinBoxDel, PositiveSpinBoxDel

int SpinBoxDel::minimum() const { return std::numeric_limits<int>::min(); }

QWidget* SpinBoxDel::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                  const QModelIndex&) const {
  // The minimum comes from the virtual minimum(), so the positive subclass gets a range starting
  // at 1.
  auto* spin = new IntegerSpinBox(m_hex, parent);
  spin->setRange(minimum(), std::numeric_limits<int>::max());
  return spin;
}

void SpinBoxDel::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* spin = qobject_cast<QSpinBox*>(editor);
  if (!UiCheck(spin != nullptr, "spinBox")) return;
  const QString text = DisplayText(index);
  int value = 0;
  // Outside hex columns, and for hex cells that do not read as hex, the text is read as a float,
  // cut toward zero and clamped to the int range: "12.7" loads as 12, and a huge value loads as
  // the int maximum.
  if (!m_hex || !ReadInteger(text, true, value)) {
    double number = 0.0;
    ReadNumber(text, number);
    number = std::trunc(number);
    // An unreadable number ends up as 0.
    if (std::isnan(number)) number = 0.0;
    number = std::fmax(number, std::numeric_limits<int>::min());
    number = std::fmin(number, std::numeric_limits<int>::max());
    value = static_cast<int>(number);
  }
  spin->setValue(value);
  spin->selectAll();
  // The remembered text is the spin box's own text after loading, not the cell text, so
  // setModelData compares like with like.
  RememberLoaded(spin, spin->text());
}

void SpinBoxDel::setModelData(QWidget* editor, QAbstractItemModel* model,
                              const QModelIndex&) const {
  auto* spin = qobject_cast<QSpinBox*>(editor);
  if (!UiCheck(spin != nullptr, "spinBox") || !tableModelOf(model)) return;
  // Commits a value still being typed before its text is compared.
  spin->interpretText();
  // Left as loaded: the cell keeps its own text (12.7 is not cut to 12, 0 not raised to 1).
  if (LeftAsLoaded(spin, spin->text())) return;
  // The written text uses the column's base, as the cells show it.
  const_cast<SpinBoxDel*>(this)->makeEditAction(QVariant(IntegerText(spin->value(), m_hex)));
}

// Only the integer reader decides, so the text is not checked against the spin box range here.
bool SpinBoxDel::isValidValue(const QString& text) {
  int value = 0;
  return ReadInteger(text, m_hex, value);
}

bool PositiveSpinBoxDel::isValidValue(const QString& text) {
  int value = 0;
  // A hex column accepts e.g. "0x10", and both "0" and negative numbers are refused.
  return ReadInteger(text, m_hex, value) && value > 0;
}

// ---- LineEditDel

QWidget* LineEditDel::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                   const QModelIndex&) const {
  return new QLineEdit(parent);
}

void LineEditDel::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!UiCheck(line != nullptr, "lineEdit")) return;
  line->setText(DisplayText(index));
}

void LineEditDel::setModelData(QWidget* editor, QAbstractItemModel* model,
                               const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!UiCheck(line != nullptr, "lineEdit")) return;
  VarListTableModel* table = tableModelOf(model);
  if (!table) return;
  // A single marked row always writes, even when its text is unchanged.
  const QString text = line->text();
  // An unchanged name over several rows would still number every row: leave them.
  if (m_view->markedRows().size() != 1 && index.column() == table->nameColumn() &&
      text == DisplayText(index))
    return;
  const_cast<LineEditDel*>(this)->makeEditAction(QVariant(text));
}

bool LineEditDel::isValidValue(const QString&) { return true; }

// ---- DoubleSpinBoxDel

QWidget* DoubleSpinBoxDel::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
  // A line edit, not a QDoubleSpinBox, so numbers of any size fit; see LargeRangeSpinBox.
  return new LargeRangeSpinBox(parent);
}

void DoubleSpinBoxDel::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<LargeRangeSpinBox*>(editor);
  if (!UiCheck(line != nullptr, "spinBox")) return;
  double number = 0.0;
  // An unreadable cell loads as 0.
  ReadNumber(DisplayText(index), number);
  line->setValue(number);
  line->selectAll();
  // setValue writes in general notation, so the remembered text is e.g. "0.1" for a cell showing
  // "0.10", and an unedited editor writes nothing.
  RememberLoaded(line, line->text());
}

void DoubleSpinBoxDel::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex&) const {
  auto* line = qobject_cast<LargeRangeSpinBox*>(editor);
  if (!UiCheck(line != nullptr, "spinBox") || !tableModelOf(model)) return;
  line->interpretText();
  // An empty or unreadable line is no number to write; an unchanged one keeps the cell.
  if (!line->hasValue() || LeftAsLoaded(line, line->text())) return;
  // Written with up to 15 significant digits.
  const_cast<DoubleSpinBoxDel*>(this)->makeEditAction(QVariant(NumberText(line->value())));
}

bool DoubleSpinBoxDel::isValidValue(const QString& text) {
  double number = 0.0;
  return ReadNumber(text, number);
}

}  // namespace dk::gridedit::ui::Delegate
