// Host threads post and wait while the GUI thread edits the table: every event is carried out
// once, on the GUI thread, and every edit reaches the host. Built under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "deferredevents.h"
#include "tablefixture.h"

namespace dk::gridedit {
namespace {

using namespace testing;

class GuiOnlyEvent : public DeferredActionEvent {
 public:
  GuiOnlyEvent(int& executed, std::thread::id gui) : m_executed(executed), m_gui(gui) {}
  void execute() override {
    EXPECT_EQ(std::this_thread::get_id(), m_gui);
    ++m_executed;  // a plain counter: only the GUI thread may touch it
  }
  std::unique_ptr<DeferredActionEvent> clone() const override {
    return std::make_unique<GuiOnlyEvent>(m_executed, m_gui);
  }

 private:
  int& m_executed;
  std::thread::id m_gui;
};

class CountingNotices : public ProjectNotices {
 public:
  explicit CountingNotices(std::thread::id gui) : m_gui(gui) {}
  int refreshed = 0;
  bool hasOpenEditor() override { return true; }
  bool isVariable(IdkProjectItem*) override { return true; }
  void removeVariable(IdkProjectItem*) override {}
  void itemNameChanged(IdkProjectItem*) override {}
  void itemMoved(IdkProjectItem*) override {}
  void refreshVariable(IdkProjectItem*) override {
    EXPECT_EQ(std::this_thread::get_id(), m_gui);
    ++refreshed;
  }

 private:
  std::thread::id m_gui;
};

class HostThreadsTest : public ::testing::Test, public TableTest {};

TEST_F(HostThreadsTest, PostingAndWaitingDuringEdits) {
  addRows(6);
  const std::thread::id gui = std::this_thread::get_id();
  int executed = 0;
  CountingNotices notices(gui);
  constexpr int kThreads = 3;
  constexpr int kPosts = 60;
  std::atomic<int> finished{0};
  std::atomic<bool> sawBusy{false};
  std::atomic<int> posted{0};

  std::vector<std::thread> hosts;
  for (int t = 0; t < kThreads; ++t) {
    hosts.emplace_back([&, t] {
      std::mt19937 random(uint32_t(31 + t));
      for (int i = 0; i < kPosts; ++i) {
        if (random() % 4 == 0) {
          // A notice that waits for the GUI thread (none switches to it here).
          VarListTableModel::itemsChanged(notices, nullptr, 0, nullptr, 0, nullptr, 0);
        } else {
          posted.fetch_add(1);
          DeferredActionEventDispatcher::post(std::make_unique<GuiOnlyEvent>(executed, gui),
                                              nullptr);
        }
        if (DeferredActionEventDispatcher::pendingCount() > 0 ||
            DeferredActionEventDispatcher::isProcessing()) {
          sawBusy = true;
        }
        DeferredActionEventDispatcher::flush();  // a host thread's flush does nothing
      }
      finished.fetch_add(1);
    });
  }
  // Activation moves to the host's user-interface thread and back while the user edits.
  std::thread switcher([&] {
    std::mt19937 random(7);
    while (finished.load() < kThreads) {
      threadSwitch.start(random() % 2 ? ThreadSwitch::ToLoaderUI : ThreadSwitch::None, -1);
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    threadSwitch.start(ThreadSwitch::None, 0);
  });

  int edits = 0;
  while (finished.load() < kThreads) {
    const int32_t row = edits % 6;
    EXPECT_TRUE(edit(row, kUnits, u"u" + std::u16string(1, char16_t(u'a' + edits % 26))));
    ++edits;
    ui.processEvents(1);
  }
  for (auto& h : hosts) h.join();
  switcher.join();
  while (DeferredActionEventDispatcher::pendingCount() > 0) ui.runPending();
  ui.runPending();

  EXPECT_EQ(executed, posted.load());
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 0);
  EXPECT_TRUE(sawBusy.load());
  // Every edit reached the host, each row's last one last.
  for (int32_t row = 0; row < 6 && edits > 6; ++row) {
    EXPECT_EQ(host.committed[100 + uintptr_t(row)][u"Units"], text(row, kUnits));
  }
  EXPECT_TRUE(ui.checks.empty());
}

}  // namespace
}  // namespace dk::gridedit
