#include "cellbuttonwidget.h"

#include <QHBoxLayout>
#include <QPointer>

#include "viewservices.h"

namespace dk::gridedit::ui {

CellButtonWidget::CellButtonWidget(const QString& buttonText, const QString& dialogProgram,
                                   bool lineEditable, const QString& defaultText,
                                   QWidget* parent)
    : QWidget(parent),
      m_lineEdit(new QLineEditWithFocusSignals(this)),
      m_button(new QPushButton(buttonText, this)),
      m_defaultText(defaultText),
      m_dialogProgram(dialogProgram) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(m_lineEdit);
  layout->addWidget(m_button);
  // Without an editable line only the program can change the value.
  m_lineEdit->setEnabled(lineEditable);
  setFocusProxy(m_lineEdit);
  connect(m_button, &QPushButton::clicked, this, &CellButtonWidget::popupDialog);
  connect(m_lineEdit, &QLineEditWithFocusSignals::focusOut, this,
          &CellButtonWidget::lineLostFocus);
}

void CellButtonWidget::setText(const QString& text) { m_lineEdit->setText(text); }

QString CellButtonWidget::text() const {
  const QString line = m_lineEdit->text();
  return line.isEmpty() ? m_defaultText : line;
}

void CellButtonWidget::selectAll() { m_lineEdit->selectAll(); }

void CellButtonWidget::popupDialog() {
  QPointer<CellButtonWidget> self(this);
  WidgetWindow window(this);
  const std::u16string result =
      Services().runDialogProgram(ToU16(m_lineEdit->text()), ToU16(m_dialogProgram), &window);
  // The program may have let the view close the editor meanwhile.
  if (!self) return;
  m_lineEdit->setText(ToQString(result));
  emit done(this);
}

void CellButtonWidget::lineLostFocus() {
  // A click on the button moves the focus there first; the edit ends once the program ran.
  if (!m_button->hasFocus()) emit done(this);
}

}  // namespace dk::gridedit::ui
