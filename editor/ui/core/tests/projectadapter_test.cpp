// The project adapter against the stand-in project window and the stand-in engine's bound
// shared-variable functions, directly and with every completion script of a dispatching host.
#include <gtest/gtest.h>

#include <string>

#include "binding/tests/engine_fixture.h"
#include "boundhost.h"
#include "dkrt_testing.h"
#include "exceptions/dkerror.h"
#include "gridedithost.h"
#include "hoststringarray.h"
#include "projectitemrequest.h"
#include "projectsinterface.h"
#include "projectwindow/projectwindow.h"
#include "uiplatform.h"

namespace dk::gridedit {
namespace {

using dk::project::standin::CompletionScript;
using dk::project::standin::ItemKind;
using dk::project::standin::LiveObjects;
using dk::project::standin::Project;
using dk::project::standin::ProjectItem;
using dk::project::standin::ProjectWindow;
namespace testing = kv::hbq::dk::testing;

// Looks a test entry point up by name in the engine module from testing::Dkrt(). A missing symbol
// records a non-fatal failure and the null pointer is returned.
template <typename F>
F EngineFunction(const char* name) {
  auto f = reinterpret_cast<F>(kv::hbq::osdep::FindSymbol(testing::Dkrt(), name));
  if (!f) ADD_FAILURE() << "the engine lacks " << name;
  return f;
}

// Pointers to the engine's test hooks, resolved by default member initializers each time a fixture
// is built. Each field's type comes from the declared hook, so the cast in EngineFunction matches
// its signature.
struct VariableApi {
  decltype(&DkrtTest_NewVariable) newVariable = EngineFunction<decltype(newVariable)>("DkrtTest_NewVariable");
  decltype(&DkrtTest_VariableText) text = EngineFunction<decltype(text)>("DkrtTest_VariableText");
  decltype(&DkrtTest_SetValidation) setValidation = EngineFunction<decltype(setValidation)>("DkrtTest_SetValidation");
  decltype(&DkrtTest_PropertyBagCommits) bagCommits = EngineFunction<decltype(bagCommits)>("DkrtTest_PropertyBagCommits");
  decltype(&DkrtTest_SetFeaturePackLists) setLists = EngineFunction<decltype(setLists)>("DkrtTest_SetFeaturePackLists");
  decltype(&DkrtTest_ConfigText) configText = EngineFunction<decltype(configText)>("DkrtTest_ConfigText");
  decltype(&DkrtTest_LiveDataHandles) liveHandles = EngineFunction<decltype(liveHandles)>("DkrtTest_LiveDataHandles");
  decltype(&DkrtTest_FailHeapRequests) failHeap = EngineFunction<decltype(failHeap)>("DkrtTest_FailHeapRequests");

  std::string field(uintptr_t variable, const char* name) {
    char buffer[512];
    int32 n = text(variable, name, buffer, sizeof buffer);
    return n < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(n));
  }
};

// A table model that records what the adapter tells it.
class RecordingModel : public ModelSink {
 public:
  // Handles in the order they were added; addVariable answers the index a handle took here as its
  // row.
  std::vector<std::string> calls;
  std::vector<uintptr_t> shown;
  // Answered by isCommitting. The notice test sets it to show that a refresh is skipped while the
  // only showing model commits.
  bool committing = false;

  int32_t addVariable(const VariableInterface& v, const std::u16string& name,
                      const std::u16string& path, const std::vector<std::u16string>&) override {
    shown.push_back(v.m_variable);
    calls.push_back("add " + Narrow(name) + " " + Narrow(path));
    return static_cast<int32_t>(shown.size() - 1);
  }
  bool containsVariable(const VariableInterface& v) const override {
    return std::find(shown.begin(), shown.end(), v.m_variable) != shown.end();
  }
  void renameVariable(const VariableInterface&, const std::u16string& name) override {
    calls.push_back("rename " + Narrow(name));
  }
  void setVariablePath(const VariableInterface&, const std::u16string& path) override {
    calls.push_back("path " + Narrow(path));
  }
  void loadValues(const VariableInterface&, const std::vector<std::u16string>&) override {
    calls.push_back("load");
  }
  void removeVariable(const VariableInterface& v) override {
    calls.push_back("remove");
    // Precondition: the handle was added, since erasing the result of a failed find is not
    // allowed.
    shown.erase(std::find(shown.begin(), shown.end(), v.m_variable));
  }
  bool isCommitting() const override { return committing; }
  void postRemoveProject(const std::u16string& name) override {
    calls.push_back("removeProject " + Narrow(name));
  }

  // Narrows by truncating each UTF-16 unit to char, which is enough for the ASCII names used here.
  static std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
};

// A provider whose site is the window's.
class SiteProvider : public ProjectProvider {
 public:
  ProjectWindow* window = nullptr;
  // Without a window the provider answers an empty pointer.
  dk::com::CkvComPtr<dk::com::IUnknown> hostSite() override {
    return window ? window->site() : dk::com::CkvComPtr<dk::com::IUnknown>();
  }
};

// The debugger output, for the validity report.
class CapturingPlatform : public QueueUiPlatform {
 public:
  std::string debug;
  // Appends rather than replaces, so the commit test compares all text written during it.
  void debugOutput(const std::string& text) override { debug += text; }
};

// The parameter is whether the project must dispatch its requests. False runs queries on the
// caller's thread; true runs them on the host's dispatcher thread.
class ProjectAdapterTest : public ::testing::TestWithParam<bool> {
 protected:
  // The module is bound and the engine reset before anything touches it. The live-object count is
  // then taken, so TearDown can show that nothing leaked. The tree is project P holding library L
  // with variables V and W, folder F with variable X, and an item O of another kind.
  void SetUp() override {
    kv::hbq::dk::gridedit::gBinding.SetModule(testing::Dkrt());
    testing::Engine().Reset();
    liveBefore = LiveObjects();
    window = std::make_unique<ProjectWindow>();
    window->setStandardPrograms();
    provider.window = window.get();
    project = window->addProject(u"P");
    project->setMustDispatch(GetParam());
    library = project->item()->add(ItemKind::kLibrary, u"L");
    v = api.newVariable("V");
    w = api.newVariable("W");
    x = api.newVariable("X");
    varV = library->add(ItemKind::kVariable, u"V", v);
    varW = library->add(ItemKind::kVariable, u"W", w);
    ProjectItem* folder = library->add(ItemKind::kFolder, u"F");
    varX = folder->add(ItemKind::kVariable, u"X", x);
    library->add(ItemKind::kOther, u"O");
    // The program source is null, so programs reached in these tests come through the window's
    // project services.
    adapter = std::make_unique<ProjectsInterface>(&functions, nullptr, u"C:\\Host\\", &config);
    adapter->addProvider(&provider);
    platform.bindGuiThread();
    SetUiPlatform(&platform);
  }
  // Teardown runs in reverse order. Draining each project before the window goes lets outstanding
  // completions arrive. Only then can live callbacks be checked against zero and live objects
  // against the starting count.
  void TearDown() override {
    SetUiPlatform(nullptr);
    adapter.reset();
    for (const auto& p : window->projects()) p->drain();
    window.reset();
    EXPECT_EQ(ProjectItemCallback::liveCount(), 0);
    EXPECT_EQ(LiveObjects(), liveBefore);
  }

  // Builds the item and handle pair that the commit and write calls take.
  VariableInterface pair(ProjectItem* item, uintptr_t handle) { return {item->asItem(), handle}; }

  VariableApi api;
  BoundVariableFunctions functions;
  BoundHostConfig config;
  CapturingPlatform platform;
  int32_t liveBefore = 0;
  std::unique_ptr<ProjectWindow> window;
  SiteProvider provider;
  Project* project = nullptr;
  ProjectItem* library = nullptr;
  ProjectItem* varV = nullptr;
  ProjectItem* varW = nullptr;
  ProjectItem* varX = nullptr;
  uintptr_t v = 0, w = 0, x = 0;
  std::unique_ptr<ProjectsInterface> adapter;
};

TEST_P(ProjectAdapterTest, ItemNamesPathsClassesAndVariables) {
  EXPECT_EQ(adapter->itemName(varV->asItem()), u"V");
  // Folder paths start at the root and end with a slash. The root item gives /, and the full path
  // text joins folder path and name with a second slash: /P/L//V.
  EXPECT_EQ(adapter->itemFolderPath(varV->asItem()), u"/P/L/");
  EXPECT_EQ(adapter->itemFolderPath(library->asItem()), u"/P/");
  EXPECT_EQ(adapter->itemFolderPath(project->item()->asItem()), u"/");
  EXPECT_EQ(adapter->itemPathText(varV->asItem()), u"/P/L//V");
  EXPECT_TRUE(adapter->itemClass(varV->asItem()) == kSharedVariableClass);
  VariableInterface pairV = adapter->variableOf(varV->asItem());
  EXPECT_EQ(pairV.m_projItem, varV->asItem());
  EXPECT_EQ(pairV.m_variable, v);
  EXPECT_TRUE(adapter->variableOf(library->asItem()).isNull());
  // Counts V, W and X, including X inside folder F, but not the folder or item O.
  EXPECT_EQ(adapter->countVariables(project->item()->asItem()), 3);

  RecordingModel model;
  std::vector<int32_t> rows;
  adapter->addItemVariables(library->asItem(), &model, nullptr, &rows);
  // Rows are the indices the model assigned, and X is reported with its folder's path /P/L/F/.
  EXPECT_EQ(rows, (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(model.calls, (std::vector<std::string>{"add V /P/L/", "add W /P/L/", "add X /P/L/F/"}));

  // A failing query degrades to an empty answer.
  varW->failQuery("GetName");
  // With GetName failing, itemName answers an empty string instead of throwing.
  EXPECT_EQ(adapter->itemName(varW->asItem()), u"");
  // Dispatched queries run on the host's dispatcher thread, the others on the caller's.
  EXPECT_EQ(varV->nameThreads().front() == std::this_thread::get_id(), !GetParam());
}

TEST_P(ProjectAdapterTest, CommitStagesRenamesAndCopiesPropertiesToTheBag) {
  RecordingModel model;
  adapter->registerModel(&model);
  adapter->addItemVariables(library->asItem(), &model, nullptr, nullptr);
  model.calls.clear();

  // A plain commit copies the properties into the item's bag and answers the validity.
  EXPECT_TRUE(adapter->commitVariable(pair(varV, v)));
  EXPECT_EQ(api.bagCommits(v), 1);
  // Makes the next validation fail. The call at the end of this block restores a passing state for
  // the commits after it.
  api.setValidation(v, 0, 5, "bad");
  EXPECT_FALSE(adapter->commitVariable(pair(varV, v)));
  EXPECT_EQ(platform.debug, "valididty error\n");
  api.setValidation(v, 1, 0, nullptr);

  // The rename reaches the host only with the commit, and the models hear the new name.
  adapter->writeProperty(u"Name", pair(varV, v), u"V2");
  // The rename is only staged: previousName keeps V and the engine's name field still reads V
  // until the commit.
  EXPECT_EQ(adapter->previousName(), u"V");
  EXPECT_EQ(api.field(v, "name"), "V");
  EXPECT_TRUE(adapter->commitVariable(pair(varV, v)));
  EXPECT_EQ(api.field(v, "name"), "V2");
  // The registered model hears the rename only after the host took it.
  EXPECT_EQ(model.calls, (std::vector<std::string>{"rename V2"}));
  adapter->clearPendingRename();

  // A sibling's name: nothing changes on the host and the cell gets the old name back.
  model.calls.clear();
  // W already names a sibling in L. The commit answers true, but nothing reaches the host and the
  // model gets a rename that restores the cell instead of W.
  adapter->writeProperty(u"Name", pair(varV, v), u"W");
  EXPECT_TRUE(adapter->commitVariable(pair(varV, v)));
  EXPECT_EQ(api.field(v, "name"), "V2");
  EXPECT_EQ(model.calls, (std::vector<std::string>{"rename V"}));
  adapter->clearPendingRename();
}

TEST_P(ProjectAdapterTest, AFailingHostWriteFailsTheCommit) {
  // Each host write is failed once in turn. For SetName a rename is staged first, so the commit
  // has a name to send.
  for (const char* failing : {"kv_variable_SetName", "kv_variable_VariableToPropertyBag"}) {
    SCOPED_TRACE(failing);
    bool rename = std::string(failing) == "kv_variable_SetName";
    if (rename) adapter->writeProperty(u"Name", pair(varV, v), u"Other");
    int32 calls = testing::Engine().CallCount(failing);
    testing::Engine().FailNext(failing, 1);
    EXPECT_FALSE(adapter->commitVariable(pair(varV, v)));
    // The count rising by exactly one shows the failure came from a single attempt at that write.
    EXPECT_EQ(testing::Engine().CallCount(failing), calls + 1);
    adapter->clearPendingRename();
    // After clearing the staged rename the next commit succeeds, so a failed commit leaves nothing
    // that blocks the following one.
    EXPECT_TRUE(adapter->commitVariable(pair(varV, v)));
  }
}

// W's commit runs while V's commit is under way, or after it in the direct run. It must not
// consume or clear V's staged rename. Afterwards the pending name is still V4, V's commit sends
// it, and W keeps its name.
TEST_P(ProjectAdapterTest, ACommitNestedInAWaitLeavesAnotherVariablesRename) {
  adapter->writeProperty(u"Name", pair(varV, v), u"V4");
  // A 20 ms delay keeps the dispatched completion outstanding while the queued task runs.
  project->setCompletionDelayMs(20);
  bool nestedCommitted = false;
  // Runs inside the wait of V's dispatched commit (or, directly, after it).
  std::u16string pendingAfterNested;
  platform.postToGuiThread([&] {
    nestedCommitted = adapter->commitVariable(pair(varW, w));
    pendingAfterNested = adapter->pendingName();
  });
  EXPECT_TRUE(adapter->commitVariable(pair(varV, v)));
  // Runs the queued task if the commit's wait did not already run it.
  platform.runPending();
  EXPECT_TRUE(nestedCommitted);
  EXPECT_EQ(pendingAfterNested, u"V4");
  EXPECT_EQ(api.field(v, "name"), "V4");
  EXPECT_EQ(api.field(w, "name"), "W");
}

// Host threads attach and detach projects while the editor's thread reads the lists.
TEST_P(ProjectAdapterTest, RegistriesAreSafeAcrossThreads) {
  RecordingModel models[4];
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int i = 0; i < 2000; ++i) {
      adapter->addProvider(&provider);
      adapter->registerModel(&models[i % 4]);
      adapter->unregisterModel(&models[i % 4]);
      // Each iteration adds the provider and removes it, and registers and unregisters a model.
      // The lists should end as SetUp left them: one provider and no models.
      adapter->removeProject(&provider, nullptr);
    }
    done = true;
  });
  // seen only gives the reads a use; its value is never checked.
  std::size_t seen = 0;
  while (!done) {
    for (ProjectProvider* p : adapter->providers()) seen += p == &provider;
    for (ModelSink* m : adapter->models()) seen += m != nullptr;
  }
  host.join();
  EXPECT_EQ(adapter->providers(), std::vector<ProjectProvider*>{&provider});
  EXPECT_TRUE(adapter->models().empty());
}

TEST_P(ProjectAdapterTest, NoticesReachTheModelsThatShowTheVariable) {
  RecordingModel shows, other;
  adapter->registerModel(&shows);
  adapter->registerModel(&other);
  // Only `shows` gets V's row. `other` is registered but shows nothing, so it must receive no
  // notice.
  adapter->addItemVariables(varV->asItem(), &shows, nullptr, nullptr);
  shows.calls.clear();

  adapter->refreshVariable(varV->asItem());
  varV->rename(u"V9");
  adapter->itemNameChanged(varV->asItem());
  // Moving the library reaches V, whose path is sent again.
  adapter->itemMoved(library->asItem());
  adapter->removeVariable(varV->asItem());
  // Each notice maps to one call: refresh loads values, a name change renames, a move resends the
  // path, and removal drops the row.
  EXPECT_EQ(shows.calls, (std::vector<std::string>{"load", "rename V9", "path /P/L/", "remove"}));
  EXPECT_TRUE(other.calls.empty());

  // With one model that is committing, a refresh is its own echo and is skipped.
  adapter->unregisterModel(&other);
  adapter->addItemVariables(varW->asItem(), &shows, nullptr, nullptr);
  shows.calls.clear();
  shows.committing = true;
  adapter->refreshVariable(varW->asItem());
  EXPECT_TRUE(shows.calls.empty());

  // Removing the project tells the models by project name and drops the provider from the list.
  adapter->removeProject(&provider, project->item()->asItem());
  EXPECT_EQ(shows.calls, (std::vector<std::string>{"removeProject P"}));
  EXPECT_TRUE(adapter->providers().empty());
  adapter->unregisterModel(&shows);
  EXPECT_TRUE(adapter->models().empty());
}

TEST_P(ProjectAdapterTest, ItemProgramsRunThroughTheProjectServices) {
  // The adapter has no program source, so the import program runs through the window's project
  // services.
  EXPECT_TRUE(adapter->importVariables(varV->asItem()));
  ASSERT_EQ(window->runs().size(), 1u);
  // Input 11 carries the item's full path text.
  EXPECT_EQ(window->runs()[0].stringInputs.at(11), "/P/L//V");
  EXPECT_EQ(window->runs()[0].path, u"C:\\Host\\resource\\dialog\\variable\\GDE\\GDE Import.vi");
  adapter->compareDataTypes("a", "b");
  adapter->compareDataTypes("a", "c");
  // Two comparisons open the comparison program once; it is kept for later comparisons.
  EXPECT_EQ(window->opens(u"GDE Compare TDs.vi"), 1);
  EXPECT_EQ(adapter->loadDataTypes(), (std::vector<std::u16string>{u"Double", u"Int32", u"Custom..."}));
  // Without the project services nothing runs and the answer is false.
  window->setServicesFail(true);
  EXPECT_FALSE(adapter->exportVariables(varV->asItem()));
  adapter.reset();  // the kept comparison program goes with the adapter
}

// Runs every adapter test twice: direct (false) and dispatched (true).
INSTANTIATE_TEST_SUITE_P(DirectAndDispatched, ProjectAdapterTest, ::testing::Bool());

// Every way a dispatching host may treat a request.
TEST(ProjectItemRequestTest, CompletionScripts) {
  struct Case {
    CompletionScript script;
    // Whether getName succeeds under that script.
    bool named;
  };
  const Case cases[] = {
      {CompletionScript::kCompletes, true},      {CompletionScript::kRefuses, false},
      {CompletionScript::kRefusesThenLate, false}, {CompletionScript::kCompletesTwice, true},
      {CompletionScript::kNever, false},         {CompletionScript::kDetaches, false},
      {CompletionScript::kDetachedItem, false},
  };
  // Taken before the window exists, so the closing check covers everything the scope created.
  int32_t liveBefore = LiveObjects();
  {
    ProjectWindow window;
    Project* project = window.addProject(u"P");
    project->setMustDispatch(true);
    int index = 0;
    for (const Case& c : cases) {
      SCOPED_TRACE(index++);
      // A fresh item for each script, so one script's late completions cannot touch the next item.
      ProjectItem* item = project->item()->add(ItemKind::kVariable, u"V");
      project->setScript(c.script);
      project->setCompletionDelayMs(c.script == CompletionScript::kCompletes ? 20 : 0);
      // A sentinel address. The refusing scripts must leave it as it was, showing that no partial
      // result was written.
      dk::com::BSTR name = reinterpret_cast<dk::com::BSTR>(&index);  // must stay untouched on failure
      HRESULT hr;
      {
        // The request lives only in this block. Completions that arrive later, during drain, find
        // their requester already gone.
        ProjectItemRequest request(item->asItem());
        EXPECT_TRUE(request.mustDispatch());
        hr = request.getName(&name);
      }
      project->drain();
      EXPECT_EQ(hr == dk::com::S_OK, c.named);
      if (c.named) {
        EXPECT_EQ(std::u16string(name), u"V");
        dk::com::SysFreeString(name);
      } else {
        // Every failure reports E_FAIL, whatever the script.
        EXPECT_EQ(hr, dk::com::E_FAIL);
        if (c.script == CompletionScript::kRefuses || c.script == CompletionScript::kRefusesThenLate) {
          EXPECT_EQ(name, reinterpret_cast<dk::com::BSTR>(&index));
        }
      }
      // A late or second completion reached nothing: every callback is gone.
      EXPECT_EQ(ProjectItemCallback::liveCount(), 0);
    }
    // Counts the completions the project delivered over all seven scripts.
    EXPECT_EQ(project->completions(), 6);
  }
  EXPECT_EQ(LiveObjects(), liveBefore);
}

// Binds and resets the engine without a project window; this adapter has no program source.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::hbq::dk::gridedit::gBinding.SetModule(testing::Dkrt());
    testing::Engine().Reset();
  }
  VariableApi api;
  BoundVariableFunctions functions;
  BoundHostConfig config;
  ProjectsInterface adapter{&functions, nullptr, u"C:\\Host\\", &config};
};

TEST_F(EngineTest, ConfigurationTextsAreCutAt255AnsiBytes) {
  std::u16string longText(300, u'x');
  adapter.writeConfig(u"TagSheet.windowTop", longText);
  // 300 characters are stored as 255 bytes, and reading back gives the first 255.
  EXPECT_EQ(api.configText("TagSheet.windowTop", nullptr, 0), 255);
  EXPECT_EQ(adapter.readConfig(u"TagSheet.windowTop", u"d"), longText.substr(0, 255));
  adapter.writeConfig(u"TagSheet.matchCase", u"\u20ac");
  char stored[4] = {};
  EXPECT_EQ(api.configText("TagSheet.matchCase", stored, 4), 1);
  // The euro sign is stored as the single narrow byte 0x80.
  EXPECT_EQ(stored[0], '\x80');
  EXPECT_EQ(adapter.readConfig(u"TagSheet.missing", u"False"), u"False");
  // With the engine's default lookup failing, readConfig answers the caller's default even for a
  // key that was written.
  testing::Engine().FailNext("CfgGetDefault", 20);
  EXPECT_EQ(adapter.readConfig(u"TagSheet.matchCase", u"dflt"), u"dflt");
}

TEST_F(EngineTest, FeaturePackListsAndTheirHandles) {
  // Two newline-separated lists; the second repeats Network-Published.
  api.setLists("Network-Published\nSingle-Process", "Logging\nNetwork-Published");
  int32 handles = api.liveHandles();
  EXPECT_EQ(adapter.featurePackNames(true),
            (std::vector<std::u16string>{u"Network-Published", u"Single-Process"}));
  // true gives only the first list; false appends the second, keeping the duplicate.
  EXPECT_EQ(adapter.featurePackNames(false),
            (std::vector<std::u16string>{u"Network-Published", u"Single-Process", u"Logging",
                                         u"Network-Published"}));
  EXPECT_EQ(adapter.otherFeaturePacks(), (std::vector<std::u16string>{u"Logging", u"Network-Published"}));
  EXPECT_TRUE(adapter.hasLoggingOrRealTime());
  // An unchanged handle count shows that every handle the queries opened was released.
  EXPECT_EQ(api.liveHandles(), handles);
  api.setLists("A", "Real-Time Features");
  EXPECT_TRUE(adapter.hasLoggingOrRealTime());
  // The match is case-sensitive: logging and Real-Time features do not count.
  api.setLists("logging", "Real-Time features");
  EXPECT_FALSE(adapter.hasLoggingOrRealTime());
}

TEST_F(EngineTest, HostStringArrays) {
  HostStringArrayHandle array = nullptr;
  // Runs f and turns a DKErrorException into its code and message. Code 0 with an empty message
  // means nothing was thrown.
  auto code = [&](auto&& f) -> std::pair<int32_t, std::string> {
    try {
      f();
    } catch (const kv::hbq::dk::DKErrorException& e) {
      return {e.code(), e.what()};
    }
    return {0, ""};
  };
  resizeHostStringArray(&array, 3);
  EXPECT_EQ(hostStringArrayCount(array), 3);
  kv::hbq::Vector<kv::hbq::String> texts;
  hostStringArrayToVector(array, texts);
  EXPECT_EQ(texts.size(), 3u);
  resizeHostStringArray(&array, 1);
  EXPECT_EQ(hostStringArrayCount(array), 1);

  auto negative = code([&] { resizeHostStringArray(&array, -1); });
  EXPECT_EQ(negative.first, 1);
  EXPECT_NE(negative.second.find("Invalid new_size for array."), std::string::npos);
  // Both below zero and at the count (1 after the shrink) are outside.
  for (int32_t index : {-1, 1}) {
    auto outside = code([&] { hostStringArrayAt(array, index); });
    EXPECT_EQ(outside.first, 1);
    EXPECT_NE(outside.second.find("Array index out of bounds."), std::string::npos);
  }
  EXPECT_EQ(code([&] { hostStringArrayAt(nullptr, 0); }).first, 1);
  testing::Engine().FailNext("DSSetHSzClr", 2);
  // An engine-side resize failure surfaces as code 2, apart from the argument errors' code 1.
  EXPECT_EQ(code([&] { resizeHostStringArray(&array, 5); }).first, 2);
  disposeHostStringArray(&array);

  api.failHeap(0, 1);
  HostStringArrayHandle none = nullptr;
  EXPECT_EQ(code([&] { resizeHostStringArray(&none, 2); }).first, 2);
  api.failHeap(0, 0);
  // A failed heap request on a null handle leaves it null, so there is nothing to dispose.
  EXPECT_EQ(none, nullptr);
}

TEST(LoomhostTest, EachWindowHoldsOneReference) {
  ProjectWindow window;
  ProjectsInterface adapter{nullptr, nullptr, u"C:\\Host\\"};
  ILoomhost* loomhost = window.loomhost();
  loomhost->AddRef();  // the caller's own reference
  adapter.setLoomhost(loomhost);
  // Two sets with the same pointer are matched below by two releases; after the first release the
  // adapter still answers the pointer.
  adapter.setLoomhost(loomhost);
  EXPECT_EQ(adapter.loomhost(), loomhost);
  adapter.releaseLoomhost();
  EXPECT_EQ(adapter.loomhost(), loomhost);
  int state = -1;
  window.loomhost()->setSwitchState(SwitchToQt);
  adapter.loomhost()->GetSwitchState(&state);
  EXPECT_EQ(state, SwitchToQt);
  adapter.releaseLoomhost();
  // The caller's Release leaves 1, so the adapter's sets and releases balanced out.
  EXPECT_EQ(loomhost->Release(), 1u);  // only the window's own reference is left
}

}  // namespace
}  // namespace dk::gridedit
