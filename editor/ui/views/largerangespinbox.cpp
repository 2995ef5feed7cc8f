#include "largerangespinbox.h"

#include <QDoubleValidator>

#include "numbertext.h"
#include "viewservices.h"

namespace dk::gridedit::ui {

QString NumberText(double value) { return QString::number(value, 'g', 15); }

bool ReadNumber(const QString& text, double& value) {
  return ReadDouble(ToU16(text), value);
}

LargeRangeSpinBox::LargeRangeSpinBox(QWidget* parent) : QLineEdit(parent) {
  // The default range is unbounded; C locale so that the cell texts' "." is the separator.
  auto* validator = new QDoubleValidator(this);
  validator->setLocale(QLocale::c());
  setValidator(validator);
}

double LargeRangeSpinBox::value() const {
  double number = 0.0;
  ReadNumber(text(), number);
  return number;
}

bool LargeRangeSpinBox::hasValue() const {
  double number = 0.0;
  return ReadNumber(text(), number);
}

void LargeRangeSpinBox::setValue(double value) { setText(NumberText(value)); }

}  // namespace dk::gridedit::ui
