#include "uiplatform.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>

namespace dk::gridedit {

namespace {

QueueUiPlatform& DefaultPlatform() {
  static QueueUiPlatform platform;
  return platform;
}

std::atomic<UiPlatform*> g_platform{nullptr};

// Wakes so far, of every platform object: a thread compares the count with the one it saw when
// its previous pass ended.
std::atomic<std::uint64_t> g_wakes{0};
thread_local std::uint64_t t_wakesSeen = 0;
// Passes in a row that ended by their bound alone, and when this thread's last pass ended.
thread_local int t_idlePasses = 0;
thread_local std::chrono::steady_clock::time_point t_lastPassEnd;

// Without a toolkit nothing is shown.
class SilentProgress : public ProgressSession {
 public:
  void step() override {}
};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

}  // namespace

void UiPlatform::warningBox(const std::u16string& title, const std::u16string& text) {
  warning(Narrow(title) + ": " + Narrow(text));
}

std::unique_ptr<ProgressSession> UiPlatform::openProgress(int32_t, void*) {
  return std::make_unique<SilentProgress>();
}

UiPlatform& Ui() {
  UiPlatform* platform = g_platform.load(std::memory_order_acquire);
  return platform ? *platform : DefaultPlatform();
}

void SetUiPlatform(UiPlatform* platform) { g_platform.store(platform, std::memory_order_release); }

void WaitingPasses::countWake() { g_wakes.fetch_add(1); }

bool WaitingPasses::wokenSincePreviousPass() { return g_wakes.load() != t_wakesSeen; }

std::uint64_t WaitingPasses::wakes() { return g_wakes.load(); }

int WaitingPasses::sleepBound(int maxMs) {
  if (std::chrono::steady_clock::now() - t_lastPassEnd > std::chrono::milliseconds(maxMs)) {
    t_idlePasses = 0;
  }
  return maxMs * std::min(1 << t_idlePasses, kLongestBoundFactor);
}

void WaitingPasses::passEnded(bool boundReached) {
  t_wakesSeen = g_wakes.load();
  t_idlePasses = boundReached ? std::min(t_idlePasses + 1, 30) : 0;
  t_lastPassEnd = std::chrono::steady_clock::now();
}

void QueueUiPlatform::bindGuiThread() {
  std::lock_guard<std::mutex> guard(m_lock);
  m_guiThread = std::this_thread::get_id();
}

bool QueueUiPlatform::isGuiThread() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_guiThread == std::this_thread::get_id();
}

bool QueueUiPlatform::runOne() {
  std::function<void()> work;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_queue.empty()) return false;
    work = std::move(m_queue.front());
    m_queue.pop_front();
  }
  work();
  wakeWaiters();
  return true;
}

int QueueUiPlatform::runPending() {
  int ran = 0;
  while (runOne()) ++ran;
  return ran;
}

void QueueUiPlatform::processEvents(int maxMs) {
  const bool guiThread = isGuiThread();
  const bool boundReached = maxMs > 0 && sleepInPass(maxMs, guiThread);
  if (guiThread) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMs);
    while (runOne() && std::chrono::steady_clock::now() < end) {
    }
  }
  WaitingPasses::passEnded(boundReached);
}

bool QueueUiPlatform::sleepInPass(int maxMs, bool guiThread) {
  std::unique_lock<std::mutex> guard(m_lock);
  auto changed = [&, seen = WaitingPasses::wakes()] {
    return WaitingPasses::wakes() != seen || (guiThread && !m_queue.empty());
  };
  if (WaitingPasses::wokenSincePreviousPass() || changed()) return false;
  // One timed wait, not a wait again for what is left of the bound when it ends early: a
  // remainder under a millisecond does not sleep on every system, and a loop over it spins.
  m_changed.wait_for(guard, std::chrono::milliseconds(WaitingPasses::sleepBound(maxMs)));
  return !changed();
}

void QueueUiPlatform::postToGuiThread(std::function<void()> work) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.push_back(std::move(work));
  m_changed.notify_all();
}

void QueueUiPlatform::wakeWaiters() {
  std::lock_guard<std::mutex> guard(m_lock);
  WaitingPasses::countWake();
  m_changed.notify_all();
}

void QueueUiPlatform::warning(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

void QueueUiPlatform::checkFailed(const std::string& text) {
  std::fprintf(stderr, "internal check failed: %s\n", text.c_str());
}

void QueueUiPlatform::debugOutput(const std::string& text) { std::fputs(text.c_str(), stderr); }

}  // namespace dk::gridedit
