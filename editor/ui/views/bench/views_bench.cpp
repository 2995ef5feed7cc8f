// Scrolling the variable table by a page: 100,000 variables of 60 properties painted through
// the selector delegate, against a plain table view of the same texts in the same run.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <map>
#include <memory>
#include <string>

#include "propertymanager.h"
#include "propertyselectordelegate.h"
#include "tableitemmodel.h"
#include "varlisttablemodel.h"
#include "varlisttableview.h"

namespace dk::gridedit::ui {
namespace {

// Both tables show the same kRows by kColumns grid, so the two timings compare painting of equal
// content.
constexpr int kRows = 100000;
constexpr int kColumns = 60;

QString CellText(int row, int column) {
  return QStringLiteral("value %1.%2").arg(row).arg(column);
}

// Builds the column definitions in memory: column 0 has ID "Path", column 1 "Name", and the rest
// P2 up to P59. Each is a plain string editor.
std::string ColumnFile() {
  std::string xml = "<Columns>";
  for (int c = 0; c < kColumns; ++c) {
    const std::string id = c == 0 ? "Path" : c == 1 ? "Name" : "P" + std::to_string(c);
    xml += "<Property><ID>" + id + "</ID><DisplayName>" + id +
           "</DisplayName><Description>d</Description><Name>" + id +
           "</Name><DefaultValue>x</DefaultValue><Editor><Type>String</Type></Editor></Property>";
  }
  return xml + "</Columns>";
}

// The host returns no variable types, feature packs or data types.
class Host : public PropertyHost, public QuietModelHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  std::vector<std::u16string> dataTypes() override { return {}; }
};

// The reference: the same texts from a model that makes them on demand.
class PlainModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& = {}) const override { return kRows; }
  int columnCount(const QModelIndex& = {}) const override { return kColumns; }
  // Only the display role has data, and texts are made when asked for, so this model holds no
  // per-cell storage.
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return CellText(index.row(), index.column());
  }
};

struct Tables {
  // Setup happens once, on the first call of Shared. That call comes before the benchmark loop
  // starts, so building 100,000 rows is not timed.
  Tables() {
    const std::string file = ColumnFile();
    properties = std::make_unique<PropertyManager>(host, &file, true);
    view = std::make_unique<VarListTableView>();
    model = new VarListTableModel(*properties, host, view.get(), &owner);
    view->setItemDelegate(new Delegate::PropertySelectorDelegate(view.get(), &owner, model));
    std::vector<std::u16string> values(kColumns);
    for (int r = 0; r < kRows; ++r) {
      // Columns 0 and 1 stay empty in values because the path and name are passed as separate
      // arguments.
      for (int c = 2; c < kColumns; ++c) values[c] = CellText(r, c).toStdU16String();
      // Handles start at 1, so no variable gets a zero handle.
      const auto handle = static_cast<uintptr_t>(r + 1);
      model->core().addVariable({reinterpret_cast<IdkProjectItem*>(handle), handle},
                                CellText(r, 1).toStdU16String(), CellText(r, 0).toStdU16String(),
                                values);
    }
    view->setModel(model);
    plainView.setModel(&plain);
    for (QTableView* table : {static_cast<QTableView*>(view.get()), &plainView}) {
      table->resize(1600, 900);
      table->verticalHeader()->setDefaultSectionSize(20);
      table->show();
    }
    // Processing events lets both shown tables finish their first layout and paint before any
    // timing.
    QApplication::processEvents();
  }

  Host host;
  QObject owner;
  std::unique_ptr<PropertyManager> properties;
  std::unique_ptr<VarListTableView> view;
  VarListTableModel* model = nullptr;
  PlainModel plain;
  QTableView plainView;
};

// A function-local static lets both benchmarks share one set of tables and models.
Tables& Shared() {
  static Tables tables;
  return tables;
}

void ScrollPages(benchmark::State& state, QTableView& table) {
  QScrollBar* bar = table.verticalScrollBar();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    // Past the last page the bar wraps to the top, so any iteration count keeps scrolling through
    // real pages.
    bar->setValue(next > bar->maximum() ? 0 : next);
    // repaint paints immediately rather than queueing an update, so each iteration includes the
    // cost of painting the newly shown rows.
    table.viewport()->repaint();
  }
  state.counters["rows"] = table.model()->rowCount();
}

void BM_PageScroll_VarListTableView(benchmark::State& state) {
  ScrollPages(state, *Shared().view);
}

void BM_PageScroll_PlainTableView(benchmark::State& state) {
  ScrollPages(state, Shared().plainView);
}

BENCHMARK(BM_PageScroll_PlainTableView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageScroll_VarListTableView)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dk::gridedit::ui

int main(int argc, char** argv) {
  // The application object must exist before any widget is made in Shared.
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
