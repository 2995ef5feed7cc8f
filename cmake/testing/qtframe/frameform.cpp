/*
 * Sets text into the line edit, which emits the form's own shownChanged signal, which in turn sets
 * the label. It then measures the label in two ways: the text's advance width in the label's font,
 * and a count of dark pixels in a rendered grab of the label.
 */
#include "frameform.h"

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

FrameForm::FrameForm() : edit_(new QLineEdit(this)), label_(new QLabel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(edit_);
  layout->addWidget(label_);
  label_->setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
  // The edit's text reaches the label only through shownChanged. Any slot that a caller connects
  // to shownChanged later runs after the label has been updated.
  connect(edit_, &QLineEdit::textChanged, this, &FrameForm::shownChanged);
  connect(this, &FrameForm::shownChanged, label_, &QLabel::setText);
  resize(320, 120);
}

void FrameForm::type(const QString& text) { edit_->setText(text); }

QString FrameForm::shown() const { return label_->text(); }

int FrameForm::labelInk() const {
  const QImage image = label_->grab().toImage();
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      // A pixel counts as ink when its gray level is below 128, that is, darker than mid-gray.
      if (qGray(image.pixel(x, y)) < 128) ++ink;
    }
  }
  return ink;
}

int FrameForm::shownWidth() const {
  return QFontMetrics(label_->font()).horizontalAdvance(label_->text());
}
