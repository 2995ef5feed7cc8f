// A provider that the host ends on one thread while a library's item UI, on another, runs a
// program through the provider's site, reports a command state to its host and deletes its item.
#include <gtest/gtest.h>

#include <thread>

#include "gridedit/gridedit.h"
#include "gridedit/secondaryitems.h"
#include "hoststandins.h"

namespace gridedit_test {
namespace {

// The editor over a project adapter of its own, as the Qt editor is: attached providers are
// listed there, and a library's program opens through the first listed provider's site.
class AdapterEditor : public RecordingEditor {
 public:
  void addProvider(ProjectProvider* provider) override {
    RecordingEditor::addProvider(provider);
    adapter.addProvider(provider);
  }
  void removeProject(ProjectProvider* provider, IdkProjectItem* projectItem) override {
    adapter.removeProject(provider, projectItem);
    RecordingEditor::removeProject(provider, projectItem);
  }
  bool runItemProgram(ItemProgram program, IdkProjectItem* item) override {
    RecordingEditor::runItemProgram(program, item);
    return adapter.createVariables(item);
  }

  ProjectsInterface adapter{nullptr, nullptr, u"C:\\Host\\"};
};

class ProviderEndTest : public HostedProviderTestOf<AdapterEditor> {};

TEST_F(ProviderEndTest, AnItemUIKeepsUsingItsProviderWhileAndAfterTheHostEndsIt) {
  TestItem libraryItem(9), projectItem(1);
  auto* bound = new BoundItem(&libraryItem);
  auto* project = new TestProject(&projectItem);
  auto* callback = new explorer::RecordingCallback;
  provider->SetHostCallback(static_cast<pz::IpzHostCallback*>(callback));
  {
    CkvComPtr<IdkProjectProvider> projects;
    ASSERT_EQ(S_OK, provider->QueryInterface(IID_IdkProjectProvider, projects.ReceiveVoid()));
    projects->AttachProject(project);
  }
  CkvComPtr<pz::IpzItemUI5> library;
  {
    CKVIM moniker = MakeMoniker(u"Library", kProviderId, 9, kProjectLibraryClass);
    IUnknown* out = nullptr;
    ASSERT_EQ(S_OK, provider->CreateSecondaryItemUI(&moniker, static_cast<IUnknown*>(bound), 0,
                                                    nullptr, &out));
    explorer::FreeMoniker(&moniker);
    out->QueryInterface(pz::IID_IpzItemUI5, library.ReceiveVoid());
    out->Release();
  }
  ASSERT_TRUE(library);
  CkvComPtr<pz::IpzCommand2> states;
  ASSERT_EQ(S_OK, library->QueryInterface(pz::IID_IpzCommand2, states.ReceiveVoid()));
  pz::IpzProvider3* made = provider.get();

  // Last, "Create Variables...": its program does not open, so the editor opens on the library.
  std::thread itemThread([&] {
    states->SetCommandState(CpzCommandId{kExportVariablesCommand, 0}, 0, nullptr);
    library->Delete(0);
    EXPECT_EQ(S_OK, library->Execute(CpzCommandId{kCreateVariablesCommand, 0}));
  });
  provider->Terminate();
  provider = {};
  itemThread.join();

  // The explorer's item UI outlives the host's last reference to the provider.
  EXPECT_EQ(S_OK, library->Execute(CpzCommandId{kLibraryEditCommand, 0}));
  ASSERT_EQ(2u, editor.pending.size());
  for (const OpenRequest& request : editor.pending) EXPECT_EQ(made, request.provider);
  EXPECT_EQ(1u, editor.adapter.providers().size());
  editor.finishAll();
  states = {};
  library = {};
  // The last item UI gone, the provider is released: it leaves the adapter and its project.
  EXPECT_TRUE(editor.adapter.providers().empty());
  EXPECT_TRUE(project->observers.empty());
  EXPECT_EQ(1u, project->count());
  project->release();
  bound->release();
  callback->release();
}

}  // namespace
}  // namespace gridedit_test
