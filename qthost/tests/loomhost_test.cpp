// Loomhost in one process per test: the singleton and its references, widget creation and the
// waiting caller, the switch states, drop-target lookup and deferred deletion.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <set>
#include <thread>

#include "harness/hostharness.h"
#include "qthost/loomhost.h"
#include "qthost/switchstate.h"
#include "qthost/threadid.h"

namespace loomhost {
namespace {

using dk::com::E_FAIL;
using dk::com::E_NOINTERFACE;
using dk::com::E_POINTER;
using dk::com::S_OK;
using testing::DropTargetWidget;
using testing::HostThread;
using testing::RecordingClient;
using testing::WaitFor;

// Per-process results of the factories, which take no arguments.
std::atomic<std::uint32_t> gFactoryThread{0};
std::atomic<int> gIsQtThreadInFactory{-1};
ILoomhost* gHost = nullptr;

ILoomhost* Host(ILoomhostClient* client = nullptr) {
  if (gHost == nullptr) {
    EXPECT_EQ(GetLoomhost(&gHost, client), S_OK);
  }
  return gHost;
}

QWidget* NoWidget() { return nullptr; }

QWidget* NamedWidget(const char* name) {
  auto* widget = new QWidget;
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QWidget* RecordingFactory() {
  gFactoryThread = CurrentThreadId();
  int isQt = -1;
  gHost->IsQtThread(&isQt);
  gIsQtThreadInFactory = isQt;
  return NamedWidget("recorded");
}

// The Qt GUI thread's id, as a factory sees it.
std::uint32_t QtThreadId() {
  QWidget* none = nullptr;
  gHost->CreateWidget(
      [] {
        gFactoryThread = CurrentThreadId();
        return static_cast<QWidget*>(nullptr);
      },
      &none);
  return gFactoryThread;
}

// The Qt GUI thread's filter handed an event, as its dispatcher hands it each native one.
void FeedTheFilter() {
  QWidget* none = nullptr;
  gHost->CreateWidget(
      [] {
        testing::FeedNonActivationEvent();
        return static_cast<QWidget*>(nullptr);
      },
      &none);
}

int State() {
  int state = -1;
  EXPECT_EQ(Host()->GetSwitchState(&state), S_OK);
  return state;
}

TEST(Loomhost, NullOutLeavesTheLibraryUntouchedAndTheFirstCallerBecomesTheLoaderThread) {
  EXPECT_EQ(GetLoomhost(nullptr, nullptr), E_FAIL);
  EXPECT_EQ(LoaderUIThreadId(), 0u);

  RecordingClient first;
  HostThread loader;
  loader.Run([&] { Host(&first); });
  ASSERT_NE(gHost, nullptr);
  EXPECT_EQ(LoaderUIThreadId(), loader.id());
  EXPECT_EQ(first.references(), 1);

  // Later calls, from any thread and with any client, get the same object and change nothing.
  RecordingClient second;
  ILoomhost* again = nullptr;
  EXPECT_EQ(GetLoomhost(&again, &second), S_OK);
  EXPECT_EQ(again, gHost);
  EXPECT_EQ(second.references(), 0);
  EXPECT_EQ(LoaderUIThreadId(), loader.id());
  // The object's own reference and the two callers'.
  EXPECT_EQ(gHost->AddRef(), 4u);
  EXPECT_EQ(gHost->Release(), 3u);
}

TEST(Loomhost, QueryInterfaceAnswersOneObjectForIUnknownAndILoomhost) {
  ILoomhost* host = Host();
  void* unknown = nullptr;
  void* loomhost = nullptr;
  EXPECT_EQ(host->QueryInterface(dk::com::IID_IUnknown, &unknown), S_OK);
  EXPECT_EQ(host->QueryInterface(IID_ILoomhost, &loomhost), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(host));
  EXPECT_EQ(loomhost, unknown);
  EXPECT_EQ(host->AddRef(), 5u);  // own, caller's, two queries, this one

  void* other = &other;
  EXPECT_EQ(host->QueryInterface(dk::com::MakeGuid("{00000001-0000-0000-C000-000000000046}"),
                                 &other),
            E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(host->QueryInterface(IID_ILoomhost, nullptr), E_POINTER);
  EXPECT_EQ(host->IsQtThread(nullptr), E_POINTER);
  EXPECT_EQ(host->GetSwitchState(nullptr), E_POINTER);
  EXPECT_EQ(host->Release(), 4u);
}

TEST(Loomhost, SurplusReleasesAreReportedAndNeverDestroyTheSingleton) {
  testing::RecordReports();
  RecordingClient client;
  ILoomhost* host = Host(&client);
  EXPECT_EQ(host->Release(), 1u);  // the caller's reference; the object's own one stays
  EXPECT_EQ(host->Release(), 1u);
  EXPECT_EQ(host->Release(), 1u);
  ASSERT_EQ(testing::RecordedReports().size(), 2u);
  EXPECT_NE(testing::RecordedReports()[0].find("references > 1"), std::string::npos);
  EXPECT_EQ(client.references(), 1);

  ILoomhost* again = nullptr;
  ASSERT_EQ(GetLoomhost(&again, nullptr), S_OK);
  EXPECT_EQ(again, host);
  QWidget* widget = nullptr;
  EXPECT_EQ(again->CreateWidget(&RecordingFactory, &widget), S_OK);
  EXPECT_NE(widget, nullptr);
  EXPECT_EQ(client.notices().size(), 1u);
}

TEST(Loomhost, CreateWidgetRunsTheFactoryOnTheQtThreadAndTellsTheClient) {
  RecordingClient client;
  ILoomhost* host = Host(&client);

  EXPECT_EQ(host->CreateWidget(&RecordingFactory, nullptr), E_FAIL);
  QWidget* widget = reinterpret_cast<QWidget*>(&widget);
  EXPECT_EQ(host->CreateWidget(nullptr, &widget), E_FAIL);
  EXPECT_EQ(widget, nullptr);
  widget = reinterpret_cast<QWidget*>(&widget);
  EXPECT_EQ(host->CreateWidget(&NoWidget, &widget), S_OK);
  EXPECT_EQ(widget, nullptr);
  EXPECT_TRUE(client.notices().empty());
  EXPECT_EQ(gFactoryThread.load(), 0u);  // neither request above ran RecordingFactory

  ASSERT_EQ(host->CreateWidget(&RecordingFactory, &widget), S_OK);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->objectName(), QStringLiteral("recorded"));
  EXPECT_NE(gFactoryThread.load(), CurrentThreadId());
  EXPECT_EQ(gIsQtThreadInFactory.load(), 1);
  int isQt = -1;
  EXPECT_EQ(host->IsQtThread(&isQt), S_OK);
  EXPECT_EQ(isQt, 0);
  EXPECT_EQ(widget->thread(), qApp->thread());
  EXPECT_EQ(QCoreApplication::instance()->thread(), widget->thread());

  // Told once, on the calling thread, with the native window made on the Qt GUI thread.
  ASSERT_EQ(client.notices().size(), 1u);
  EXPECT_NE(client.notices()[0].window, WId(0));
  EXPECT_EQ(client.notices()[0].window, widget->internalWinId());
  EXPECT_EQ(client.notices()[0].threadId, CurrentThreadId());
}

std::atomic<int> gRunning{0};
std::atomic<int> gMostRunning{0};

template <int N>
QWidget* CountingWidgetOfThread() {
  const int running = ++gRunning;
  int most = gMostRunning;
  while (running > most && !gMostRunning.compare_exchange_weak(most, running)) {
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  QWidget* widget = NamedWidget(std::to_string(N).c_str());
  --gRunning;
  return widget;
}

TEST(Loomhost, SeveralHostThreadsGetTheirOwnWidgetsOneAfterTheOther) {
  ILoomhost* host = Host();
  constexpr WidgetFactory kFactories[] = {&CountingWidgetOfThread<0>, &CountingWidgetOfThread<1>,
                                          &CountingWidgetOfThread<2>,
                                          &CountingWidgetOfThread<3>};
  constexpr int kRequests = 5;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int n = 0; n < 4; ++n) {
    threads.emplace_back([&, n] {
      for (int i = 0; i < kRequests; ++i) {
        QWidget* widget = nullptr;
        if (host->CreateWidget(kFactories[n], &widget) != S_OK || widget == nullptr ||
            widget->objectName() != QString::number(n))
          ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(gMostRunning.load(), 1);
}

// An object of the waiting thread that the factory needs to hear from.
class Receiver : public QObject {
 public:
  std::atomic<bool> handled{false};
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    handled = true;
    return true;
  }
};
Receiver* gReceiver = nullptr;

QWidget* NeedsTheCallersEvents() {
  QCoreApplication::postEvent(gReceiver, new QEvent(QEvent::User));
  // The caller's thread must serve the event while it waits for this widget.
  if (!WaitFor([] { return gReceiver->handled.load(); })) return nullptr;
  return NamedWidget("served");
}

TEST(Loomhost, TheWaitingCallerServesItsOwnEvents) {
  ILoomhost* host = Host();
  Receiver receiver;  // lives on this thread
  gReceiver = &receiver;
  QWidget* widget = nullptr;
  ASSERT_EQ(host->CreateWidget(&NeedsTheCallersEvents, &widget), S_OK);
  ASSERT_NE(widget, nullptr);
  EXPECT_TRUE(receiver.handled.load());
}

// A request made from inside a factory, on the Qt GUI thread.
QWidget* MakesAnotherInside() {
  QWidget* inner = nullptr;
  gHost->CreateWidget([] { return NamedWidget("inner"); }, &inner);
  auto* outer = NamedWidget("outer");
  if (inner != nullptr) inner->setParent(outer);
  return outer;
}

std::atomic<bool> gNestedMade{false};
QWidget* gNestedWidget = nullptr;

// Makes a request of its own on the waiting thread while that thread waits for the outer one.
class NestingReceiver : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    gNestedMade = true;
    gHost->CreateWidget([] { return NamedWidget("nested"); }, &gNestedWidget);
    return true;
  }
};

QWidget* OuterWaitsForTheNestedRequest() {
  // The nested request is made before this factory returns; it is served after it.
  WaitFor([] { return gNestedMade.load(); });
  return NamedWidget("outer");
}

TEST(Loomhost, RequestsOnTheQtThreadAndNestedOnTheWaitingThreadDoNotDeadlock) {
  ILoomhost* host = Host();
  QWidget* widget = nullptr;
  ASSERT_EQ(host->CreateWidget(&MakesAnotherInside, &widget), S_OK);
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(widget->findChild<QWidget*>(QStringLiteral("inner")), nullptr);

  NestingReceiver receiver;
  QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
  widget = nullptr;
  ASSERT_EQ(host->CreateWidget(&OuterWaitsForTheNestedRequest, &widget), S_OK);
  EXPECT_TRUE(gNestedMade.load());
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(gNestedWidget, nullptr);
  EXPECT_EQ(widget->objectName(), QStringLiteral("outer"));
  EXPECT_EQ(gNestedWidget->objectName(), QStringLiteral("nested"));
}

TEST(Loomhost, SwitchStatesForEachThread) {
  // Before any GetLoomhost, and then before the filter has seen a native event: ignored.
  SwitchingThreads(CurrentThreadId());
  EXPECT_EQ(CurrentSwitchState(), NoSwitch);
  ASSERT_NE(Host(), nullptr);
  const std::uint32_t loader = CurrentThreadId();
  const std::uint32_t qt = QtThreadId();
  if (QtGUIThreadId() == 0) {
    SwitchingThreads(loader);
    EXPECT_EQ(State(), NoSwitch);
  }
  FeedTheFilter();
  ASSERT_EQ(QtGUIThreadId(), qt);

  const std::uint32_t other = loader + qt + 1;
  struct Case {
    std::uint32_t target;
    SwitchState expected;
  };
  const Case cases[] = {{qt, SwitchToQt}, {0, NoSwitch},         {loader, SwitchToLoaderUI},
                        {other, NoSwitch}, {loader, SwitchToLoaderUI}, {0, NoSwitch}};
  for (const Case& c : cases) {
    SwitchingThreads(c.target);
    EXPECT_EQ(State(), c.expected) << "from the loader thread to " << c.target;
    SwitchThreads(qt, c.target);
    EXPECT_EQ(State(), c.expected) << "from the Qt thread to " << c.target;
  }

  // Activation messages as the filter decodes them on the Qt GUI thread.
  struct Message {
    ActivationMessage message;
    SwitchState expected;
  };
  const Message messages[] = {{{false, loader}, SwitchToLoaderUI},
                              {{true, loader}, NoSwitch},
                              {{false, other}, NoSwitch},
                              {{false, loader}, SwitchToLoaderUI},
                              {{true, 0}, NoSwitch}};
  for (const Message& m : messages) {
    NoteNativeEvent(qt, &m.message);
    EXPECT_EQ(State(), m.expected) << m.message.activating << " " << m.message.otherThreadId;
  }
}

TEST(Loomhost, SwitchingThreadsFromAnUnexpectedThreadIsReportedAndTheProcessGoesOn) {
  testing::RecordReports();
  ASSERT_NE(Host(), nullptr);
  const std::uint32_t loader = CurrentThreadId();
  FeedTheFilter();
  ASSERT_NE(QtGUIThreadId(), 0u);
  EXPECT_TRUE(testing::RecordedReports().empty());

  std::thread([loader] { SwitchingThreads(loader); }).join();
  const std::vector<std::string> reports = testing::RecordedReports();
  ASSERT_EQ(reports.size(), 1u);
  const std::string& report = reports[0];
  EXPECT_NE(report.find(kUnexpectedThreadCondition), std::string::npos) << report;
  EXPECT_NE(report.find("File: Loomhost"), std::string::npos) << report;
  EXPECT_NE(report.find("Line: 72"), std::string::npos) << report;
  EXPECT_EQ(State(), SwitchToLoaderUI);
}

TEST(Loomhost, AnApplicationThatExistsIsKeptAndTheFilterGoesOnTheQtThread) {
  // The host's own application, on this thread; like the Qt GUI thread it lasts as long as the
  // process.
  static int argc = 0;
  auto* app = new QApplication(argc, nullptr);
  ASSERT_NE(Host(), nullptr);
  EXPECT_EQ(QCoreApplication::instance(), app);
  EXPECT_EQ(app->thread(), QThread::currentThread());
  const std::uint32_t qt = QtThreadId();
  EXPECT_NE(qt, CurrentThreadId());
  FeedTheFilter();
  EXPECT_EQ(QtGUIThreadId(), qt);
}

DropTargetWidget* gTarget = nullptr;
DropTargetWidget* gBareTarget = nullptr;
QWidget* gInsideTarget = nullptr;
DropTargetWidget* gLateTarget = nullptr;

// A window with two drop-target panels in it, one holding a plain widget with a native window.
QWidget* WindowWithADropTarget() {
  auto* window = new QWidget;
  gBareTarget = new DropTargetWidget(window);
  gTarget = new DropTargetWidget(window);
  gInsideTarget = new QWidget(gTarget);
  gInsideTarget->winId();
  return window;
}

QWidget* LateDropTarget() {
  QWidget* window = gTarget->window();
  gLateTarget = new DropTargetWidget(window);
  window->show();
  return nullptr;
}

TEST(Loomhost, DropTargetsAreFoundUpTheParentChain) {
  ILoomhost* host = Host();
  QWidget* window = nullptr;
  ASSERT_EQ(host->CreateWidget(&WindowWithADropTarget, &window), S_OK);
  ASSERT_NE(window, nullptr);
  // The factory's drop targets have native windows at once.
  ASSERT_NE(gBareTarget->internalWinId(), WId(0));

  struct Case {
    WId window;
    dk::com::HRESULT result;
    IQtDropTarget* found;
  };
  const Case cases[] = {
      {gInsideTarget->internalWinId(), S_OK, gTarget},
      {gTarget->internalWinId(), S_OK, gTarget},
      {gBareTarget->internalWinId(), S_OK, gBareTarget},
      {window->internalWinId(), E_FAIL, nullptr},
  };
  for (const Case& c : cases) {
    const std::int32_t before = gTarget->references() + gBareTarget->references();
    IQtDropTarget* found = reinterpret_cast<IQtDropTarget*>(&found);
    EXPECT_EQ(host->FindDropTarget(c.window, &found), c.result);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(gTarget->references() + gBareTarget->references(),
              before + (c.found != nullptr ? 1 : 0));
  }
  // A window that no Qt widget owns leaves the out argument alone.
  IQtDropTarget* untouched = reinterpret_cast<IQtDropTarget*>(&untouched);
  EXPECT_EQ(host->FindDropTarget(WId(0x7ffff0), &untouched), E_FAIL);
  EXPECT_EQ(untouched, reinterpret_cast<IQtDropTarget*>(&untouched));
  EXPECT_EQ(host->FindDropTarget(gTarget->internalWinId(), nullptr), E_POINTER);

  // A drop target made after its window's factory gets its native window before it is shown.
  QWidget* none = nullptr;
  host->CreateWidget(&LateDropTarget, &none);
  ASSERT_NE(gLateTarget, nullptr);
  ASSERT_TRUE(WaitFor([] { return gLateTarget->internalWinId() != 0; }));
  IQtDropTarget* found = nullptr;
  EXPECT_EQ(host->FindDropTarget(gLateTarget->internalWinId(), &found), S_OK);
  EXPECT_EQ(found, static_cast<IQtDropTarget*>(gLateTarget));
}

QPointer<QObject> gFromFactory;
QPointer<QObject> gFromHost;

QWidget* DeletesLater() {
  gFromFactory = new QObject;
  gFromFactory->deleteLater();
  gFromHost = new QObject;  // lives on the Qt GUI thread
  return nullptr;
}

TEST(Loomhost, ObjectsDeletedLaterOnTheQtThreadAreDeleted) {
  ILoomhost* host = Host();
  QWidget* none = nullptr;
  host->CreateWidget(&DeletesLater, &none);
  ASSERT_FALSE(gFromHost.isNull());
  gFromHost->deleteLater();  // posted from the host's thread
  EXPECT_TRUE(WaitFor([] { return gFromFactory.isNull() && gFromHost.isNull(); }));
}

}  // namespace
}  // namespace loomhost
