// The Gridedit library as the project window meets it: loaded by the stand-in explorer,
// asked for its provider, its item classes and item UIs, attached to projects and told of
// their changes. A library built without the editor offers no editor commands.
#include <gtest/gtest.h>

#include "gridedit/gridedit.h"
#include "gridedit/secondaryitems.h"
#include "hoststandins.h"
#include "provider/taskmemory.h"

namespace gridedit_test {
namespace {

using explorer::Explorer;
using explorer::MakeMoniker;
using pz::CKVIM;
using pz::CpzCommandId;
using pz::GUID;

TEST(GrideditLibrary, LoadedByTheExplorer) {
  Explorer explorer(GRIDEDIT_PATH);
  ASSERT_TRUE(explorer.plugin().loaded());
  ASSERT_NE(nullptr, explorer.provider());
  std::int32_t value = -1;
  EXPECT_EQ(S_OK, explorer.plugin().getModuleInfo(1, &value));
  EXPECT_EQ(0, value);
  EXPECT_EQ(S_OK, explorer.plugin().getModuleInfo(2, &value));
  EXPECT_EQ(100, value);
  EXPECT_EQ(pz::E_FAIL, explorer.plugin().getModuleInfo(3, &value));

  // The default provider is the explorer's; a further instance is another object.
  void* again = nullptr;
  void* further = nullptr;
  ASSERT_EQ(S_OK, explorer.plugin().getProvider(0, &again));
  ASSERT_EQ(S_OK, explorer.plugin().getProvider(1, &further));
  CkvComPtr<pz::IpzProvider3> defaultOne;
  static_cast<IUnknown*>(again)->QueryInterface(pz::IID_IpzProvider3, defaultOne.ReceiveVoid());
  EXPECT_EQ(explorer.provider(), defaultOne.get());
  EXPECT_NE(again, further);
  static_cast<IUnknown*>(again)->Release();
  static_cast<IUnknown*>(further)->Release();

  pz::PzProviderInfo info{};
  ASSERT_EQ(S_OK, explorer.provider()->GetProviderInfo(&info));
  EXPECT_EQ(kProviderId, info.provider);
  GUID* classes = nullptr;
  std::uint32_t count = 0;
  ASSERT_EQ(S_OK, explorer.provider()->GetItemClasses(&classes, &count));
  ASSERT_EQ(3u, count);
  EXPECT_EQ(kGenericClass, classes[0]);
  EXPECT_EQ(kSharedVariableClass, classes[1]);
  EXPECT_EQ(kProjectLibraryClass, classes[2]);
  pz::PlainTaskMemFree(classes);
}

TEST(GrideditLibrary, ProjectsAttachAndDetachWithTheirObservers) {
  Explorer explorer(GRIDEDIT_PATH);
  ASSERT_NE(nullptr, explorer.provider());
  CkvComPtr<IdkProjectProvider> projects;
  ASSERT_EQ(S_OK, explorer.provider()->QueryInterface(IID_IdkProjectProvider,
                                                      projects.ReceiveVoid()));
  auto* first = new TestProject;
  auto* second = new TestProject;
  projects->AttachProject(first);
  projects->AttachProject(second);
  ASSERT_EQ(1u, first->observers.size());
  ASSERT_EQ(1u, second->observers.size());
  // The observer answers its interface alone.
  IdkProjectItemObserver* observer = first->observers.begin()->second;
  CkvComPtr<IUnknown> other;
  EXPECT_EQ(pz::E_NOINTERFACE, observer->QueryInterface(pz::IID_IpzProvider3, other.ReceiveVoid()));
  // With no editor open the change is taken and nothing else happens.
  TestItem item(1);
  TestChange change;
  first->notify({&item}, {&item}, {&change});
  EXPECT_EQ(1u, item.count());
  EXPECT_EQ(1u, change.count());

  projects->DetachProject(first);
  EXPECT_TRUE(first->observers.empty());
  EXPECT_EQ(1u, second->observers.size());
  EXPECT_EQ(1u, first->count());
  projects->DetachProject(second);
  EXPECT_TRUE(second->observers.empty());
  EXPECT_EQ(1u, second->count());
  first->release();
  second->release();
}

TEST(GrideditLibrary, ItemUIsWithoutAnEditor) {
  if (GRIDEDIT_WITH_EDITOR) GTEST_SKIP() << "the library is built with the editor";
  Explorer explorer(GRIDEDIT_PATH);
  ASSERT_NE(nullptr, explorer.provider());
  TestItem projectItem(3);
  auto* bound = new BoundItem(&projectItem);
  for (const auto& [itemClass, command] :
       {std::pair{kSharedVariableClass, kVariableEditCommand},
        std::pair{kProjectLibraryClass, kLibraryEditCommand}}) {
    CKVIM moniker = MakeMoniker(u"v", kProviderId, 3, itemClass);
    CkvComPtr<IUnknown> unknown =
        explorer.secondaryItemUI(moniker, static_cast<IUnknown*>(bound), 0);
    explorer::FreeMoniker(&moniker);
    CkvComPtr<pz::IpzItemUI5> item;
    ASSERT_TRUE(unknown);
    unknown->QueryInterface(pz::IID_IpzItemUI5, item.ReceiveVoid());
    ASSERT_TRUE(item);
    // No feature pack without the editor: nothing in the popup menu.
    auto* menu = new explorer::RecordingMenu;
    EXPECT_EQ(S_OK, item->BuildPopupMenu(0, static_cast<pz::IpzMenuTarget*>(menu)));
    EXPECT_TRUE(menu->items.empty());
    menu->release();
    // No window: the command ends at once and stays enabled.
    EXPECT_EQ(S_OK, item->Execute(CpzCommandId{command, 0}));
    pz::CpzCommandStatus status{};
    status.command = command;
    EXPECT_EQ(S_OK, item->QueryStatus(&status));
    EXPECT_EQ(pz::kCommandEnabled, status.flags);
    EXPECT_EQ(1u, projectItem.count());
  }
  bound->release();
}

}  // namespace
}  // namespace gridedit_test
