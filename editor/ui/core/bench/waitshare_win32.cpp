// The CPU a thread spends while it waits for a dispatched item request, as a share of the wall
// time of the wait, for the Qt platform and the toolkit-free one, beside a plain sleep of the
// same length (the reference). The Windows form of the wait benchmarks: Google Benchmark is not
// built for Windows and std::clock gives wall time there, so the thread's own times
// (GetThreadTimes) and the process's (GetProcessTimes) are read.
//
// Usage: editor_waitshare [rounds] [waits per round]
#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "projectitemrequest.h"
#include "projectwindow/projectwindow.h"
#include "qtuiplatform.h"
#include "uiplatform.h"

// Last: its macros rename nothing declared above.
#include <windows.h>

namespace {

using dk::project::standin::ItemKind;
using dk::project::standin::ProjectWindow;

constexpr int kCompletionMs = 50;

double Seconds(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<double>(value.QuadPart) / 1e7;
}

double ThreadCpu() {
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  return Seconds(kernel) + Seconds(user);
}

double ProcessCpu() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  return Seconds(kernel) + Seconds(user);
}

double Wall() {
  LARGE_INTEGER frequency, now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct Share {
  double thread = 0;   // the waiting thread's CPU over wall time
  double process = 0;  // the whole process's
  double waitMs = 0;   // mean wall time of one wait
  double passes = 0;   // mean number of event-loop passes in one wait
};

// Counts the passes of every waiting thread.
std::atomic<long> gPasses{0};

template <typename Platform>
class Counted : public Platform {
 public:
  void processEvents(int maxMs) override {
    ++gPasses;
    Platform::processEvents(maxMs);
  }
};

// Runs wait `waits` times on the calling thread and measures it there.
Share Measure(int waits, const std::function<void()>& wait) {
  const long passes = gPasses.load();
  const double thread = ThreadCpu(), process = ProcessCpu(), wall = Wall();
  for (int i = 0; i < waits; ++i) wait();
  const double elapsed = Wall() - wall;
  return {(ThreadCpu() - thread) / elapsed, (ProcessCpu() - process) / elapsed,
          elapsed * 1000 / waits, static_cast<double>(gPasses.load() - passes) / waits};
}

// The same on a thread of its own, as a host thread waits.
Share MeasureOnThread(int waits, const std::function<void()>& wait) {
  Share share;
  QThread* thread = QThread::create([&] { share = Measure(waits, wait); });
  thread->start();
  thread->wait();
  delete thread;
  return share;
}

void Report(const char* name, const Share& share) {
  std::printf("%-34s thread %6.2f%%  process %6.2f%%  wait %7.2f ms  passes %6.1f\n", name,
              100 * share.thread, 100 * share.process, share.waitMs, share.passes);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
  const int waits = argc > 2 ? std::atoi(argv[2]) : 20;

  ProjectWindow window;
  auto* project = window.addProject(u"P");
  project->setMustDispatch(true);
  project->setCompletionDelayMs(kCompletionMs);
  auto* item = project->item()->add(ItemKind::kVariable, u"V");
  // The host completes each request kCompletionMs after it was dispatched.
  auto request = [&] {
    dk::gridedit::ProjectItemRequest request(item->asItem());
    dk::com::BSTR name = nullptr;
    request.getName(&name);
    dk::com::SysFreeString(name);
  };
  auto sleep = [] { Sleep(kCompletionMs); };

  Counted<dk::gridedit::QueueUiPlatform> queue;
  queue.bindGuiThread();
  dk::gridedit::InstallQtUiPlatform();
  Counted<dk::gridedit::QtUiPlatform> qt;
  std::printf("%d rounds of %d waits; the host completes after %d ms\n", rounds, waits,
              kCompletionMs);
  // One untimed wait of each kind first: what Qt makes on a thread's first pass (its event
  // dispatcher's window and timers) is made once per thread and not part of a wait.
  dk::gridedit::SetUiPlatform(&queue);
  Measure(1, request);
  dk::gridedit::SetUiPlatform(&qt);
  Measure(1, request);
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d\n", round);
    Report("sleep (reference)", Measure(waits, sleep));
    dk::gridedit::SetUiPlatform(&queue);
    Report("toolkit-free, GUI thread waits", Measure(waits, request));
    Report("toolkit-free, host thread waits", MeasureOnThread(waits, request));
    dk::gridedit::SetUiPlatform(&qt);
    Report("Qt, GUI thread waits", Measure(waits, request));
    Report("Qt, host thread waits", MeasureOnThread(waits, request));
  }
  dk::gridedit::SetUiPlatform(nullptr);
  project->drain();
  return 0;
}
