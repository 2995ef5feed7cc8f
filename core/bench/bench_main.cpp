// The entry point of the core's benchmarks: starts the data zone and the path and file
// managers as codepacker does, and makes the process multithreaded before anything is measured.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

#include "services/services.h"

int main(int argc, char** argv) {
  if (gMemoryManagerService.Start() != kNoErr || gPathManagerService.Start() != kNoErr ||
      gFileManagerService.Start() != kNoErr) {
    std::fprintf(stderr, "core_bench: the memory, path or file manager did not start\n");
    return 1;
  }
  // A host process always runs several threads, and glibc leaves the interlocked
  // instructions out of std::mutex and malloc while a process has only one: that would
  // measure the references without their locks.
  std::thread([] {}).join();

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
