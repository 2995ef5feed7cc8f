// A Qt program: widgets, signals through moc, fonts and XML on the offscreen platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDomDocument>
#include <QFontDatabase>

#include <ostream>

#include "frameform.h"

// Failure messages show QStrings as text.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

TEST(QtFrame, RunsOffscreenWithTheInstalledFonts) {
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
  EXPECT_TRUE(QFontDatabase().families().contains(QStringLiteral("DejaVu Sans")));
}

TEST(QtFrame, TypedTextReachesTheLabelAndIsDrawn) {
  FrameForm form;
  form.show();
  // With nothing typed, the grab must hold no dark pixel. This is the baseline that the later ink
  // count is compared against.
  EXPECT_EQ(form.labelInk(), 0);

  QString seen;
  // This lambda is connected after the form's connection to the label, so Qt calls it after the
  // label has been set. seen keeps the string that was emitted.
  QObject::connect(&form, &FrameForm::shownChanged, [&seen](const QString& text) { seen = text; });
  form.type(QStringLiteral("Grid 42"));
  EXPECT_EQ(seen, QStringLiteral("Grid 42"));
  EXPECT_EQ(form.shown(), QStringLiteral("Grid 42"));
  // Both numbers are only lower bounds for "Grid 42" in 14-point DejaVu Sans, so exact glyph
  // metrics need not match.
  EXPECT_GT(form.shownWidth(), 40);
  EXPECT_GT(form.labelInk(), 20);
}

TEST(QtFrame, ReadsXmlAndReportsWhereItIsMalformed) {
  QDomDocument doc;
  ASSERT_TRUE(doc.setContent(QStringLiteral("<grid rows='3'><cell>a&amp;b</cell></grid>")));
  EXPECT_EQ(doc.documentElement().attribute(QStringLiteral("rows")), QStringLiteral("3"));
  EXPECT_EQ(doc.documentElement().firstChildElement(QStringLiteral("cell")).text(), QStringLiteral("a&b"));

  QString error;
  int line = 0;
  EXPECT_FALSE(doc.setContent(QStringLiteral("<grid>\n<cell></grid>"), &error, &line));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(line, 2);
}

// One application for the process, made before any test runs.
int main(int argc, char** argv) {
  // Widgets and QFontDatabase need the application object, so it is made first. QApplication also
  // removes the Qt options it recognizes from argc/argv before gtest parses the rest.
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
