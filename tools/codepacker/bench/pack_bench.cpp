// Packing a 100 MB library into a ".dsb" against copying the same file with cp and with
// dd in 8 MB blocks synced to disk (the reference the packing is held to), all run as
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

// Runs the program once per iteration and reports its peak memory.
void RunEach(benchmark::State& state, const std::vector<std::string>& args, const char* failure) {
  long peak = 0;
  for (auto _ : state) {
    peak = RunChild(args);
    if (peak < 0) state.SkipWithError(failure);
  }
  Report(state, peak);
}

void BM_CopyWithCp(benchmark::State& state) {
  const fs::path dir = Folder();
  RunEach(state, {"cp", (dir / "big.dll").string(), (dir / "copy.dll").string()}, "cp failed");
}

void BM_CopyWithDd(benchmark::State& state) {
  const fs::path dir = Folder();
  RunEach(state,
          {"dd", "if=" + (dir / "big.dll").string(), "of=" + (dir / "copy.dll").string(), "bs=8M", "conv=fsync"},
          "dd failed");
}

void BM_PackWithCodepacker(benchmark::State& state) {
  const fs::path dir = Folder();
  std::string windowsDir = "Z:" + dir.string() + "/";
  for (char& c : windowsDir)
    if (c == '/') c = '\\';
  RunEach(state, {CODEPACKER_PROGRAM, "-c", "big", "-d", windowsDir}, "codepacker failed");
}

}  // namespace

BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CopyWithDd)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackWithCodepacker)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_MAIN();
