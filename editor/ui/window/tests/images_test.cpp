// The six built-in images load from the library's resources and are six different drawings.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "editorimages.h"

using dk::gridedit::ui::LoadEditorImages;

// Loads the editor's images twice, then checks that each of six resource paths gives a 24 by 24
// image with an alpha channel and enough opaque pixels, and that their pixel bytes make six
// distinct drawings.
TEST(EditorImages, TheSixImagesLoadAndDiffer) {
  LoadEditorImages();
  LoadEditorImages();
  QSet<QByteArray> drawings;
  for (const char* name : {":/NetVar.png", ":/Undo.png", ":/Redo.png", ":/Copy.png",
                           ":/Paste.png", ":/Find.png"}) {
    SCOPED_TRACE(name);
    QImage image(QString::fromLatin1(name));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(24, 24));
    EXPECT_TRUE(image.hasAlphaChannel());
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < argb.height(); ++y) {
      for (int x = 0; x < argb.width(); ++x) opaque += qAlpha(argb.pixel(x, y)) == 255;
    }
    EXPECT_GT(opaque, 40);
    // The converted pixel bytes identify a drawing: two identical images would fall into one set
    // entry and leave fewer than six.
    drawings.insert(QByteArray(reinterpret_cast<const char*>(argb.constBits()),
                               static_cast<int>(argb.sizeInBytes())));
  }
  EXPECT_EQ(drawings.size(), 6);
}
