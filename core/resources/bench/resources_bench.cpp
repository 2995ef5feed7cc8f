// Resource containers on disk: opening one of 10,000 resources and reading them all, against
// reading the same file whole with read; and adding n resources to a new file and closing it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "memory/memory.h"
#include "paths/fpath.h"
#include "paths/posixnames.h"
#include "resources/resmanager.h"
#include "services/services.h"

namespace {

constexpr int32 kResources = 10000;
constexpr uint32 kResourceSize = 100;
constexpr uint32 kTypes[4] = {0x41414141, 0x42424242, 0x43434343, 0x44444444};

std::string NativeName(const char* what) {
  return (std::filesystem::temp_directory_path() /
          ("dk-rsrc-bench-" + std::string(what) + "-" + std::to_string(getpid())))
      .string();
}

// The path of a native file name; the caller releases it.
Path PathOf(const std::string& native) {
  static const bool started = [] {
    if (gResourceManagerService.Start() != kNoErr) return false;
    std::atexit([] { gResourceManagerService.Stop(); });
    return true;
  }();
  if (!started) std::abort();
  const std::string windowsName = dk::posix::WindowsNameOf(native);
  Path p = nullptr;
  if (FTextToPath(windowsName.data(), int32(windowsName.size()), &p) != kNoErr) std::abort();
  return p;
}

// Creates a container of n resources of kResourceSize bytes, spread over `types` types.
void MakeContainer(Path path, int32 n, int32 types = 4) {
  if (RCreateFile(path, 1, 0x4B525644, 0x42534B44, 0)) std::abort();
  ResRefnum refnum = 0;
  if (ROpenFile(path, 0, &refnum, nullptr, nullptr)) std::abort();
  for (int32 i = 0; i < n; ++i) {
    DSHandle h = DSNewHClr(kResourceSize);
    if (RAdd(h, refnum, kTypes[i % types], i, nullptr)) std::abort();
  }
  if (RCloseFile(refnum)) std::abort();
}

const std::string& ReadFileName() {
  static const std::string name = [] {
    const std::string native = NativeName("read");
    Path p = PathOf(native);
    MakeContainer(p, kResources);
    FReleasePath(&p);
    std::atexit([] { std::remove(NativeName("read").c_str()); });
    return native;
  }();
  return name;
}

void BM_OpenAndReadEveryResource(benchmark::State& state) {
  Path p = PathOf(ReadFileName());
  for (auto _ : state) {
    ResRefnum refnum = 0;
    if (ROpenFile(p, 1, &refnum, nullptr, nullptr)) std::abort();
    for (uint32 type : kTypes) {
      int32 count = 0;
      RCount(refnum, type, &count);
      for (int32 i = 1; i <= count; ++i) {
        DSHandle h = nullptr;
        if (RGetInd(refnum, type, i, &h)) std::abort();
        benchmark::DoNotOptimize(**h);
      }
    }
    RCloseFile(refnum);
  }
  FReleasePath(&p);
}
BENCHMARK(BM_OpenAndReadEveryResource)->Unit(benchmark::kMillisecond);

void BM_ReadWholeFile(benchmark::State& state) {
  const std::string& name = ReadFileName();
  std::vector<char> buffer(std::filesystem::file_size(name));
  for (auto _ : state) {
    const int fd = ::open(name.c_str(), O_RDONLY);
    if (::read(fd, buffer.data(), buffer.size()) != ssize_t(buffer.size())) std::abort();
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

void BM_AddResourcesAndClose(benchmark::State& state) {
  const std::string native = NativeName("add");
  Path p = PathOf(native);
  for (auto _ : state) MakeContainer(p, int32(state.range(0)));
  state.SetComplexityN(state.range(0));
  FReleasePath(&p);
  std::remove(native.c_str());
}
BENCHMARK(BM_AddResourcesAndClose)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// The same with one type and ascending ids: every entry goes to the end of the only
// reference list, so no list behind it moves.
void BM_AddResourcesOfOneTypeAndClose(benchmark::State& state) {
  const std::string native = NativeName("add1");
  Path p = PathOf(native);
  for (auto _ : state) MakeContainer(p, int32(state.range(0)), 1);
  state.SetComplexityN(state.range(0));
  FReleasePath(&p);
  std::remove(native.c_str());
}
BENCHMARK(BM_AddResourcesOfOneTypeAndClose)
    ->Arg(1000)->Arg(10000)->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
