// A line edit that tells when it loses the keyboard focus.
#pragma once

#include <QLineEdit>

namespace dk::gridedit::ui {

class QLineEditWithFocusSignals : public QLineEdit {
  Q_OBJECT
 public:
  explicit QLineEditWithFocusSignals(QWidget* parent = nullptr) : QLineEdit(parent) {}

 signals:
  void focusOut();

 protected:
  void focusOutEvent(QFocusEvent* event) override;
};

}  // namespace dk::gridedit::ui
