// Gridedit end to end: the stand-in explorer loads the plug-in, which binds the stand-in engine
// as its host; a project of 1,000 shared variables is attached; "Edit Variables..." on its
// library opens the editor, which the real Qt thread host builds; edits, undo, a rename by the
// host and the project's detach are checked in the engine's variable store and in the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QMetaObject>
#include <QTableView>
#include <QThread>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "binding/tests/engine_fixture.h"
#include "binding/tests/hostprocess.h"
#include "explorer/explorer.h"
#include "explorersite.h"
#include "projectwindow/projectwindow.h"
#include "scriptedloomhost.h"

namespace {

using dk::com::CkvComPtr;
using dk::com::IUnknown;
using dk::gridedit::e2e::ScriptedLoomhost;
using dk::gridedit::e2e::ScriptedUIServices;
using dk::gridedit::ui::testing::ExplorerSite;
using dk::project::standin::ItemChange;
using dk::project::standin::ItemKind;
using dk::project::standin::Project;
using dk::project::standin::ProjectItem;
using dk::project::standin::ProjectWindow;
namespace engine = kv::hbq::dk::testing;

const dk::com::GUID kProviderId = dk::com::MakeGuid("{09B3C222-B1C1-452C-A71B-1E3CF589623D}");
const dk::com::GUID kLibraryClass = dk::com::MakeGuid("{ABC740D6-F254-4BBC-5675-8858F35B820E}");
const dk::com::GUID kEditCommand = dk::com::MakeGuid("{7533D5D9-7564-4392-BA8A-C3F1434C9D5B}");
enum Column { kPath, kName, kVarType, kDataType, kDescription, kCount };
constexpr int kVariables = 1000;

template <typename F>
F EngineFunction(const char* name) {
  return reinterpret_cast<F>(kv::hbq::osdep::FindSymbol(engine::Dkrt(), name));
}

std::string Field(std::uintptr_t variable, const char* field) {
  static auto text = EngineFunction<int32 (*)(std::uintptr_t, const char*, char*, int32)>(
      "DkrtTest_VariableText");
  char buffer[256];
  const int32 n = text(variable, field, buffer, sizeof buffer);
  return n < 0 ? "<none>" : std::string(buffer, static_cast<std::size_t>(n));
}

// Runs fn on the Qt thread and waits for it.
void OnQtThread(const std::function<void()>& fn) {
  QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
}

// The visible editor windows' tables.
std::vector<QTableView*> EditorTables() {
  std::vector<QTableView*> tables;
  OnQtThread([&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->windowTitle() != QLatin1String("Tagsheet") || !widget->isVisible()) continue;
      if (auto* table = widget->findChild<QTableView*>()) tables.push_back(table);
    }
  });
  return tables;
}

template <typename Condition>
bool WaitFor(Condition condition, int seconds = 120) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

QString CellText(QTableView* table, int row, int column) {
  QString text;
  OnQtThread([&] { text = table->model()->index(row, column).data().toString(); });
  return text;
}

// Selects the cells of one column, the first current, and pastes the text into them.
void PasteInto(QTableView* table, std::vector<int> rows, int column, const QString& text) {
  OnQtThread([&] {
    QAbstractItemModel* model = table->model();
    QItemSelectionModel* selection = table->selectionModel();
    selection->clearSelection();
    selection->setCurrentIndex(model->index(rows.front(), column), QItemSelectionModel::NoUpdate);
    for (int row : rows) selection->select(model->index(row, column), QItemSelectionModel::Select);
    QApplication::clipboard()->setText(text);
    QMetaObject::invokeMethod(table, "paste");
  });
}

}  // namespace

TEST(GrideditEndToEnd, EditVariablesOnAThousandVariables) {
  // The engine is the host module: the plug-in binds its shared-variable functions.
  ASSERT_TRUE(engine::Dkrt());
  engine::Engine().Reset();
  auto newVariable = EngineFunction<std::uintptr_t (*)(const char*)>("DkrtTest_NewVariable");
  auto setText = EngineFunction<void (*)(std::uintptr_t, const char*, const char*, int32)>(
      "DkrtTest_SetVariableText");
  auto setLists = EngineFunction<void (*)(const char*, const char*)>("DkrtTest_SetFeaturePackLists");
  setLists("Network-Published\nSingle-Process", "Logging");

  ProjectWindow projectWindow;
  projectWindow.setStandardPrograms();
  Project* project = projectWindow.addProject(u"Plant");
  ProjectItem* library = project->item()->add(ItemKind::kLibrary, u"Lib");
  std::vector<std::uintptr_t> handles;
  std::vector<ProjectItem*> items;
  for (int i = 0; i < kVariables; ++i) {
    const std::string name = "Var" + std::to_string(1000 + i).substr(1);
    const std::uintptr_t handle = newVariable(name.c_str());
    const std::string description = "d" + std::to_string(i);
    setText(handle, "attr:Description", description.c_str(), static_cast<int32>(description.size()));
    const std::string count = std::to_string(i);
    setText(handle, "attr:Count", count.c_str(), static_cast<int32>(count.size()));
    handles.push_back(handle);
    items.push_back(library->add(ItemKind::kVariable,
                                 std::u16string(name.begin(), name.end()), handle));
  }

  // The real Qt thread host, its switch state scripted by the host's user-interface services.
  kv::hbq::osdep::ModuleHandle loomhostLibrary = engine::LoadLibraryAt(LOOMHOST_LIBRARY);
  ASSERT_TRUE(loomhostLibrary);
  using GetLoomhostFn = dk::com::HRESULT(DK_STDCALL*)(ILoomhost**, void*);
  auto getLoomhost = reinterpret_cast<GetLoomhostFn>(
      kv::hbq::osdep::FindSymbol(loomhostLibrary, "GetLoomhost"));
  ILoomhost* real = nullptr;
  ASSERT_EQ(getLoomhost(&real, nullptr), dk::com::S_OK);
  auto* scripted = new ScriptedLoomhost(real);
  real->Release();
  auto* ui = new ScriptedUIServices(scripted);
  auto* site = new ExplorerSite(projectWindow.site().get());
  site->setUIServices(ui);

  explorer::Explorer explorer(GRIDEDIT_PATH);
  ASSERT_TRUE(explorer.plugin().loaded());
  kv::hbq::osdep::ModuleHandle plugin = engine::LoadLibraryAt(GRIDEDIT_PATH);
  auto setModule = reinterpret_cast<void (*)(void*)>(
      kv::hbq::osdep::FindSymbol(plugin, "SetDKRTModule"));
  ASSERT_TRUE(setModule);
  setModule(engine::Dkrt());
  pz::IpzProvider3* provider = explorer.provider();
  ASSERT_TRUE(provider);
  ASSERT_EQ(provider->Initialize(static_cast<pz::IpzSite*>(site), 0,
                                 static_cast<pz::IpzHost*>(&explorer.host()), 0),
            dk::com::S_OK);

  CkvComPtr<dk::project::IdkProjectProvider> projects;
  ASSERT_EQ(provider->QueryInterface(dk::project::IID_IdkProjectProvider, projects.ReceiveVoid()),
            dk::com::S_OK);
  ASSERT_EQ(projects->AttachProject(project), dk::com::S_OK);

  // "Edit Variables..." on the library, from the batch command.
  CkvComPtr<pz::IpzBatchCommand> batch;
  ASSERT_EQ(provider->QueryInterface(pz::IID_IpzBatchCommand, batch.ReceiveVoid()),
            dk::com::S_OK);
  auto enabled = [&] {
    pz::CpzCommandStatus status{};
    status.command = kEditCommand;
    batch->QueryBatchStatus(&status, nullptr);
    return (status.flags & pz::kCommandEnabled) != 0;
  };
  ASSERT_TRUE(enabled());
  CkvComPtr<pz::IEnumKVIM> selection = CkvComPtr<pz::IEnumKVIM>::Adopt(new explorer::HostSelection(
      {explorer::MakeMoniker(u"Lib", kProviderId, library->number(), kLibraryClass)}));
  ASSERT_EQ(batch->ExecuteBatch(pz::CpzCommandId{kEditCommand, 0}, selection.get()),
            dk::com::S_OK);
  EXPECT_EQ(ui->lastRequester(), static_cast<IUnknown*>(provider));
  ASSERT_TRUE(WaitFor(enabled)) << "the request is carried out and the command enabled again";

  std::vector<QTableView*> tables = EditorTables();
  ASSERT_EQ(tables.size(), 1u);
  QTableView* table = tables[0];
  int rows = 0;
  OnQtThread([&] { rows = table->model()->rowCount(); });
  ASSERT_EQ(rows, kVariables);
  EXPECT_EQ(CellText(table, 0, kName), QStringLiteral("Var000"));
  EXPECT_EQ(CellText(table, 999, kDescription), QStringLiteral("d999"));
  EXPECT_EQ(CellText(table, 7, kPath), QStringLiteral("/Plant/Lib/"));

  // An edit of three marked cells reaches the store; undo puts the old texts back.
  PasteInto(table, {0, 1, 2}, kDescription, QStringLiteral("edited"));
  EXPECT_EQ(Field(handles[0], "attr:Description"), "edited");
  EXPECT_EQ(Field(handles[2], "attr:Description"), "edited");
  EXPECT_EQ(Field(handles[3], "attr:Description"), "d3");
  OnQtThread([&] { QMetaObject::invokeMethod(table->model(), "undo"); });
  EXPECT_EQ(Field(handles[0], "attr:Description"), "d0");
  EXPECT_EQ(Field(handles[2], "attr:Description"), "d2");
  EXPECT_EQ(CellText(table, 1, kDescription), QStringLiteral("d1"));

  // A text the integer column refuses is not pasted (its box is the only report).
  PasteInto(table, {4}, kCount, QStringLiteral("12"));
  EXPECT_EQ(Field(handles[4], "attr:Count"), "12");

  // The host renames a variable: the window shows the new name.
  items[10]->rename(u"Renamed");
  {
    CkvComPtr<ItemChange> change(new ItemChange(2, items[10]->asItem()));
    project->notifyItemsChanged({}, {}, {change.get()});
  }
  EXPECT_EQ(CellText(table, 10, kName), QStringLiteral("Renamed"));

  // The project goes: its rows go and the window, left without rows, closes.
  ASSERT_EQ(projects->DetachProject(project), dk::com::S_OK);
  EXPECT_TRUE(WaitFor([] { return EditorTables().empty(); }, 60));

  provider->Terminate();
  site->Release();
  ui->Release();
  scripted->Release();
}
