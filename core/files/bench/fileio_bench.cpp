// FMRead and FMWrite of a 256 MB file in 1 MB pieces, against plain read and write of the
// same pieces on the same file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/filemanager.h"
#include "paths/fpath.h"
#include "paths/posixnames.h"

namespace {

// Pieces of 1 MB, 256 of them, so each pass moves 256 MB.
constexpr int32 kPiece = 1 << 20;
constexpr int32 kPieces = 256;

const std::string& NativeName() {
  // The process id in the name keeps concurrent runs on separate files; the name is built only
  // once.
  static const std::string name =
      (std::filesystem::temp_directory_path() / ("dk-fileio-bench-" + std::to_string(getpid()))).string();
  return name;
}

std::vector<char>& Piece() {
  // One buffer serves every read and write, so reads overwrite the bytes that later writes send.
  static std::vector<char> piece(kPiece, 'b');
  return piece;
}

// The 256 MB file, made once; removed at exit.
void MakeFile() {
  // The static initializer runs the lambda once per process, however many benchmarks call
  // MakeFile; a short write aborts the run, and the file is removed at exit.
  static bool made = [] {
    const int fd = ::open(NativeName().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int32 i = 0; i < kPieces; ++i) {
      if (::write(fd, Piece().data(), kPiece) != kPiece) std::abort();
    }
    ::close(fd);
    std::atexit([] { std::remove(NativeName().c_str()); });
    return true;
  }();
  (void)made;
}

FMFile OpenWithFM(int32 access) {
  Path p = nullptr;
  // The file manager takes Windows names, so the native name is converted before it becomes a
  // Path; the Path is released once the file is open.
  const std::string windowsName = dk::posix::WindowsNameOf(NativeName());
  FTextToPath(windowsName.data(), static_cast<int32>(windowsName.size()), &p);
  FMFile f = nullptr;
  if (FMOpen(&f, p, access, kFMDenyNone) != kNoErr) std::abort();
  FReleasePath(&p);
  return f;
}

void BM_FMRead(benchmark::State& state) {
  MakeFile();
  FMFile f = OpenWithFM(kFMRead);
  for (auto _ : state) {
    // Each iteration seeks to the start so that it covers the whole file again; the results of the
    // calls are not checked.
    FMSeek(f, 0, kFMFromStart);
    for (int32 i = 0; i < kPieces; ++i) {
      int32 n = 0;
      FMRead(f, kPiece, &n, Piece().data());
    }
  }
  FMClose(f);
  // Bytes processed are the iterations times 256 MB.
  state.SetBytesProcessed(state.iterations() * int64_t{kPiece} * kPieces);
}

void BM_PlainRead(benchmark::State& state) {
  MakeFile();
  const int fd = ::open(NativeName().c_str(), O_RDONLY);
  for (auto _ : state) {
    ::lseek(fd, 0, SEEK_SET);
    for (int32 i = 0; i < kPieces; ++i) benchmark::DoNotOptimize(::read(fd, Piece().data(), kPiece));
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * int64_t{kPiece} * kPieces);
}

void BM_FMWrite(benchmark::State& state) {
  MakeFile();
  // kFMWrite opens the existing file without cutting it, as O_WRONLY without O_TRUNC does below,
  // so both writers overwrite in place.
  FMFile f = OpenWithFM(kFMWrite);
  for (auto _ : state) {
    FMSeek(f, 0, kFMFromStart);
    for (int32 i = 0; i < kPieces; ++i) {
      int32 n = 0;
      FMWrite(f, kPiece, &n, Piece().data());
    }
  }
  FMClose(f);
  state.SetBytesProcessed(state.iterations() * int64_t{kPiece} * kPieces);
}

void BM_PlainWrite(benchmark::State& state) {
  MakeFile();
  const int fd = ::open(NativeName().c_str(), O_WRONLY);
  for (auto _ : state) {
    ::lseek(fd, 0, SEEK_SET);
    for (int32 i = 0; i < kPieces; ++i) benchmark::DoNotOptimize(::write(fd, Piece().data(), kPiece));
  }
  ::close(fd);
  state.SetBytesProcessed(state.iterations() * int64_t{kPiece} * kPieces);
}

}  // namespace

// Each benchmark runs for at least 2 seconds and reports in milliseconds.
BENCHMARK(BM_FMRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FMWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
