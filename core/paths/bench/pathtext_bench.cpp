// Path text round trips: FTextToPath and back to text, against std::filesystem::path made
// from the same texts and turned back into a string.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "paths/fpath.h"

namespace {

const std::vector<std::string>& Texts() {
  static const std::vector<std::string> texts = {
      "C:\\Program Files\\Dravik\\vi.lib\\Utility\\file.llb\\Open Config Data.vi",
      "C:\\Users\\builder\\Documents\\Projects\\Plant Monitor\\main.vi",
      "D:\\data\\2026\\12\\14\\log-0001.tdms",
      "\\\\fileserver\\share\\instruments\\drivers\\scope.dll",
      "..\\..\\support\\settings.ini",
      "C:\\Windows\\Temp\\dk12345.tmp",
  };
  return texts;
}

// One Path is made before the loop and reused: FTextToPath fills it in place on each round, and it
// is released once when timing ends.
void BM_FTextToPathAndBack(benchmark::State& state) {
  Path p = FEmptyPath(nullptr);
  // A count followed by 512 characters has FPathBuffer's layout (text at offset 4), so it can be
  // passed as one with room for every text in the list.
  struct {
    int32 cnt;
    char str[512];
  } buffer;
  size_t total = 0;
  for (auto _ : state) {
    for (const std::string& text : Texts()) {
      FTextToPath(text.data(), static_cast<int32>(text.size()), &p);
      // The capacity is set again on each round because FPathToBuffer overwrites cnt with the
      // text's length.
      buffer.cnt = sizeof buffer.str;
      FPathToBuffer(p, reinterpret_cast<FPathBuffer*>(&buffer));
      total += buffer.cnt;
      benchmark::DoNotOptimize(buffer.str[0]);
    }
  }
  FReleasePath(&p);
  benchmark::DoNotOptimize(total);
  // Items are counted per text, not per loop round, so the reported rate is path texts per second
  // for both benchmarks.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Texts().size()));
}

void BM_FilesystemPathAndBack(benchmark::State& state) {
  size_t total = 0;
  for (auto _ : state) {
    for (const std::string& text : Texts()) {
      std::filesystem::path p(text);
      std::string back = p.string();
      total += back.size();
      benchmark::DoNotOptimize(back.data());
    }
  }
  benchmark::DoNotOptimize(total);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Texts().size()));
}

}  // namespace

BENCHMARK(BM_FTextToPathAndBack);
BENCHMARK(BM_FilesystemPathAndBack);
