// Windows messages: WM_ACTIVATEAPP reaching the Qt GUI thread's filter, and a host window that
// the Qt GUI thread talks to while the host thread waits for a widget.
#include <gtest/gtest.h>

#include <QVariant>
#include <atomic>

#include "harness/hostharness.h"
#include "qthost/loomhost.h"
#include "qthost/switchstate.h"
#include "qthost/threadid.h"

namespace loomhost {
namespace {

constexpr dk::com::HRESULT kOk = dk::com::S_OK;

}  // namespace
}  // namespace loomhost

// The system headers come last: their result-code macros would hide the COM base's constants.
#include <windows.h>

namespace loomhost {
namespace {

std::atomic<std::uint32_t> gQtThread{0};
ILoomhost* gHost = nullptr;

QWidget* RecordThread() {
  gQtThread = CurrentThreadId();
  testing::FeedNonActivationEvent();
  return nullptr;
}

int State() {
  int state = -1;
  gHost->GetSwitchState(&state);
  return state;
}

TEST(LoomhostWindows, ActivationMessagesOfTheQtThreadSetTheSwitchState) {
  ASSERT_EQ(GetLoomhost(&gHost, nullptr), kOk);
  QWidget* none = nullptr;
  gHost->CreateWidget(&RecordThread, &none);
  const DWORD loader = GetCurrentThreadId();
  const DWORD qt = gQtThread;

  struct Case {
    WPARAM activating;
    DWORD other;
    SwitchState expected;
  };
  const Case cases[] = {{FALSE, loader, SwitchToLoaderUI}, {TRUE, loader, NoSwitch},
                        {FALSE, loader, SwitchToLoaderUI}, {FALSE, loader + qt + 1, NoSwitch}};
  for (const Case& c : cases) {
    // Start from a state the message must change.
    SwitchThreads(qt, c.expected == NoSwitch ? loader : 0);
    ASSERT_TRUE(PostThreadMessageW(qt, WM_ACTIVATEAPP, c.activating, static_cast<LPARAM>(c.other)));
    EXPECT_TRUE(testing::WaitFor([&] { return State() == c.expected; }))
        << c.activating << " " << c.other << ": " << State();
  }
  EXPECT_EQ(QtGUIThreadId(), qt);
}

constexpr UINT kAsk = WM_APP + 1;
HWND gHostWindow = nullptr;

LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kAsk) return static_cast<LRESULT>(GetCurrentThreadId());
  return DefWindowProcW(window, message, wParam, lParam);
}

// The new widget's thread asks a window of the waiting host thread, which must answer.
QWidget* AsksTheHostWindow() {
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(gHostWindow, kAsk, 0, 0, SMTO_NORMAL, 20000, &answer)) return nullptr;
  auto* widget = new QWidget;
  widget->setProperty("answer", static_cast<qulonglong>(answer));
  return widget;
}

TEST(LoomhostWindows, TheWaitingHostThreadAnswersItsWindowsMessages) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = &HostWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"LoomhostTestHostWindow";
  ASSERT_NE(RegisterClassW(&windowClass), 0);
  gHostWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 10, 10,
                                HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
  ASSERT_NE(gHostWindow, nullptr);

  ASSERT_EQ(GetLoomhost(&gHost, nullptr), kOk);
  QWidget* widget = nullptr;
  ASSERT_EQ(gHost->CreateWidget(&AsksTheHostWindow, &widget), kOk);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->property("answer").toULongLong(), GetCurrentThreadId());
  DestroyWindow(gHostWindow);
}

}  // namespace
}  // namespace loomhost
