/*
 * Tests the deferred-event dispatcher and what is built on it: reposting while a thread switch
 * lasts, flushing on the GUI thread, deferred table edits that follow their variable through sorts
 * and removals, the host's project-item change notices, and the busy state. The fixture's
 * threadSwitch scripts how many switch-state reads report a switch, ui runs posted ticks and
 * records warnings and failed checks, and host logs writes to variables. Fake host objects count
 * their references so the tests can show that every reference taken is given back. TearDown
 * requires that no event is left pending after each test.
 */
#include "deferredevents.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "adapterlinks.h"
#include "com/bstr.h"
#include "qthost/loomhostinterface.h"
#include "tablefixture.h"

namespace dk::gridedit {
namespace {

using namespace testing;
using dk::com::HRESULT;
using Strings = std::vector<std::string>;

// The warning the dispatcher gives when it stops reposting and carries out the event anyway.
constexpr const char* kRepostWarning =
    "Maximum number of reposted attempts reached. Processing event.";

// Records each delivery's repost count and thread; copies share the record.
struct Deliveries {
  std::vector<int32_t> executedCounts;
  std::vector<std::thread::id> threads;
  // The clone() calls that produced a copy; each repost copies the event.
  int clones = 0;
  // False makes clone() return null, which is the case of an event that cannot wait.
  bool canCopy = true;
  // Runs inside execute, so a test can look at the dispatcher in the middle of a delivery.
  std::function<void()> during;
};

class CountedEvent : public DeferredActionEvent {
 public:
  explicit CountedEvent(Deliveries& d) : m_d(d) {}
  void execute() override {
    m_d.executedCounts.push_back(repostCount());
    m_d.threads.push_back(std::this_thread::get_id());
    if (m_d.during) m_d.during();
  }
  // Copies share the same Deliveries, so every repost's delivery is recorded in one place.
  std::unique_ptr<DeferredActionEvent> clone() const override {
    if (!m_d.canCopy) return nullptr;
    ++m_d.clones;
    return std::make_unique<CountedEvent>(m_d);
  }

 private:
  Deliveries& m_d;
};

class DeferredEventsTest : public ::testing::Test, public TableTest {
 protected:
  // Each test must leave the dispatcher with nothing pending.
  void TearDown() override { EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 0); }
};

TEST_F(DeferredEventsTest, RepostsWhileASwitchLastsAtMostTwentyOneTimes) {
  struct Case {
    int32_t switchingReads;
    int clones;
    int32_t executedCount;
    size_t warnings;
  } cases[] = {{0, 0, 0, 0}, {3, 3, 3, 0}, {-1, 21, 21, 1}};
  for (const auto& c : cases) {
    Deliveries d;
    ui.warnings.clear();
    threadSwitch.start(ThreadSwitch::ToLoaderUI, c.switchingReads);
    DeferredActionEventDispatcher::post(std::make_unique<CountedEvent>(d), nullptr);
    EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 1);
    EXPECT_TRUE(d.executedCounts.empty());
    ui.runPending();
    EXPECT_EQ(d.clones, c.clones) << c.switchingReads;
    EXPECT_EQ(d.executedCounts, std::vector<int32_t>{c.executedCount}) << c.switchingReads;
    EXPECT_EQ(ui.warnings.size(), c.warnings) << c.switchingReads;
    if (c.warnings) {
      EXPECT_EQ(ui.warnings.front(), kRepostWarning);
    }
  }
  // The switch is turned off so that no scripted reads carry into the next part.
  threadSwitch.start(ThreadSwitch::None, 0);

  // An event that must not wait is carried out at once, switch or not.
  Deliveries now;
  now.canCopy = false;
  threadSwitch.start(ThreadSwitch::ToQt, -1);
  ui.warnings.clear();
  DeferredActionEventDispatcher::post(std::make_unique<CountedEvent>(now), nullptr);
  ui.runPending();
  // Run on its first delivery, with repost count 0 and no warning, even though the switch never
  // ends.
  EXPECT_EQ(now.executedCounts, std::vector<int32_t>{0});
  EXPECT_TRUE(ui.warnings.empty());

  // A null event is nothing.
  DeferredActionEventDispatcher::post(nullptr, nullptr);
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 0);
}

TEST_F(DeferredEventsTest, FlushCarriesOutEveryPendingEventOnceAndOnlyOnTheGuiThread) {
  // The switch never ends, so without a flush these events would keep reposting.
  threadSwitch.start(ThreadSwitch::ToLoaderUI, -1);
  Deliveries d;
  int nestedPending = -1;
  // Each event flushes again inside its own execute; that inner flush does nothing, so the first
  // event sees the other two still pending.
  d.during = [&] {
    EXPECT_TRUE(DeferredActionEventDispatcher::isProcessing());
    DeferredActionEventDispatcher::flush();  // does nothing inside the flush
    if (nestedPending < 0) nestedPending = DeferredActionEventDispatcher::pendingCount();
  };
  for (int i = 0; i < 3; ++i) {
    DeferredActionEventDispatcher::post(std::make_unique<CountedEvent>(d), nullptr);
  }
  // Another thread's flush leaves the events to the GUI thread.
  std::thread([] { DeferredActionEventDispatcher::flush(); }).join();
  EXPECT_TRUE(d.executedCounts.empty());

  // The flush on the GUI thread runs all three events with repost count 0 despite the switch, and
  // warns once for each event.
  DeferredActionEventDispatcher::flush();
  EXPECT_EQ(d.executedCounts, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(nestedPending, 2);
  EXPECT_EQ(ui.warnings, (Strings(3, kRepostWarning)));
  EXPECT_FALSE(DeferredActionEventDispatcher::isProcessing());
  // The ticks posted for them find nothing left.
  EXPECT_EQ(ui.runPending(), 3);
  EXPECT_EQ(d.executedCounts.size(), 3u);

  // A host thread that waits does not flush on its own thread: the GUI thread carries out
  // what was pending, then its event, in posting order.
  threadSwitch.start(ThreadSwitch::None, 0);
  Deliveries order;
  DeferredActionEventDispatcher::post(std::make_unique<CountedEvent>(order), nullptr);
  // Given to post as what the host thread waits on, and set by Finishing after it runs, so the
  // loop below stops once the host's event is done.
  std::atomic<uint8_t> done{0};
  class Finishing : public CountedEvent {
   public:
    Finishing(Deliveries& d, std::atomic<uint8_t>& done) : CountedEvent(d), m_done(done) {}
    void execute() override {
      CountedEvent::execute();
      m_done = 1;
    }

   private:
    std::atomic<uint8_t>& m_done;
  };
  std::thread host([&] {
    DeferredActionEventDispatcher::post(std::make_unique<Finishing>(order, done), &done);
  });
  while (done.load() == 0) ui.processEvents(1);
  host.join();
  ASSERT_EQ(order.threads.size(), 2u);
  // Both deliveries ran here, on the GUI thread, and not on the host thread.
  EXPECT_EQ(order.threads[0], std::this_thread::get_id());
  EXPECT_EQ(order.threads[1], std::this_thread::get_id());
}

TEST_F(DeferredEventsTest, ADeferredEditNamesItsVariable) {
  addRows(3);
  threadSwitch.start(ThreadSwitch::ToLoaderUI, 1);  // the edit's own test only
  ASSERT_TRUE(edit(2, kUnits, u"cm"));
  // The edit is deferred: the cell still shows the old text, and the host has heard nothing yet.
  EXPECT_EQ(text(2, kUnits), u"m");
  EXPECT_TRUE(host.log.empty());
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 1);
  // Rows move before the delivery: the edit follows its variable.
  model->sort(kName, 1);
  // After the sort, variable 102 is at row 0, so the delivered edit lands there and not at row 2.
  EXPECT_EQ(model->rowOf(Var(102)), 0);
  ui.runPending();
  EXPECT_EQ(text(0, kUnits), u"cm");
  EXPECT_EQ(host.log, (Strings{"write 102 Units=cm", "commit 102", "refresh 102"}));
  // A deferred edit makes no undo entry (the sort's entry is the only one).
  model->undo();
  EXPECT_FALSE(model->canUndo());

  // A direct edit first carries out the deferred ones, in the order they were made.
  host.log.clear();
  threadSwitch.start(ThreadSwitch::ToLoaderUI, 1);
  ASSERT_TRUE(edit(0, kCount, u"5"));
  ASSERT_TRUE(edit(0, kCount, u"6"));
  // The second direct edit first carries out the deferred first one, so the writes reach the host
  // in the order the edits were made, with one warning for the forced delivery.
  EXPECT_EQ(host.log, (Strings{"write 100 Count=5", "commit 100", "refresh 100",
                               "write 100 Count=6", "commit 100", "refresh 100"}));
  EXPECT_EQ(ui.warnings, Strings{kRepostWarning});
  // The tick posted for the flushed event still runs, and it finds nothing left to do.
  EXPECT_EQ(ui.runPending(), 1);

  // The variable left the model before the delivery: nothing is written.
  host.log.clear();
  // Var(999) is in no row, so the event writes nothing and fails no check.
  DeferredActionEventDispatcher::post(
      std::make_unique<SetDataEvent>(model.get(), Var(999), kUnits, CellValue(u"x")), nullptr);
  ui.runPending();
  EXPECT_TRUE(host.log.empty());
  EXPECT_TRUE(ui.checks.empty());

  // The host refusing a deferred value is reported, and the event finishes.
  threadSwitch.start(ThreadSwitch::ToLoaderUI, 1);
  // The host refuses this value; the refusal shows up as the one failed setDataSuccess check.
  ASSERT_TRUE(edit(0, kUnits, u"refused"));
  ui.runPending();
  EXPECT_EQ(ui.checks, Strings{"setDataSuccess"});

  // The model goes first: its pending edits go with it.
  threadSwitch.start(ThreadSwitch::ToLoaderUI, 2);
  ASSERT_TRUE(edit(0, kUnits, u"ft"));
  ASSERT_TRUE(edit(1, kUnits, u"in"));
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 2);
  host.log.clear();
  // Destroying the model drops its pending events, so the later ticks write nothing.
  model.reset();
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 0);
  ui.runPending();
  EXPECT_TRUE(host.log.empty());
}

TEST_F(DeferredEventsTest, LoadingAndRemovalAreNeverDeferred) {
  addRows(3);
  // Even when the switch never ends, loading and removing rows act at once and post nothing.
  threadSwitch.start(ThreadSwitch::ToLoaderUI, -1);
  auto texts = host.hostTexts(101);
  texts[kUnits] = u"ft";
  model->loadValues(Var(101), texts);
  EXPECT_EQ(text(1, kUnits), u"ft");
  model->removeVariableRows({0});
  EXPECT_EQ(model->rowCount(), 2);
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 0);
  EXPECT_TRUE(host.log.empty());
  // An edit deferred before a removal reaches the host, for its own variable.
  ASSERT_TRUE(edit(1, kUnits, u"cm"));
  // The removal first carries out the pending edit; variable 102 then moves from row 1 to row 0,
  // where it shows cm.
  model->removeVariableRows({0});
  EXPECT_EQ(host.log, (Strings{"write 102 Units=cm", "commit 102", "refresh 102"}));
  EXPECT_EQ(text(0, kUnits), u"cm");
  threadSwitch.start(ThreadSwitch::None, 0);
  ui.runPending();
}

// A host object with a reference count that its test reads; it answers no other interface.
template <typename Interface>
class Counted : public Interface {
 public:
  // Starts at 1 for the test's own reference; Release deletes nothing, so a count of 0 only shows
  // that every reference was given back.
  std::atomic<int> refs{1};
  HRESULT DK_STDCALL QueryInterface(const dk::com::IID&, void** out) override {
    *out = nullptr;
    return dk::com::E_FAIL;
  }
  uint32_t DK_STDCALL AddRef() override { return uint32_t(++refs); }
  uint32_t DK_STDCALL Release() override { return uint32_t(--refs); }
};

class FakeItem : public Counted<IdkProjectItem> {
 public:
  explicit FakeItem(std::string name) : name(std::move(name)) {}
  std::string name;
  HRESULT DK_STDCALL GetInfo(dk::project::ProjectItemInfo*) override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL GetName(dk::com::BSTR*) override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL GetParent(IdkProjectItem**) override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL GetChildren(dk::project::IdkEnumProjectItems**) override {
    return dk::com::E_FAIL;
  }
  HRESULT DK_STDCALL GetProject(dk::project::IdkProject**) override { return dk::com::E_FAIL; }
};

class FakeChange : public Counted<IdkProjectItemChange> {
 public:
  FakeChange(FakeItem* item, uint32_t kind, const char16_t* property = u"")
      : item(item), kind(kind), property(property) {}
  FakeItem* item;
  uint32_t kind;
  std::u16string property;
  HRESULT DK_STDCALL GetKind(uint32_t* out) override {
    *out = kind;
    return dk::com::S_OK;
  }
  HRESULT DK_STDCALL GetItem(IdkProjectItem** out) override {
    *out = item;
    // A null item is reported as a failure with *out left null; otherwise the caller gets a
    // reference of its own.
    if (!item) return dk::com::E_FAIL;
    item->AddRef();
    return dk::com::S_OK;
  }
  HRESULT DK_STDCALL Reserved5() override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL Reserved6() override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL Reserved7() override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL Reserved8() override { return dk::com::E_FAIL; }
  // Each call allocates two strings, and the caller must free them.
  HRESULT DK_STDCALL GetProperty(dk::com::BSTR* name, dk::com::BSTR* second) override {
    *name = dk::com::SysAllocString(property.c_str());
    *second = dk::com::SysAllocString(u"value");
    return dk::com::S_OK;
  }
};

// Records each notice as its kind and the item's name; only items in variables count as variables,
// and open tells whether an editor is open.
class Notices : public ProjectNotices {
 public:
  Strings calls;
  std::set<IdkProjectItem*> variables;
  bool open = true;
  bool hasOpenEditor() override { return open; }
  bool isVariable(IdkProjectItem* item) override { return variables.count(item) != 0; }
  void removeVariable(IdkProjectItem* item) override { record("remove", item); }
  void itemNameChanged(IdkProjectItem* item) override { record("renamed", item); }
  void itemMoved(IdkProjectItem* item) override { record("moved", item); }
  void refreshVariable(IdkProjectItem* item) override { record("refresh", item); }

 private:
  void record(const char* what, IdkProjectItem* item) {
    calls.push_back(std::string(what) + " " + static_cast<FakeItem*>(item)->name);
  }
};

TEST_F(DeferredEventsTest, HostNoticesByKindOfChange) {
  FakeItem a("a"), b("b"), gone("gone"), folder("folder");
  FakeChange changes[] = {
      {&a, 2},   {&folder, 8}, {&b, 32},  {&a, 16, u"Internal_ForceUpdate"},
      {&a, 16, u"internal_forceupdate"}, {&folder, 16, u"Internal_ForceUpdate"},
      {&b, 4},   {nullptr, 2},
  };
  IdkProjectItemChange* changeList[std::size(changes)];
  for (size_t i = 0; i < std::size(changes); ++i) changeList[i] = &changes[i];
  IdkProjectItem* items[] = {&a};
  IdkProjectItem* deleted[] = {&gone, &folder};
  Notices notices;
  notices.variables = {&a, &b, &gone};

  // With no editor open nothing is posted and nobody waits.
  notices.open = false;
  // Two of the eight changes name the property with different spelling; the expected calls below
  // show that a is refreshed only once.
  VarListTableModel::itemsChanged(notices, items, 1, deleted, 2, changeList, 8);
  EXPECT_EQ(DeferredActionEventDispatcher::pendingCount(), 0);
  notices.open = true;

  // From a host thread the caller waits until the GUI thread has carried it out.
  std::atomic<bool> returned{false};
  std::thread host([&] {
    VarListTableModel::itemsChanged(notices, items, 1, deleted, 2, changeList, 8);
    returned = true;
  });
  while (!returned) ui.processEvents(1);
  host.join();
  EXPECT_EQ(notices.calls, (Strings{"remove gone", "renamed a", "moved folder", "moved b",
                                    "refresh a"}));
  // The one failed check comes with the change that has a null item, whose GetItem fails.
  EXPECT_EQ(ui.checks, Strings{"S_OK == hr"});
  // Every reference taken while the changes were handled was given back.
  for (FakeItem* item : {&a, &b, &gone, &folder}) EXPECT_EQ(item->refs, 1) << item->name;
  for (auto& change : changes) EXPECT_EQ(change.refs, 1);
}

TEST_F(DeferredEventsTest, NoticesPostedWithoutWaitingHoldTheirReferences) {
  FakeItem a("a"), gone("gone");
  FakeChange change(&a, 2);
  IdkProjectItemChange* changeList[] = {&change};
  IdkProjectItem* items[] = {&a};
  IdkProjectItem* deleted[] = {&gone};
  Notices notices;
  notices.variables = {&a, &gone};

  // Activation moves to the GUI thread: the host's thread only posts; the switch lasts for
  // the first two deliveries, so the event is copied twice.
  threadSwitch.start(ThreadSwitch::ToQt, 3);
  VarListTableModel::itemsChanged(notices, items, 1, deleted, 1, changeList, 1);
  // Deleted items during a switch to the GUI thread fail this check, but their removal is still
  // delivered below.
  EXPECT_EQ(ui.checks, Strings{"!((deleted.size() > 0) && InSwitchToQt())"});
  // The posted event holds one reference on each object, on top of the test's own.
  EXPECT_EQ(a.refs, 2);
  EXPECT_EQ(gone.refs, 2);
  EXPECT_EQ(change.refs, 2);
  // The host lets go of its own references; the event's keep the objects.
  a.Release();
  gone.Release();
  change.Release();
  ui.runPending();
  EXPECT_EQ(notices.calls, (Strings{"remove gone", "renamed a"}));
  // After delivery, the event has let go of its references; with the test's own also released,
  // each count reaches 0.
  EXPECT_EQ(a.refs, 0);
  EXPECT_EQ(gone.refs, 0);
  EXPECT_EQ(change.refs, 0);
}

// A stored Qt-thread host that reports a scripted state, or fails.
class FakeLoomhost : public Counted<ILoomhost> {
 public:
  // GetSwitchState reports state; when fails is set, it writes SwitchToQt but returns failure.
  int state = NoSwitch;
  bool fails = false;
  HRESULT DK_STDCALL CreateWidget(WidgetFactory, QWidget**) override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL FindDropTarget(WId, IQtDropTarget**) override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL IsQtThread(int*) override { return dk::com::E_FAIL; }
  HRESULT DK_STDCALL GetSwitchState(int* out) override {
    *out = fails ? SwitchToQt : state;
    return fails ? dk::com::E_FAIL : dk::com::S_OK;
  }
};

// isBusy is true while an event is pending or running, and while the stored host reports a switch;
// a failed GetSwitchState counts as no switch, whatever state it wrote.
TEST_F(DeferredEventsTest, BusyWhilePendingProcessingOrSwitching) {
  ProjectsInterface adapter(nullptr, nullptr, u"");
  EXPECT_FALSE(adapter.isBusy());
  Deliveries d;
  bool busyInside = false;
  d.during = [&] { busyInside = adapter.isBusy(); };
  DeferredActionEventDispatcher::post(std::make_unique<CountedEvent>(d), nullptr);
  EXPECT_TRUE(adapter.isBusy());
  ui.runPending();
  EXPECT_TRUE(busyInside);
  EXPECT_FALSE(adapter.isBusy());

  FakeLoomhost loomhost;
  adapter.setLoomhost(&loomhost);
  LoomhostSwitchState source(adapter);
  // For these cases the switch state is read from the adapter's host; it is handed back to the
  // fixture's threadSwitch afterwards.
  SetSwitchStateSource(&source);
  struct Case {
    int state;
    bool fails, busy, toQt, toLoader;
  } cases[] = {{NoSwitch, false, false, false, false},
               {SwitchToQt, false, true, true, false},
               {SwitchToLoaderUI, false, true, false, true},
               {SwitchToLoaderUI, true, false, false, false}};
  for (const auto& c : cases) {
    loomhost.state = c.state;
    loomhost.fails = c.fails;
    EXPECT_EQ(adapter.isBusy(), c.busy) << c.state << c.fails;
    EXPECT_EQ(InSwitchToQt(), c.toQt) << c.state << c.fails;
    EXPECT_EQ(InSwitchToLoaderUI(), c.toLoader) << c.state << c.fails;
  }
  SetSwitchStateSource(&threadSwitch);
  adapter.releaseLoomhost();
}

}  // namespace
}  // namespace dk::gridedit
