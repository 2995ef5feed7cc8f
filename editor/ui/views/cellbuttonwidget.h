// The Button column's cell editor: a line with a push button that runs a host dialog program.
#pragma once

#include <QPushButton>
#include <QString>
#include <QWidget>

#include "lineeditwithfocussignals.h"

namespace dk::gridedit::ui {

class CellButtonWidget : public QWidget {
  Q_OBJECT
 public:
  CellButtonWidget(const QString& buttonText, const QString& dialogProgram, bool lineEditable,
                   const QString& defaultText, QWidget* parent = nullptr);

  virtual void setText(const QString& text);
  // The line's text, or the default text when the line is empty.
  virtual QString text() const;
  virtual void selectAll();

  QLineEditWithFocusSignals* lineEdit() const { return m_lineEdit; }
  QPushButton* button() const { return m_button; }

 public slots:
  virtual void popupDialog();
  virtual void lineLostFocus();

 signals:
  void done(QWidget* editor);

 private:
  QLineEditWithFocusSignals* m_lineEdit;
  QPushButton* m_button;
  QString m_defaultText;
  QString m_dialogProgram;
};

}  // namespace dk::gridedit::ui
