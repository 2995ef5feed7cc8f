// A line for floating-point numbers of any size: the float cell editor and the find panel's
// range bounds.
#pragma once

#include <QLineEdit>

namespace dk::gridedit::ui {

class LargeRangeSpinBox : public QLineEdit {
  Q_OBJECT
 public:
  explicit LargeRangeSpinBox(QWidget* parent = nullptr);

  // The line's number; 0 when it holds none (see hasValue).
  virtual double value() const;
  // Writes the number in general notation with up to 15 significant digits.
  virtual void setValue(double value);
  // The text is taken as it stands; nothing to interpret.
  virtual void interpretText() {}

  // Whether the line holds a number at all.
  bool hasValue() const;
};

// The text that the float editor and the find panel give a number.
QString NumberText(double value);
// Reads a floating-point number from a cell text (C locale); false when it is none.
bool ReadNumber(const QString& text, double& value);

}  // namespace dk::gridedit::ui
