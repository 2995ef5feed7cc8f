// The editor widgets on their own: the float line and the button cell editor.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>

#include "cellbuttonwidget.h"
#include "largerangespinbox.h"

namespace dk::gridedit::ui {
namespace {

TEST(LargeRangeSpinBox, ReadsAndWritesNumbersOfAnySize) {
  LargeRangeSpinBox box;
  const struct {
    double value;
    QString text;
  } writes[] = {{2.5, "2.5"}, {1e20, "1e+20"}, {0.1 + 0.2, "0.3"}, {-3, "-3"},
                {123456789012345.0, "123456789012345"}};
  // Written values use limited precision: 0.1 + 0.2 shows as 0.3, 1e20 in exponent form and a
  // 15-digit integer in full.
  for (const auto& w : writes) {
    box.setValue(w.value);
    EXPECT_EQ(box.text(), w.text);
  }
  const struct {
    QString text;
    double value;
    bool number;
  } reads[] = {{"1e300", 1e300, true}, {" -4.5 ", -4.5, true}, {"", 0, false}, {"abc", 0, false}};
  // Surrounding spaces are ignored; empty or non-numeric text leaves value 0 and no value held.
  for (const auto& r : reads) {
    box.setText(r.text);
    box.interpretText();
    EXPECT_EQ(box.value(), r.value) << r.text.toStdString();
    EXPECT_EQ(box.hasValue(), r.number) << r.text.toStdString();
  }
}

TEST(CellButtonWidget, EmptyLineGivesTheDefaultAndLeavingTheLineEndsTheEdit) {
  // The false flag leaves the line disabled, and an empty text reads back as the default "def".
  CellButtonWidget widget("...", "pick.vi", false, "def");
  EXPECT_FALSE(widget.lineEdit()->isEnabled());
  EXPECT_EQ(widget.button()->text(), "...");
  widget.setText("abc");
  EXPECT_EQ(widget.text(), "abc");
  widget.setText("");
  EXPECT_EQ(widget.text(), "def");

  int done = 0;
  QObject::connect(&widget, &CellButtonWidget::done, [&](QWidget* editor) {
    EXPECT_EQ(editor, &widget);
    ++done;
  });
  // Losing focus on the line emits done once, with the widget itself as the editor.
  widget.lineLostFocus();
  EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace dk::gridedit::ui
