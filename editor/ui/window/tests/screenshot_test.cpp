// A real screenshot of the editor under a virtual X server: a window of 20 variables with
// marked cells, checked at the pixels the marks must cover and kept in the build tree.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include "editorevents.h"
#include "mainwindow.h"
#include "tableitemmodel.h"
#include "varlisttableview.h"
#include "windowfixture.h"

using namespace dk::gridedit::ui;
using namespace dk::gridedit::ui::testing;

namespace {

// Runs posted events and other pending events in 10 ms slices until ms have passed, so the window
// can be exposed and painted.
void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) {
    QApplication::sendPostedEvents();
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// Strong red with little green or blue, leaving room for slight shading of the marks.
bool IsRed(QRgb pixel) { return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }

}  // namespace

TEST(EditorScreenshot, TwentyRowsWithMarkedCellsAtTheirPixels) {
  // Grabbing real pixels needs the X platform; other platforms skip the test.
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    GTEST_SKIP() << "needs an X server (platform " << QGuiApplication::platformName().toStdString()
                 << ")";
  }
  FakeEditorHost host;
  QPointer<MainWindow> window = new MainWindow;
  QApplication::sendPostedEvents();
  CountedItem item(20);
  // The event takes this reference, as in the window tests.
  item.AddRef();
  QCoreApplication::postEvent(window, new AddVariablesEvent({&item}, nullptr, nullptr));
  QApplication::sendPostedEvents();
  ASSERT_EQ(window->model()->rowCount(), 20);
  window->setGeometry(40, 40, 800, 760);
  window->raise();
  window->activateWindow();

  VarListTableView* view = window->view();
  QItemSelectionModel* selection = view->selectionModel();
  for (int row : {2, 3, 4, 7}) {
    selection->select(window->model()->index(row, kLevelColumn), QItemSelectionModel::Select);
  }
  view->markSelectionInColumn(kLevelColumn);
  QElapsedTimer exposed;
  exposed.start();
  // Waits up to five seconds for the window to be exposed, then a further 300 ms for it to paint.
  while (!(window->windowHandle() && window->windowHandle()->isExposed()) &&
         exposed.elapsed() < 5000) {
    Settle(20);
  }
  Settle(300);

  const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
  const QString folder = QStringLiteral(SCREENSHOT_DIR);
  QDir().mkpath(folder);
  ASSERT_TRUE(shot.save(folder + QStringLiteral("/table20.png")));
  // Same size as the window, so window coordinates index the shot directly.
  ASSERT_EQ(shot.size(), window->size());

  // A cell's rectangle in the window's pixels, and its inclusive edges.
  auto cellRect = [&](int row) {
    const QRect local = view->visualRect(window->model()->index(row, kLevelColumn));
    // The view gives the rectangle in viewport coordinates; mapping its corner to the window puts
    // it in shot pixels.
    return QRect(view->viewport()->mapTo(window, local.topLeft()), local.size());
  };
  struct Bars {
    int row;
    bool top, bottom;
  };
  // Rows 2 to 4 form one block and row 7 stands alone, so the block has a top bar on row 2, a
  // bottom bar on row 4 and neither on row 3, while row 7 has both.
  for (const Bars& b : {Bars{2, true, false}, Bars{3, false, false}, Bars{4, false, true},
                        Bars{7, true, true}}) {
    SCOPED_TRACE(b.row);
    const QRect r = cellRect(b.row);
    const int x1 = r.left(), y1 = r.top(), x2 = r.right(), y2 = r.bottom();
    const int midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
    // Side bars are three pixels wide just inside each edge, x1 to x1+2 and x2-3 to x2-1, with
    // plain cell at x1+4 and x2-5.
    for (int x = x1; x <= x1 + 2; ++x) EXPECT_TRUE(IsRed(shot.pixel(x, midY))) << "left " << x;
    for (int x = x2 - 3; x <= x2 - 1; ++x) EXPECT_TRUE(IsRed(shot.pixel(x, midY))) << "right " << x;
    EXPECT_FALSE(IsRed(shot.pixel(x1 + 4, midY)));
    EXPECT_FALSE(IsRed(shot.pixel(x2 - 5, midY)));
    EXPECT_FALSE(IsRed(shot.pixel(x2, midY))) << "the grid line stays free";
    // The top bar is checked at y1+1 and the bottom bar at y2-2, while the pixel row at y2 must
    // stay free of red.
    EXPECT_EQ(IsRed(shot.pixel(midX, y1 + 1)), b.top);
    EXPECT_EQ(IsRed(shot.pixel(midX, y2 - 2)), b.bottom);
    EXPECT_FALSE(IsRed(shot.pixel(midX, y2)));
  }
  for (int row : {0, 5, 6, 19}) {
    SCOPED_TRACE(row);
    const QRect r = cellRect(row);
    // Rows below the window's bottom edge, as row 19 may be, are not in the shot.
    if (r.bottom() >= shot.height()) continue;
    EXPECT_FALSE(IsRed(shot.pixel(r.left() + 1, (r.top() + r.bottom()) / 2)));
  }
  delete window.data();
}
