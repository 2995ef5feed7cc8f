// The core's GUI seam made with Qt: posting to the GUI thread, local event-loop passes,
// warnings, check reports and debugger output.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/debugoutput.h"
#include "projectitemrequest.h"
#include "projectwindow/projectwindow.h"
#include "qtuiplatform.h"

using dk::gridedit::InstallQtUiPlatform;
using dk::gridedit::QtUiPlatform;
using dk::gridedit::Ui;
using dk::gridedit::UiCheck;

TEST(QtUiPlatform, IsInstalledOnceAsTheCorePlatform) {
  QtUiPlatform& platform = InstallQtUiPlatform();
  EXPECT_EQ(&InstallQtUiPlatform(), &platform);
  EXPECT_EQ(&Ui(), &platform);
  EXPECT_TRUE(platform.isGuiThread());
}

TEST(QtUiPlatform, WorkPostedFromAnotherThreadRunsOnTheGuiThreadInOrder) {
  QtUiPlatform& platform = InstallQtUiPlatform();
  std::vector<int> ran;
  std::atomic<int> onGuiThread{0};
  QThread* gui = QThread::currentThread();
  bool otherIsGui = true;
  QThread* poster = QThread::create([&] {
    otherIsGui = platform.isGuiThread();
    for (int i = 0; i < 3; ++i) {
      platform.postToGuiThread([&, i] {
        ran.push_back(i);
        if (QThread::currentThread() == gui) ++onGuiThread;
      });
    }
  });
  poster->start();
  poster->wait();
  delete poster;
  EXPECT_FALSE(otherIsGui);
  EXPECT_TRUE(ran.empty());
  // A local pass on the GUI thread delivers the work, as a waiting sender's loop does.
  for (int pass = 0; pass < 100 && ran.size() < 3; ++pass) platform.processEvents(1);
  EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(onGuiThread, 3);
}

// A waiting sender calls passes until its flag is set. A pass lets the thread's event
// dispatcher sleep until something happens on the thread, or until posted work that may have
// ended the wait has run; a pass that never sleeps makes the sender spin. The work is posted
// once the waiter's dispatcher is about to sleep, or else after many passes.
TEST(QtUiPlatform, WaitingPassesSleepUntilPostedWorkHasRun) {
  QtUiPlatform& platform = InstallQtUiPlatform();
  constexpr int kBoundMs = 20000;
  constexpr int kManyPasses = 1000;
  struct Case {
    const char* name;
    bool waiterIsGui;
  } const kCases[] = {{"GUI thread waits", true}, {"host thread waits", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> slept{false}, completed{false}, returned{false};
    std::atomic<int> passes{0};
    auto wait = [&] {
      QEventLoop dispatcherOfThisThread;
      QMetaObject::Connection watch =
          QObject::connect(QAbstractEventDispatcher::instance(),
                           &QAbstractEventDispatcher::aboutToBlock, [&] { slept = true; });
      while (!completed) {
        platform.processEvents(kBoundMs);
        ++passes;
      }
      QObject::disconnect(watch);
      returned = true;
    };
    auto complete = [&] {
      while (!slept && passes < kManyPasses) QThread::yieldCurrentThread();
      platform.postToGuiThread([&] { completed = true; });
    };
    QThread* other = QThread::create(c.waiterIsGui ? std::function<void()>(complete)
                                                   : std::function<void()>(wait));
    other->start();
    if (c.waiterIsGui) {
      wait();
    } else {
      complete();
      // This thread is the GUI thread: it runs the work while the other thread waits.
      while (!returned) QCoreApplication::sendPostedEvents();
    }
    other->wait();
    delete other;
    EXPECT_TRUE(slept);
    EXPECT_LT(passes, kManyPasses);
  }
}

namespace {

// Runs waits on this thread, the GUI thread, or on a host thread of its own, with a timer of the
// waiting thread far beyond any completion, of the kind that the thread's own message queue
// delivers; answers whether it fired, that is whether a wait was left to it.
bool LeftToTheRescue(bool onGuiThread, int rescueMs,
                     const std::function<void(const bool& rescued)>& waits) {
  bool rescued = false;
  auto run = [&] {
    QTimer rescue;
    rescue.setSingleShot(true);
    rescue.setTimerType(Qt::VeryCoarseTimer);
    QObject::connect(&rescue, &QTimer::timeout, [&] { rescued = true; });
    rescue.start(rescueMs);
    waits(rescued);
  };
  if (onGuiThread) {
    run();
  } else {
    QThread* host = QThread::create(run);
    host->start();
    host->wait();
    delete host;
  }
  return rescued;
}

// Asks for the item's name through a request, which waits when the item's project dispatches.
dk::com::HRESULT RequestName(dk::project::IdkProjectItem* item) {
  dk::gridedit::ProjectItemRequest request(item);
  dk::com::BSTR name = nullptr;
  const dk::com::HRESULT hr = request.getName(&name);
  dk::com::SysFreeString(name);
  return hr;
}

}  // namespace

// A host completion comes on the host's thread and posts nothing: it wakes the waiting thread
// itself, so the pass it comes in ends with it. The passes here are bounded far beyond the
// completion; a timer of the waiting thread ends a pass that the completion left asleep.
TEST(QtUiPlatform, AHostCompletionEndsTheWaitingPass) {
  class LongPasses : public QtUiPlatform {
   public:
    void processEvents(int) override { QtUiPlatform::processEvents(10 * 60 * 1000); }
  };
  constexpr int kRescueMs = 20000;
  struct Case {
    const char* name;
    bool waiterIsGui;
    int32_t completionDelayMs;
  } const kCases[] = {{"GUI thread, completion at once", true, 0},
                      {"GUI thread, late completion", true, 30},
                      {"host thread, completion at once", false, 0},
                      {"host thread, late completion", false, 30}};
  dk::project::standin::ProjectWindow window;
  auto* project = window.addProject(u"P");
  project->setMustDispatch(true);
  auto* item = project->item()->add(dk::project::standin::ItemKind::kVariable, u"V");
  auto platform = std::make_unique<LongPasses>();
  dk::gridedit::SetUiPlatform(platform.get());
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    project->setCompletionDelayMs(c.completionDelayMs);
    dk::com::HRESULT hr = dk::com::E_FAIL;
    EXPECT_FALSE(LeftToTheRescue(c.waiterIsGui, kRescueMs,
                                 [&](const bool&) { hr = RequestName(item->asItem()); }));
    EXPECT_EQ(hr, dk::com::S_OK);
  }
  dk::gridedit::SetUiPlatform(&InstallQtUiPlatform());
  project->drain();
  platform.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);  // its work receiver
}

// Many waits in a row, on the GUI thread and on a host thread, each ended by a completion that
// comes at once or a little later: a pass whose wake the dispatcher passed over must still end
// by its bound, and so must every later one; none is left to the rescue.
TEST(QtUiPlatform, EveryWaitOfALongRunEndsWithoutARescue) {
  InstallQtUiPlatform();
  constexpr int kRescueMs = 30000;
  constexpr int kWaits = 400;
  constexpr int32_t kDelaysMs[] = {0, 1, 3};
  struct Case {
    const char* name;
    bool waiterIsGui;
  } const kCases[] = {{"GUI thread waits", true}, {"host thread waits", false}};
  dk::project::standin::ProjectWindow window;
  auto* project = window.addProject(u"P");
  project->setMustDispatch(true);
  auto* item = project->item()->add(dk::project::standin::ItemKind::kVariable, u"V");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int named = 0;
    EXPECT_FALSE(LeftToTheRescue(c.waiterIsGui, kRescueMs, [&](const bool& rescued) {
      for (int i = 0; i < kWaits && !rescued; ++i) {
        project->setCompletionDelayMs(kDelaysMs[i % std::size(kDelaysMs)]);
        if (RequestName(item->asItem()) == dk::com::S_OK) ++named;
      }
    }));
    EXPECT_EQ(named, kWaits);
  }
  project->drain();
}

TEST(QtUiPlatform, OtherEventsOfTheSameTypeAreNotTakenForWork) {
  QtUiPlatform& platform = InstallQtUiPlatform();
  bool ran = false;
  platform.postToGuiThread([&] { ran = true; });
  QCoreApplication::sendPostedEvents(nullptr, QEvent::User);
  EXPECT_TRUE(ran);
}

namespace {
std::vector<std::string> gDebugLines;
void CaptureDebug(int32, const char* line) { gDebugLines.emplace_back(line); }

std::vector<std::string> gMessages;
void CaptureMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  gMessages.push_back(std::to_string(type) + ":" + text.toStdString());
}
}  // namespace

TEST(QtUiPlatform, ChecksGoToTheReplaceableReporterAndTheProcessGoesOn) {
  QtUiPlatform& platform = InstallQtUiPlatform();
  std::vector<std::string> reported;
  platform.setCheckReporter([&](const std::string& text) { reported.push_back(text); });
  EXPECT_FALSE(UiCheck(false, "nProps > 0"));
  EXPECT_TRUE(UiCheck(true, "never"));
  EXPECT_EQ(reported, std::vector<std::string>{"nProps > 0"});

  platform.setCheckReporter(nullptr);
  gMessages.clear();
  QtMessageHandler previous = qInstallMessageHandler(CaptureMessages);
  UiCheck(false, "S_OK == hr");
  Ui().warning("Maximum number of reposted attempts reached. Processing event.");
  qInstallMessageHandler(previous);
  ASSERT_EQ(gMessages.size(), 2u);
  EXPECT_EQ(gMessages[0], std::to_string(QtCriticalMsg) +
                              ":ASSERT: \"S_OK == hr\" in the Tagsheet editor");
  EXPECT_EQ(gMessages[1], std::to_string(QtWarningMsg) +
                              ":Maximum number of reposted attempts reached. Processing event.");
}

TEST(QtUiPlatform, DebugOutputReachesTheDebugger) {
  InstallQtUiPlatform();
  gDebugLines.clear();
  DebugSink previous = SetDebugSink(CaptureDebug);
  Ui().debugOutput("valididty error\n");
  SetDebugSink(previous);
  EXPECT_EQ(gDebugLines, std::vector<std::string>{"valididty error\n"});
}
