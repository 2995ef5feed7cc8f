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
  return true;
}

int QueueUiPlatform::runPending() {
  int ran = 0;
  while (runOne()) ++ran;
  return ran;
}

void QueueUiPlatform::processEvents(int maxMs) {
  const auto limit = std::chrono::milliseconds(maxMs < 0 ? 0 : maxMs);
  if (!isGuiThread()) {
    std::this_thread::sleep_for(limit);
    return;
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  while (runOne()) {
    if (std::chrono::steady_clock::now() >= end) return;
  }
  // Nothing left: the rest of the pass is idle time, as an event loop would spend it.
  const auto now = std::chrono::steady_clock::now();
  if (now < end) std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                     end - now, std::chrono::milliseconds(1)));
}

void QueueUiPlatform::postToGuiThread(std::function<void()> work) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_queue.push_back(std::move(work));
}

void QueueUiPlatform::warning(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

void QueueUiPlatform::checkFailed(const std::string& text) {
  std::fprintf(stderr, "internal check failed: %s\n", text.c_str());
}

void QueueUiPlatform::debugOutput(const std::string& text) { std::fputs(text.c_str(), stderr); }

}  // namespace dk::gridedit
