// The editor window over 100,000 variables of 60 properties: opening to the first paint, a Find
// Next pass without match against a plain QString::contains loop over the same texts, and
// Replace All and Mark All with their undo, at 10,000 and 100,000 matches (linear growth).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "editorevents.h"
#include "editorhost.h"
#include "findwidget.h"
#include "mainwindow.h"
#include "prompts.h"
#include "propertymanager.h"
#include "tableitemmodel.h"
#include "varlisttablemodel.h"
#include "varlisttableview.h"
#include "varprogressdialog.h"
#include "windowsettings.h"

namespace {

using dk::gridedit::ModelHost;
using dk::gridedit::QuietModelHost;
using dk::gridedit::PropertyHost;
using dk::gridedit::PropertyManager;
using dk::gridedit::VariableInterface;
using namespace dk::gridedit::ui;

// Columns per variable; the cells counter and the reference loop scale by it.
constexpr int kProperties = 60;

// Builds a Path column with no editor, a Name column and string columns P2 to P59, 60 columns in
// all, each with its ID repeated as display name.
std::string ColumnFile() {
  std::string xml = "<Columns>";
  auto property = [&](const std::string& id, const std::string& name, const char* kind) {
    xml += "<Property><ID>" + id + "</ID><DisplayName>" + id + "</DisplayName><Description/>" +
           "<Name>" + name + "</Name><DefaultValue/><Editor><Type>" + kind +
           "</Type></Editor></Property>";
  };
  property("Path", "Path", "None");
  property("Name", "Name", "String");
  for (int i = 2; i < kProperties; ++i) property("P" + std::to_string(i), "p" + std::to_string(i), "String");
  return xml + "</Columns>";
}

class NoPropertyHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  std::vector<std::u16string> dataTypes() override { return {}; }
};

// Confirm returns true and the messages do nothing, so Replace All and similar actions never wait
// on a dialog.
class Silent : public Prompts {
 public:
  void information(QWidget*, const QString&, const QString&) override {}
  void warning(QWidget*, const QString&, const QString&) override {}
  bool confirm(QWidget*, const QString&, const QString&, const QString&) override { return true; }
};

// Reads always return the fallback and writes are dropped, so runs do not depend on stored
// settings.
class MemorySettings : public SettingsStore {
 public:
  QString readConfig(const QString&, const QString& fallback) override { return fallback; }
  void writeConfig(const QString&, const QString&) override {}
};

// An item that stands for `count` variables; texts "v<row> c<column>", and in column 2 the
// text "x" for the first `matches` rows.
class BenchItem final : public dk::project::IdkProjectItem {
 public:
  // AddRef and Release return constants and never delete; the items live in OpenWindow's static
  // map, and the host reads count and matches by casting.
  BenchItem(int count, int matches) : count(count), matches(matches) {}
  dk::com::HRESULT DK_STDCALL QueryInterface(const dk::com::IID&, void** out) override {
    *out = nullptr;
    return dk::com::E_NOINTERFACE;
  }
  std::uint32_t DK_STDCALL AddRef() override { return 2; }
  std::uint32_t DK_STDCALL Release() override { return 1; }
  dk::com::HRESULT DK_STDCALL GetInfo(dk::project::ProjectItemInfo*) override { return kNo; }
  dk::com::HRESULT DK_STDCALL GetName(dk::com::BSTR*) override { return kNo; }
  dk::com::HRESULT DK_STDCALL GetParent(dk::project::IdkProjectItem**) override { return kNo; }
  dk::com::HRESULT DK_STDCALL GetChildren(dk::project::IdkEnumProjectItems**) override {
    return kNo;
  }
  dk::com::HRESULT DK_STDCALL GetProject(dk::project::IdkProject**) override { return kNo; }
  int count;
  int matches;

 private:
  static constexpr dk::com::HRESULT kNo = dk::com::E_NOTIMPL;
};

class BenchHost : public EditorHost, public QuietModelHost {
 public:
  // propertyHost is static so it outlives the PropertyManager that refers to it; the constructor
  // installs this object as the editor host.
  BenchHost() {
    static NoPropertyHost propertyHost;
    const std::string file = ColumnFile();
    m_properties = std::make_unique<PropertyManager>(propertyHost, &file, true);
    SetEditorHost(this);
  }
  const PropertyManager& properties() override { return *m_properties; }
  ModelHost& modelHost() override { return *this; }
  SettingsStore& settings() override { return m_settings; }
  void registerModel(VarListTableModel*) override {}
  void unregisterModel(VarListTableModel*) override {}
  void showHelp() override {}
  // The cast holds only for items made in this file.
  int32_t countVariables(dk::project::IdkProjectItem* item) override {
    return static_cast<BenchItem*>(item)->count;
  }
  // Row r gets name n<r>, path /P/ and, in columns 2 to 59, texts such as v3 c5 for row 3, column
  // 5; rows below matches have x in column 2, and columns 0 and 1 stay empty. row + 1 serves as
  // both item pointer value and variable number, so every variable's values differ and none is
  // zero.
  void addItemVariables(dk::project::IdkProjectItem* item, VarListTableModel* model,
                        VarProgressDialog* progress) override {
    auto* bench = static_cast<BenchItem*>(item);
    std::vector<std::u16string> values(kProperties);
    for (int row = 0; row < bench->count; ++row) {
      const std::u16string prefix = u"v" + QString::number(row).toStdU16String() + u" c";
      for (int column = 2; column < kProperties; ++column) {
        values[column] = prefix + QString::number(column).toStdU16String();
      }
      if (row < bench->matches) values[2] = u"x";
      VariableInterface variable;
      variable.m_projItem = reinterpret_cast<dk::project::IdkProjectItem*>(row + 1);
      variable.m_variable = static_cast<uintptr_t>(row + 1);
      model->core().addVariable(variable, u"n" + QString::number(row).toStdU16String(), u"/P/",
                                values);
      if (progress) progress->step();
    }
  }
  void releaseLoomhost() override {}


 private:
  std::unique_ptr<PropertyManager> m_properties;
  MemorySettings m_settings;
};

// The host is built once, on first call; the silent prompts are set again on each call.
BenchHost& Host() {
  static BenchHost host;
  static Silent silent;
  SetPrompts(&silent);
  return host;
}

// The first flush lets the new window finish its posted setup; the second carries out
// AddVariablesEvent, so the table is filled when the window is returned. Items are cached per size
// and kept for the process, so they outlast every window given them.
MainWindow* OpenWindow(int rows, int matches) {
  Host();
  auto* window = new MainWindow;
  QApplication::sendPostedEvents();
  static std::map<std::pair<int, int>, std::unique_ptr<BenchItem>> items;
  auto& item = items[{rows, matches}];
  if (!item) item = std::make_unique<BenchItem>(rows, matches);
  QCoreApplication::postEvent(window, new AddVariablesEvent({item.get()}, nullptr, nullptr));
  QApplication::sendPostedEvents();
  return window;
}

// One window per table size, kept for the benchmarks that only read or undo what they change.
MainWindow* WindowOf(int rows, int matches) {
  // Windows opened here are never deleted; the key is the pair of row and match counts.
  static std::map<std::pair<int, int>, MainWindow*> windows;
  MainWindow*& window = windows[{rows, matches}];
  if (!window) window = OpenWindow(rows, matches);
  return window;
}

// grab forces a paint of the viewport; deleting the window is paused so only opening and painting
// are timed.
void BM_OpenWindowToFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    MainWindow* window = OpenWindow(static_cast<int>(state.range(0)), 0);
    benchmark::DoNotOptimize(window->view()->viewport()->grab());
    state.PauseTiming();
    delete window;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenWindowToFirstPaint)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FindNextPassWithoutMatch(benchmark::State& state) {
  MainWindow* window = WindowOf(100000, 0);
  FindWidget* find = window->findPanel();
  find->m_findEdit->setText(QStringLiteral("no such text"));
  for (auto _ : state) find->m_findNextButton->click();
  // 100,000 rows times 60 columns gives 6,000,000 cells searched per pass.
  state.counters["cells"] = 100000.0 * kProperties;
}
BENCHMARK(BM_FindNextPassWithoutMatch)->Unit(benchmark::kMillisecond);

// The reference: the same texts, already in a list, searched with QString::contains.
void BM_PlainContainsLoop(benchmark::State& state) {
  // Shares the window of the Find Next benchmark and gathers every text before the timed loop, so
  // only the case-insensitive contains calls are measured.
  MainWindow* window = WindowOf(100000, 0);
  QAbstractItemModel* model = window->model();
  QStringList texts;
  texts.reserve(model->rowCount() * kProperties);
  for (int row = 0; row < model->rowCount(); ++row) {
    for (int column = 0; column < kProperties; ++column) {
      texts.append(model->index(row, column).data().toString());
    }
  }
  const QString find = QStringLiteral("no such text");
  for (auto _ : state) {
    int found = 0;
    for (const QString& text : texts) found += text.contains(find, Qt::CaseInsensitive);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainContainsLoop)->Unit(benchmark::kMillisecond);

void BM_ReplaceAllAndUndo(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  // Rows equal matches, so every row has x in column 2; with the entire cell to match, only those
  // cells are replaced by y, and the undo restores them so each iteration starts from the same
  // table.
  MainWindow* window = WindowOf(matches, matches);
  FindWidget* find = window->findPanel();
  find->m_findEdit->setText(QStringLiteral("x"));
  find->m_matchEntireCellBox->setChecked(true);
  find->m_replaceEdit->setText(QStringLiteral("y"));
  for (auto _ : state) {
    find->m_replaceAllButton->click();
    window->model()->undo();
  }
  state.counters["matches"] = matches;
}
BENCHMARK(BM_ReplaceAllAndUndo)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MarkAll(benchmark::State& state) {
  const int matches = static_cast<int>(state.range(0));
  MainWindow* window = WindowOf(matches, matches);
  FindWidget* find = window->findPanel();
  find->m_findEdit->setText(QStringLiteral("x"));
  find->m_matchEntireCellBox->setChecked(true);
  // Repeats Mark All three times on the same window, with the same find text and entire-cell
  // option as Replace All.
  for (auto _ : state) find->m_markAllButton->click();
  state.counters["matches"] = matches;
}
BENCHMARK(BM_MarkAll)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
