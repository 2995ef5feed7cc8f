// Real native events of an X display reach the filter on the Qt GUI thread, which then records
// the thread. Runs under a virtual X server; without a display it is skipped.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cstdlib>

#include "harness/hostharness.h"
#include "qthost/loomhost.h"
#include "qthost/switchstate.h"
#include "qthost/threadid.h"

namespace loomhost {
namespace {

std::uint32_t gQtThread = 0;

QWidget* ShownWindow() {
  gQtThread = CurrentThreadId();
  auto* window = new QWidget;
  window->resize(120, 80);
  window->show();
  return window;
}

TEST(LoomhostDisplay, NativeEventsOfAShownWindowReachTheFilter) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display: DISPLAY is not set";
  ILoomhost* host = nullptr;
  ASSERT_EQ(GetLoomhost(&host, nullptr), dk::com::S_OK);
  EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  QWidget* window = nullptr;
  ASSERT_EQ(host->CreateWidget(&ShownWindow, &window), dk::com::S_OK);
  ASSERT_NE(window, nullptr);

  ASSERT_TRUE(testing::WaitFor([] { return QtGUIThreadId() != 0; }));
  EXPECT_EQ(QtGUIThreadId(), gQtThread);
  SwitchingThreads(gQtThread);
  int state = -1;
  EXPECT_EQ(host->GetSwitchState(&state), dk::com::S_OK);
  EXPECT_EQ(state, SwitchToQt);
}

}  // namespace
}  // namespace loomhost
