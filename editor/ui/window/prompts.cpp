/*
 * Backs the prompts with Qt's modal message boxes unless another object is installed. The pointer
 * is atomic, written with release and read with acquire, so prompts installed on one thread are
 * seen fully built by another.
 */
#include "prompts.h"

#include <QMessageBox>
#include <QPushButton>
#include <atomic>

namespace dk::gridedit::ui {

namespace {

class MessageBoxPrompts : public Prompts {
 public:
  void information(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
  }
  void warning(QWidget* parent, const QString& title, const QString& text) override {
    QMessageBox::warning(parent, title, text, QMessageBox::Ok, QMessageBox::NoButton);
  }
  bool confirm(QWidget* parent, const QString& title, const QString& text,
               const QString& acceptText) override {
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    // Only a click on this added button gives true. Cancel, or closing the box, leaves
    // clickedButton different from it.
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == accept;
  }
};

MessageBoxPrompts gMessageBoxes;
std::atomic<Prompts*> gPrompts{nullptr};

}  // namespace

Prompts& CurrentPrompts() {
  Prompts* installed = gPrompts.load(std::memory_order_acquire);
  return installed ? *installed : gMessageBoxes;
}

void SetPrompts(Prompts* prompts) { gPrompts.store(prompts, std::memory_order_release); }

}  // namespace dk::gridedit::ui
