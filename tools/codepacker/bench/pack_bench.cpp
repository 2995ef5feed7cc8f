// Packing a 100 MB library into a ".dsb" against copying the same file with cp, both run as
// programs; the counters give each child's peak memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kLibrarySize = size_t{100} << 20;

const fs::path& Folder() {
  static const fs::path folder = [] {
    fs::path dir = fs::temp_directory_path() / "dk-pack-bench";
    fs::create_directories(dir);
    std::ofstream out(dir / "big.dll", std::ios::binary);
    std::vector<char> block(1 << 20);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + 7);
    for (size_t done = 0; done < kLibrarySize; done += block.size()) out.write(block.data(), block.size());
    return dir;
  }();
  return folder;
}

// Runs a program to its end; its peak resident size in kilobytes, or -1.
long RunChild(const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!freopen("/dev/null", "w", stderr)) _exit(126);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void Report(benchmark::State& state, long peakKb) {
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["library_MB"] = static_cast<double>(kLibrarySize >> 20);
}

void BM_CopyWithCp(benchmark::State& state) {
  const fs::path dir = Folder();
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild({"cp", (dir / "big.dll").string(), (dir / "copy.dll").string()});
    if (peak < 0) state.SkipWithError("cp failed");
  }
  Report(state, peak);
}

void BM_PackWithCodepacker(benchmark::State& state) {
  const fs::path dir = Folder();
  std::string windowsDir = "Z:" + dir.string() + "/";
  for (char& c : windowsDir)
    if (c == '/') c = '\\';
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild({CODEPACKER_PROGRAM, "-c", "big", "-d", windowsDir});
    if (peak < 0) state.SkipWithError("codepacker failed");
  }
  Report(state, peak);
}

}  // namespace

BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackWithCodepacker)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
