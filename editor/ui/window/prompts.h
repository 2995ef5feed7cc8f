// The editor's message boxes behind one replaceable object, so that a test can answer them
// instead of a person (a modal box would wait for ever there).
#pragma once

#include <QString>

class QWidget;

namespace dk::gridedit::ui {

class Prompts {
 public:
  virtual ~Prompts() = default;
  // An information box with an OK button.
  virtual void information(QWidget* parent, const QString& title, const QString& text) = 0;
  // A warning box with an OK button and no default button.
  virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
  // A question with a button of the accept role labelled acceptText and a Cancel button;
  // true when the accept button was chosen.
  virtual bool confirm(QWidget* parent, const QString& title, const QString& text,
                       const QString& acceptText) = 0;
};

// The prompts in use; never null (Qt's message boxes until others are installed).
Prompts& CurrentPrompts();
// Installs prompts (null restores Qt's); the caller keeps them alive while installed.
void SetPrompts(Prompts* prompts);

}  // namespace dk::gridedit::ui
