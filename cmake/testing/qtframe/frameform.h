#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QWidget>

// A small form: what is typed into the line edit is shown in the label, through a signal.
class FrameForm : public QWidget {
  Q_OBJECT

 public:
  FrameForm();

  void type(const QString& text);
  QString shown() const;

  // Renders the label and counts its dark pixels: none unless text was really drawn.
  int labelInk() const;

  // The horizontal extent of the shown text in the label's font, in pixels.
  int shownWidth() const;

 signals:
  void shownChanged(const QString& text);

 private:
  QLineEdit* edit_;
  QLabel* label_;
};
