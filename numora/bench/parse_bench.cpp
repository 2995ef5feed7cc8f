// NumoraFront throughput: parsegen and parse over a generated corpus, and how the time grows
// with the script's size, its nesting and the number of siblings. A copy of the same bytes is
// the reference measured in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "driver.h"
#include "memory/memory.h"
#include "nodetable.h"
#include "services/services.h"

namespace numora {
namespace {

const HostMemory kCore{DSNewHandle, DSSetHandleSize, DSCheckHandle, DSDisposeHandle, MoveBlock};

// Realistic script text: comments, assignments with matrices and calls, loops and branches.
std::string Corpus(size_t bytes) {
  std::mt19937 random(7);
  const char* names[] = {"x", "alpha", "result", "k", "data_2", "m"};
  const auto name = [&] { return std::string(names[random() % std::size(names)]); };
  std::string s = "% generated script\n% second line of the header\n";
  int function = 0;
  while (s.size() < bytes) {
    switch (random() % 6) {
      case 0: s += name() + " = [1 2.5 -3; " + name() + "' 4e-2 " + name() + "(2, :)];\n"; break;
      case 1: s += "for k = 1:numel(" + name() + ")\n  " + name() + "(k) = sin(k) * 2 + 1;\nend\n"; break;
      case 2: s += "if " + name() + " > 3 && ~isempty(" + name() + ")\n  disp('big');\nelse\n  " +
                   name() + " = zeros(3, 4);\nend\n"; break;
      case 3: s += "[q, r] = deal(" + name() + ", max(abs(" + name() + "(:))));  % pair\n"; break;
      case 4: s += "while " + name() + " < 10, " + name() + " = " + name() + " + 1; end\n"; break;
      default: s += "y" + std::to_string(function++) + " = " + name() + ".^2 ./ (1 + " + name() + ");\n"; break;
    }
  }
  return s;
}

struct Script {
  explicit Script(const std::string& text) {
    handle = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32>(text.size() + 4)));
    (*handle)->cnt = static_cast<int32>(text.size());
    std::memcpy((*handle)->str, text.data(), text.size());
  }
  ~Script() { DSDisposeHandle(reinterpret_cast<DSHandle>(handle)); }
  LStrHandle handle;
};

void DisposeOutputs(LStrHandle tree, LStrHandle comment, LStrHandle error, DSHandle table) {
  if (table && DSHandleByteSize(table) >= kNodeTableHeader) {
    int32 n;
    std::memcpy(&n, *table, 4);
    for (int32 i = 0; i < n; ++i) {
      const uint8* r = *table + kNodeTableHeader + i * record::kSize;
      DSHandle h;
      std::memcpy(&h, r + record::kChildIds, sizeof h);
      DSDisposeHandle(h);
      std::memcpy(&h, r + record::kText, sizeof h);
      DSDisposeHandle(h);
    }
  }
  for (DSHandle h : {reinterpret_cast<DSHandle>(tree), reinterpret_cast<DSHandle>(comment),
                     reinterpret_cast<DSHandle>(error), table})
    DSDisposeHandle(h);
}

// One call of parsegen (withTree) or parse; the outputs are freed outside the timing.
void ParseOnce(benchmark::State& state, LStrHandle* script, bool withTree) {
  LStrHandle tree = nullptr, comment = nullptr, error = nullptr;
  DSHandle table = nullptr;
  int32 code = 0, negated = 0;
  uint8 flag = 0;
  ParseRequest request{script, nullptr, nullptr, &code, &negated, &error, &flag, nullptr};
  if (withTree) {
    request.treeText = &tree;
    request.commentText = &comment;
    request.nodeTable = &table;
  }
  ParseScript(request, kCore);
  state.PauseTiming();
  if (code != 0) state.SkipWithError("the script did not parse");
  DisposeOutputs(tree, comment, error, table);
  state.ResumeTiming();
}

void StartZone() {
  static const bool started = (gMemoryManagerService.Start(), true);
  (void)started;
}

void BM_CopyReference(benchmark::State& state) {
  const std::string text = Corpus(1 << 20);
  std::vector<char> copy(text.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_CopyReference);

void BM_Parsegen(benchmark::State& state) {
  StartZone();
  const std::string text = Corpus(1 << 20);
  Script script(text);
  for (auto _ : state) ParseOnce(state, &script.handle, true);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parsegen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Parse(benchmark::State& state) {
  StartZone();
  const std::string text = Corpus(1 << 20);
  Script script(text);
  for (auto _ : state) ParseOnce(state, &script.handle, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ParsegenSize(benchmark::State& state) {
  StartZone();
  const std::string text = Corpus(static_cast<size_t>(state.range(0)) << 20);
  Script script(text);
  for (auto _ : state) ParseOnce(state, &script.handle, true);
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParsegenSize)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// Calls nested to the given depth: f(f(...f(x)...)).
void BM_ParsegenNesting(benchmark::State& state) {
  StartZone();
  const auto depth = static_cast<size_t>(state.range(0));
  std::string text;
  for (size_t i = 0; i < depth; ++i) text += "f(";
  text += "x";
  text.append(depth, ')');
  Script script(text);
  for (auto _ : state) ParseOnce(state, &script.handle, true);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParsegenNesting)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond)->UseRealTime();

// One matrix row of the given number of elements.
void BM_ParsegenSiblings(benchmark::State& state) {
  StartZone();
  std::string text = "r = [";
  for (int64_t i = 0; i < state.range(0); ++i) text += "1 ";
  text += "];";
  Script script(text);
  for (auto _ : state) ParseOnce(state, &script.handle, true);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParsegenSiblings)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace numora

BENCHMARK_MAIN();
