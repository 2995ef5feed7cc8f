// NumoraFront throughput: parsegen and parse over a generated corpus, and how the time grows
// with the script's size, its nesting and the number of siblings. A copy of the same bytes is
// the reference measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "driver.h"
#include "memory/heap.h"
#include "memory/memory.h"
#include "nodetable.h"
#include "services/services.h"

namespace numora {
namespace {

const HostMemory kCore{DSNewHandle, DSSetHandleSize, DSCheckHandle, DSDisposeHandle, MoveBlock};

// Handles straight from the C heap: a master pointer and a data block, without the core zone's
// record of every live handle and its allocation stack. The cost of a host whose memory
// manager keeps no such record, so that the figures show what the parse itself costs. Large
// blocks are readied as the zone readies them.
namespace plain {
DSHandle NewHandle(uint32 size) {
  auto* master = static_cast<UPtr*>(std::malloc(sizeof(UPtr)));
  if (!master) return nullptr;
  *master = static_cast<UPtr>(std::malloc(size ? size : 1));
  if (!*master) {
    std::free(master);
    return nullptr;
  }
  dk::memory::PrepareIfLarge(*master, size);
  return master;
}
MgErr SetHandleSize(DSHandle h, uint32 size) {
  void* data = std::realloc(*h, size ? size : 1);
  if (!data) return kMemFullErr;
  *h = static_cast<UPtr>(data);
  dk::memory::PrepareIfLarge(data, size);
  return kNoErr;
}
MgErr CheckHandle(DSHandle h) { return h ? kNoErr : kNotAHandleErr; }
MgErr DisposeHandle(DSHandle h) {
  if (h) {
    std::free(*h);
    std::free(h);
  }
  return kNoErr;
}
void Move(const void* source, void* destination, size_t count) {
  std::memmove(destination, source, count);
}
}  // namespace plain

const HostMemory kPlain{plain::NewHandle, plain::SetHandleSize, plain::CheckHandle,
                        plain::DisposeHandle, plain::Move};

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

// The records' handles are disposed only when the table was written (the parse succeeded).
void DisposeOutputs(const HostMemory& host, bool written, LStrHandle tree, LStrHandle comment,
                    LStrHandle error, DSHandle table) {
  if (table && written) {
    int32 n;
    std::memcpy(&n, *table, 4);
    for (int32 i = 0; i < n; ++i) {
      const uint8* r = *table + kNodeTableHeader + i * record::kSize;
      DSHandle h;
      std::memcpy(&h, r + record::kChildIds, sizeof h);
      host.DisposeHandle(h);
      std::memcpy(&h, r + record::kText, sizeof h);
      host.DisposeHandle(h);
    }
  }
  for (DSHandle h : {reinterpret_cast<DSHandle>(tree), reinterpret_cast<DSHandle>(comment),
                     reinterpret_cast<DSHandle>(error), table})
    if (h) host.DisposeHandle(h);
}

// The outputs of one call of parsegen (withTree) or parse.
struct Outputs {
  LStrHandle tree = nullptr, comment = nullptr, error = nullptr;
  DSHandle table = nullptr;
  int32 code = 0, negated = 0;
  uint8 flag = 0;
};

Outputs Parse(LStrHandle* script, bool withTree, const HostMemory& host) {
  Outputs out;
  ParseRequest request{script, nullptr, nullptr, &out.code, &out.negated, &out.error, &out.flag,
                       nullptr};
  if (withTree) {
    request.treeText = &out.tree;
    request.commentText = &out.comment;
    request.nodeTable = &out.table;
  }
  ParseScript(request, host);
  return out;
}

void Dispose(const HostMemory& host, const Outputs& out) {
  DisposeOutputs(host, out.code == 0, out.tree, out.comment, out.error, out.table);
}

// One timed call; the outputs are freed outside the timing.
void ParseOnce(benchmark::State& state, LStrHandle* script, bool withTree,
               const HostMemory& host = kCore) {
  const Outputs out = Parse(script, withTree, host);
  state.PauseTiming();
  if (out.code != 0) state.SkipWithError("the script did not parse");
  Dispose(host, out);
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
BENCHMARK(BM_Parsegen)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

void BM_Parse(benchmark::State& state) {
  StartZone();
  const std::string text = Corpus(1 << 20);
  Script script(text);
  for (auto _ : state) ParseOnce(state, &script.handle, false);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// The corpus of range(0) MiB through parsegen (withTree) or parse, on the given host. Each size
// is measured after one untimed parse, as BM_ParsegenFile is: the first parse of a larger text
// than before also pays for the process's heap growing to hold it, once.
void SizeSeries(benchmark::State& state, bool withTree, const HostMemory& host) {
  StartZone();
  const std::string text = Corpus(static_cast<size_t>(state.range(0)) << 20);
  Script script(text);
  Dispose(host, Parse(&script.handle, withTree, host));
  for (auto _ : state) ParseOnce(state, &script.handle, withTree, host);
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
void BM_ParsegenSize(benchmark::State& state) { SizeSeries(state, true, kCore); }
void BM_ParsegenSizePlainHost(benchmark::State& state) { SizeSeries(state, true, kPlain); }
void BM_ParseSize(benchmark::State& state) { SizeSeries(state, false, kCore); }
BENCHMARK(BM_ParsegenSize)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ParsegenSizePlainHost)->Arg(1)->Arg(2)->Arg(5)->Arg(10)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ParseSize)->Arg(1)->Arg(10)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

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
    ->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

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
    ->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// parsegen over the text of a file: the same text that another parser is measured on. As the
// other parser is, it is measured after one parse of the text, which brings the host's memory
// to the size the parse needs.
void BM_ParsegenFile(benchmark::State& state, const std::string& text, const HostMemory* host) {
  StartZone();
  Script script(text);
  Dispose(*host, Parse(&script.handle, true, *host));
  for (auto _ : state) ParseOnce(state, &script.handle, true, *host);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

// Takes "--write-corpus=PATH" and "--corpus-bytes=N" out of the arguments.
bool CorpusRequest(int* argc, char** argv, std::string* path, size_t* bytes) {
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--write-corpus=", 0) == 0) {
      *path = arg.substr(15);
    } else if (arg.rfind("--corpus-bytes=", 0) == 0) {
      *bytes = std::strtoull(arg.c_str() + 15, nullptr, 10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return !path->empty();
}

}  // namespace
}  // namespace numora

// Besides the benchmarks: "--write-corpus=PATH [--corpus-bytes=N]" writes the generated
// script text of N bytes (default 1 MiB) and exits; with NUMORA_BENCH_TEXT naming a file,
// BM_ParsegenFile measures parsegen on that file's text.
int main(int argc, char** argv) {
  std::string corpusPath;
  size_t corpusBytes = size_t{1} << 20;
  if (numora::CorpusRequest(&argc, argv, &corpusPath, &corpusBytes)) {
    std::ofstream out(corpusPath, std::ios::binary);
    const std::string text = numora::Corpus(corpusBytes);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.good() ? 0 : 1;
  }
  if (const char* path = std::getenv("NUMORA_BENCH_TEXT")) {
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::cerr << "cannot read " << path << '\n';
      return 1;
    }
    for (const auto& [name, host] : {std::pair{"BM_ParsegenFile", &numora::kCore},
                                      std::pair{"BM_ParsegenFilePlainHost", &numora::kPlain}})
      benchmark::RegisterBenchmark(name, numora::BM_ParsegenFile, text, host)
          ->Unit(benchmark::kMillisecond)
          ->MeasureProcessCPUTime()
          ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
