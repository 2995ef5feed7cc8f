// The variable table at 100,000 variables of 60 properties, each against a reference measured
// in the same run: adding rows (copying the texts into vectors) on a fresh and on a warm heap,
// the memory of a row (the texts' own), sorting a text and a number column (std::stable_sort of
// the keys), editing every row and undoing it (as many direct host writes), and a waiting
// thread's processor time.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>

#include "deferredevents.h"
#include "projectsinterface.h"
#include "propertymanager.h"
#include "uiplatform.h"
#include "undoactions.h"
#include "varlisttablemodel.h"

namespace dk::gridedit {
namespace {

constexpr int kVariables = 100000;
constexpr int kProperties = 60;

std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Column kinds in a repeating pattern; the first two columns are the path and the name, the
// third a switch with three dependents, the next three those dependents, then a group of two.
std::string ColumnFile() {
  std::string xml = "<Columns>";
  auto property = [&](const std::string& id, const std::string& name, const std::string& type,
                      const std::string& defaults, const std::string& extra) {
    xml += "<Property><ID>" + id + "</ID><DisplayName>" + id + "</DisplayName><Description>d" +
           "</Description><Name>" + name + "</Name>" + extra + defaults + "<Editor><Type>" +
           type + "</Type>" + (type == "Boolean" ? "<True>Yes</True><False>No</False>" : "") +
           "</Editor></Property>";
  };
  property("Path", "Path", "None", "<DefaultValue>[disabled]</DefaultValue>", "");
  property("Name", "Name", "String", "<DefaultValue></DefaultValue>", "");
  property("Switch", "Switch", "Boolean", "<DefaultValue>No</DefaultValue>", "");
  for (int d = 0; d < 3; ++d) {
    property("Dep" + std::to_string(d), "Dep" + std::to_string(d), "Float",
             "<DefaultValue Switch=\"Yes\">1</DefaultValue><DefaultValue>[disabled]"
             "</DefaultValue>",
             "");
  }
  xml += "<Property><ID>Group</ID><DisplayName>Group</DisplayName><Description>g</Description>";
  property("Member0", "Member0", "String", "<DefaultValue>a</DefaultValue>", "");
  property("Member1", "Member1", "Integer", "<DefaultValue>0</DefaultValue>", "");
  xml += "</Property>";
  const char* kinds[] = {"String", "Float", "Integer", "Boolean", "List"};
  for (int i = 9; i < kProperties; ++i) {
    const std::string kind = kinds[i % 5];
    property("P" + std::to_string(i), "Attr" + std::to_string(i), kind,
             "<DefaultValue>x</DefaultValue>", i % 11 == 0 ? "<IsHex>TRUE</IsHex>" : "");
  }
  return xml + "</Columns>";
}

class BenchColumnsHost : public PropertyHost {
 public:
  std::vector<std::u16string> variableTypes() override { return {u"Network-Published"}; }
  std::vector<std::u16string> otherFeaturePacks() override { return {}; }
  std::vector<std::u16string> dataTypes() override { return {u"Double"}; }
};

const PropertyManager& Columns() {
  static BenchColumnsHost host;
  static std::string xml = ColumnFile();
  static PropertyManager manager(host, &xml, true);
  return manager;
}

// The host texts of every variable, by column.
const std::vector<std::vector<std::u16string>>& HostTexts() {
  static const auto texts = [] {
    std::vector<std::vector<std::u16string>> all(kVariables);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int v = 0; v < kVariables; ++v) {
      auto& row = all[size_t(v)];
      row.reserve(kProperties);
      for (int c = 0; c < kProperties; ++c) {
        const PropertyInfo& info = Columns().property(c);
        std::string text;
        if (c == 0) {
          text = "";
        } else if (c == 1) {
          text = "Variable_" + std::to_string(next() % 1000000);
        } else if (info.editorKind() == EditorKind::Boolean) {
          text = next() % 2 ? "True" : "False";
        } else if (info.isHex() || info.editorKind() == EditorKind::Integer) {
          text = std::to_string(next() % 100000);
        } else if (info.editorKind() == EditorKind::Float) {
          text = std::to_string(next() % 10000) + "." + std::to_string(next() % 100);
        } else {
          text = "text_" + std::to_string(next() % 100000);
        }
        row.push_back(Wide(text));
      }
    }
    return all;
  }();
  return texts;
}

// The host's variables behind ProjectsInterface: attributes by name.
class BenchVariables : public VariableFunctions {
 public:
  std::unordered_map<uintptr_t, std::map<Bytes, Bytes>> attributes;
  int32_t getVarType(uintptr_t, Bytes& type) override {
    type = "Network-Published";
    return 0;
  }
  int32_t setVarType(uintptr_t, const Bytes&) override { return 0; }
  int32_t hasAttribute(uintptr_t h, const Bytes& name, int32_t& flag) override {
    flag = attributes[h].count(name) ? 1 : 0;
    return 0;
  }
  int32_t getAttribute(uintptr_t h, const Bytes& name, Bytes& value) override {
    value = attributes[h][name];
    return 0;
  }
  int32_t setAttribute(uintptr_t h, const Bytes& name, const Bytes& value) override {
    attributes[h][name] = value;
    return 0;
  }
  int32_t getDataTypeStr(uintptr_t, Bytes&) override { return 0; }
  int32_t setDataTypeStr(uintptr_t, const Bytes&) override { return 0; }
  int32_t isFeaturePackEnabled(uintptr_t, const Bytes&, uint8_t& flag) override {
    flag = 0;
    return 0;
  }
  int32_t setFeaturePack(uintptr_t, const Bytes&) override { return 0; }
  int32_t unsetFeaturePack(uintptr_t, const Bytes&) override { return 0; }
  int32_t setName(uintptr_t, const Bytes&) override { return 0; }
  int32_t variableToPropertyBag(uintptr_t, dk::com::IUnknown*,
                                const std::vector<int32_t>&) override {
    return 0;
  }
  int32_t validateAttributes(uintptr_t, int32_t& valid) override {
    valid = 1;
    return 0;
  }
  int32_t featurePackNames(std::vector<Bytes>&, std::vector<Bytes>&) override { return 0; }
};

// The model's host: property texts through the adapter; commits accepted, no other editor.
class BenchHost : public QuietModelHost {
 public:
  BenchVariables variables;
  ProjectsInterface adapter{&variables, nullptr, u""};
  std::u16string readProperty(const VariableInterface& v, const std::u16string& name) override {
    return adapter.readProperty(name, v);
  }
  bool writeProperty(const VariableInterface& v, const std::u16string& name,
                     const std::u16string& text) override {
    return adapter.writeProperty(name, v, text);
  }
};

// Hears every notice, as the window's wrapper does.
class CountingListener : public TableModelListener {
 public:
  int64_t notices = 0;
  void dataChanged(int32_t, int32_t, int32_t, int32_t) override { ++notices; }
  void headerDataChanged(Orientation, int32_t, int32_t) override { ++notices; }
};

VariableInterface Var(int v) {
  VariableInterface variable;
  variable.m_projItem = reinterpret_cast<IdkProjectItem*>(uintptr_t(v + 1) * 16);
  variable.m_variable = uintptr_t(v + 1);
  return variable;
}

struct Table {
  BenchHost host;
  CountingListener listener;
  std::unique_ptr<VarListTableModel> model;
  Table() {
    model = std::make_unique<VarListTableModel>(Columns(), host, nullptr);
    model->setListener(&listener);
    const auto& texts = HostTexts();
    for (int v = 0; v < kVariables; ++v) {
      model->addVariable(Var(v), texts[size_t(v)][1], u"/Project/Library", texts[size_t(v)]);
    }
  }
};

Table& SharedTable() {
  static Table table;
  return table;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Where an iteration of the adding benchmark and of its reference starts. Fresh: the heap's
// free pages handed back to the system, so that both write to pages they touch for the first
// time. Warm: the memory that an earlier build of the same freed kept in the heap, as in an
// editor that has run for a while, so that both reuse pages they touched before.
enum class Heap { Fresh, Warm };

// While it lives, freed memory stays in the heap: nothing is trimmed, and large blocks come
// from the heap rather than from mappings of their own, which would be fresh on every use.
class KeptHeap {
 public:
  KeptHeap() {
    mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  }
  ~KeptHeap() {
    mallopt(M_TRIM_THRESHOLD, kDefaultThreshold);
    mallopt(M_MMAP_THRESHOLD, kDefaultThreshold);
  }
  KeptHeap(const KeptHeap&) = delete;
  KeptHeap& operator=(const KeptHeap&) = delete;

 private:
  static constexpr int kLargestHeapBlock = 32 << 20;  // the largest the allocator accepts
  static constexpr int kDefaultThreshold = 128 << 10;
};

// Times build() (which answers the built object, owned), freed outside the timing, from a
// heap of the given kind; counts the heap bytes per variable that the object holds.
template <typename Build>
void MeasureBuild(benchmark::State& state, Heap heap, Build build) {
  HostTexts();  // made once, before any timing
  std::optional<KeptHeap> kept;
  if (heap == Heap::Warm) {
    kept.emplace();
    build().reset();
  }
  for (auto _ : state) {
    // Reading the heap's figures walks it: outside the timing.
    state.PauseTiming();
    if (heap == Heap::Fresh) malloc_trim(0);
    const size_t before = HeapInUse();
    state.ResumeTiming();
    auto built = build();
    benchmark::DoNotOptimize(built.get());
    state.PauseTiming();
    state.counters["bytes_per_row"] = double(HeapInUse() - before) / kVariables;
    built.reset();
    state.ResumeTiming();
  }
}

// The table with every variable added: the model and its host.
std::unique_ptr<Table> AddVariables() { return std::make_unique<Table>(); }

// The reference: every variable's texts copied into vectors.
std::unique_ptr<std::vector<std::vector<std::u16string>>> CopyTexts() {
  const auto& texts = HostTexts();
  auto copy = std::make_unique<std::vector<std::vector<std::u16string>>>();
  copy->reserve(texts.size());
  for (const auto& row : texts) copy->emplace_back(row.begin(), row.end());
  return copy;
}

void BM_AddVariables(benchmark::State& state) { MeasureBuild(state, Heap::Fresh, AddVariables); }
BENCHMARK(BM_AddVariables)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CopyTextsIntoVectors(benchmark::State& state) {
  MeasureBuild(state, Heap::Fresh, CopyTexts);
}
BENCHMARK(BM_CopyTextsIntoVectors)->Unit(benchmark::kMillisecond)->Iterations(2);

constexpr int32_t kTextColumn = 1;    // the names
constexpr int32_t kNumberColumn = 16;  // Float

void SortColumn(benchmark::State& state, int32_t column) {
  Table& table = SharedTable();
  int32_t order = 0;
  for (auto _ : state) {
    table.model->sort(column, order);
    order = 1 - order;
    state.PauseTiming();
    table.model->clearHistory();
    state.ResumeTiming();
  }
}

void BM_SortTextColumn(benchmark::State& state) { SortColumn(state, kTextColumn); }
BENCHMARK(BM_SortTextColumn)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_SortNumberColumn(benchmark::State& state) { SortColumn(state, kNumberColumn); }
BENCHMARK(BM_SortNumberColumn)->Unit(benchmark::kMillisecond)->Iterations(6);

template <typename Key>
void StableSortKeys(benchmark::State& state, std::vector<std::pair<Key, int32_t>> keys) {
  bool ascending = true;
  for (auto _ : state) {
    state.PauseTiming();
    auto work = keys;
    state.ResumeTiming();
    std::stable_sort(work.begin(), work.end(), [ascending](const auto& a, const auto& b) {
      return ascending ? a.first < b.first : b.first < a.first;
    });
    benchmark::DoNotOptimize(work.data());
    ascending = !ascending;
  }
}

void BM_StableSortTextKeys(benchmark::State& state) {
  std::vector<std::pair<std::u16string, int32_t>> keys;
  for (int v = 0; v < kVariables; ++v) keys.emplace_back(HostTexts()[size_t(v)][kTextColumn], v);
  StableSortKeys(state, std::move(keys));
}
BENCHMARK(BM_StableSortTextKeys)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_StableSortNumberKeys(benchmark::State& state) {
  std::vector<std::pair<double, int32_t>> keys;
  for (int v = 0; v < kVariables; ++v) {
    keys.emplace_back(std::stod(std::string(HostTexts()[size_t(v)][kNumberColumn].begin(),
                                            HostTexts()[size_t(v)][kNumberColumn].end())),
                      v);
  }
  StableSortKeys(state, std::move(keys));
}
BENCHMARK(BM_StableSortNumberKeys)->Unit(benchmark::kMillisecond)->Iterations(6);

constexpr int32_t kEditColumn = 10;  // a String attribute without dependents

void BM_EditAllRowsAndUndo(benchmark::State& state) {
  Table& table = SharedTable();
  std::vector<int32_t> rows(kVariables);
  for (int32_t i = 0; i < kVariables; ++i) rows[size_t(i)] = i;
  int round = 0;
  for (auto _ : state) {
    table.model->doAction(std::make_unique<EditAction>(
        table.model.get(), rows, kEditColumn, CellValue(u"edited_" + Wide(std::to_string(round++)))));
    table.model->undo();
    state.PauseTiming();
    table.model->clearHistory();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EditAllRowsAndUndo)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DirectHostWrites(benchmark::State& state) {
  Table& table = SharedTable();
  const std::u16string& name = Columns().property(kEditColumn).name();
  int round = 0;
  for (auto _ : state) {
    const std::u16string value = u"edited_" + Wide(std::to_string(round++));
    // As many writes as an edit of every row and its undo, to the same variables in the same
    // order (the table's rows).
    for (int pass = 0; pass < 2; ++pass) {
      for (int32_t row = 0; row < kVariables; ++row) {
        const VariableInterface variable = table.model->variableAt(row);
        const std::u16string& text =
            pass ? HostTexts()[variable.m_variable - 1][kEditColumn] : value;
        benchmark::DoNotOptimize(table.host.adapter.writeProperty(name, variable, text));
      }
    }
  }
}
BENCHMARK(BM_DirectHostWrites)->Unit(benchmark::kMillisecond)->Iterations(3);

// A host thread waits 200 ms for the GUI thread: the share of a core that its waiting takes.
void BM_WaitingThreadCpu(benchmark::State& state) {
  QueueUiPlatform ui;
  ui.bindGuiThread();
  SetUiPlatform(&ui);
  class Finish : public DeferredActionEvent {
   public:
    explicit Finish(std::atomic<uint8_t>& done) : m_done(done) {}
    void execute() override { m_done = 1; }
    std::unique_ptr<DeferredActionEvent> clone() const override { return nullptr; }

   private:
    std::atomic<uint8_t>& m_done;
  };
  double share = 0;
  for (auto _ : state) {
    std::atomic<uint8_t> done{0};
    std::atomic<double> cpu{0}, wall{0};
    std::thread host([&] {
      timespec c0, c1, w0, w1;
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c0);
      clock_gettime(CLOCK_MONOTONIC, &w0);
      DeferredActionEventDispatcher::post(std::make_unique<Finish>(done), &done);
      clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c1);
      clock_gettime(CLOCK_MONOTONIC, &w1);
      cpu = (c1.tv_sec - c0.tv_sec) + (c1.tv_nsec - c0.tv_nsec) * 1e-9;
      wall = (w1.tv_sec - w0.tv_sec) + (w1.tv_nsec - w0.tv_nsec) * 1e-9;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    while (done.load() == 0) ui.runPending();
    host.join();
    share = cpu.load() / wall.load();
  }
  state.counters["cpu_share_percent"] = share * 100;
  SetUiPlatform(nullptr);
}
BENCHMARK(BM_WaitingThreadCpu)->Unit(benchmark::kMillisecond)->Iterations(3);

// The warm-heap pair last: it changes the allocator's settings while it runs, and their
// defaults afterwards are fixed ones, which would otherwise change the heap of the others.
void BM_AddVariablesWarmHeap(benchmark::State& state) {
  MeasureBuild(state, Heap::Warm, AddVariables);
}
BENCHMARK(BM_AddVariablesWarmHeap)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_CopyTextsIntoVectorsWarmHeap(benchmark::State& state) {
  MeasureBuild(state, Heap::Warm, CopyTexts);
}
BENCHMARK(BM_CopyTextsIntoVectorsWarmHeap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace dk::gridedit

BENCHMARK_MAIN();
