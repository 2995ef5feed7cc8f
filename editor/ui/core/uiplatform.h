// What the editor core needs of the GUI toolkit: event-loop passes on the calling thread, work
// posted to the GUI thread, warnings, internal-check reports, warning boxes, progress dialogs
// and translation. The window fills it with Qt; without a toolkit (tests, the host-only build)
// the core's own queue-driven form serves.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace dk::gridedit {

// An open progress dialog over a long table operation; it closes when destroyed. The window's
// dialog stops the view's repainting while it is open and advances its bar at most 50 times.
class ProgressSession {
 public:
  virtual ~ProgressSession() = default;
  virtual void step() = 0;
};

class UiPlatform {
 public:
  virtual ~UiPlatform() = default;

  // One pass of a local event loop on the calling thread: processes that thread's pending
  // events (all kinds) for at most maxMs milliseconds. Waiting senders call it in a loop.
  virtual void processEvents(int maxMs) = 0;
  // Queues work for the GUI thread; it runs there in posting order.
  virtual void postToGuiThread(std::function<void()> work) = 0;
  // Ends the passes that threads sleep in, from any thread: something those threads wait for
  // (a host completion) has happened. Passes without a toolkit are short and need no wake.
  virtual void wakeWaiters() {}
  virtual bool isGuiThread() const = 0;

  // Qt's warning output.
  virtual void warning(const std::string& text) = 0;
  // A failed internal check, with the check's text; the toolkit's own handler would end the
  // process, so the editor reports through here and goes on.
  virtual void checkFailed(const std::string& text) = 0;
  // The debugger output.
  virtual void debugOutput(const std::string& text) = 0;

  // A warning message box without a parent window, with one OK button and no default button.
  // Without a toolkit it goes to the warning output.
  virtual void warningBox(const std::u16string& title, const std::u16string& text);
  // Opens an application-modal progress dialog with the given maximum over a view (may be
  // null). Without a toolkit the session only counts.
  virtual std::unique_ptr<ProgressSession> openProgress(int32_t maximum, void* view);
  // The user-interface translation of a text; without a toolkit the text itself.
  virtual std::u16string translate(const std::u16string& text) { return text; }
};

// What the waiting passes of a thread keep from one pass to the next, on every platform: the
// wakes it has seen, and how long its next pass may sleep. A wake reaches the threads asleep at
// that moment; one that came while a thread was between passes (after it last looked at what it
// waits for) reached no one, so that thread's next pass does not sleep. A pass that follows at
// once on one that ended by its bound alone belongs to a wait that goes on: its bound doubles,
// up to kLongestBoundFactor times the caller's, so that a long wait costs little; host
// completions and posted work still end it at once through their wake. The wake count is read
// and raised under the lock of the platform that sleeps and wakes.
class WaitingPasses {
 public:
  static constexpr int kLongestBoundFactor = 8;

  // A wake of every thread asleep in a pass.
  static void countWake();
  // Whether a wake came since this thread's previous pass ended.
  static bool wokenSincePreviousPass();
  // The wakes so far, to compare after a sleep.
  static std::uint64_t wakes();
  // The longest sleep in milliseconds of the pass that starts now, for the caller's bound.
  static int sleepBound(int maxMs);
  // This thread's pass ends; boundReached when nothing but its bound ended the sleep.
  static void passEnded(bool boundReached);
};

// The form without a toolkit: a queue of work that the bound GUI thread runs in its event-loop
// passes; other threads' passes just wait. A pass sleeps on a condition that posted work and
// wakes signal. Warnings, check reports and debugger output go to standard error.
class QueueUiPlatform : public UiPlatform {
 public:
  // The calling thread becomes the GUI thread.
  void bindGuiThread();
  // Runs the queued work on the GUI thread until the queue is empty; answers how many ran.
  int runPending();

  // Sleeps until work is queued for the GUI thread (on that thread), a waiter is woken or the
  // bound has passed, then runs the queued work on the GUI thread for at most maxMs.
  void processEvents(int maxMs) override;
  void postToGuiThread(std::function<void()> work) override;
  // Wakes every thread sleeping in a pass.
  void wakeWaiters() override;
  bool isGuiThread() const override;
  void warning(const std::string& text) override;
  void checkFailed(const std::string& text) override;
  void debugOutput(const std::string& text) override;

 private:
  // Runs one piece of queued work; work that ran may have ended a waiting thread's wait, so
  // it wakes the waiters.
  bool runOne();
  // Sleeps while nothing the thread waits for has happened, up to the pass's bound; true when
  // the bound alone ended the sleep.
  bool sleepInPass(int maxMs, bool guiThread);

  mutable std::mutex m_lock;
  std::condition_variable m_changed;  // work queued or waiters woken
  std::deque<std::function<void()>> m_queue;
  std::thread::id m_guiThread;
};

// The platform in use; never null (a queue-driven form until one is installed).
UiPlatform& Ui();
// Installs a platform (null restores the default); the caller keeps it alive while installed.
void SetUiPlatform(UiPlatform* platform);

// Reports a failed internal check when the condition is false; answers the condition.
inline bool UiCheck(bool condition, const char* text) {
  if (!condition) Ui().checkFailed(text);
  return condition;
}

}  // namespace dk::gridedit
