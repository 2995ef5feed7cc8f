// Times a forwarded call through the proxy, after resolution, against a direct call of the same
// service function, and prints the ratio of the two. Absolute times depend on the machine (and on
// any emulation under it); the ratio, measured in one run, is the figure.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using OpenFunction = uint32_t(__stdcall*)(uint32_t, uint32_t);

constexpr int kRepetitions = 9;
constexpr uint32_t kCallsPerRepetition = 200000;

std::filesystem::path ownFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::wstring(path, length)).parent_path();
}

// Owns a scratch folder holding the proxy with the service beside it.
class Installation {
 public:
  Installation()
      : folder_(std::filesystem::temp_directory_path() /
                ("seekrelay-bench-" + std::to_string(GetCurrentProcessId()))) {
    const std::filesystem::path fixtures = ownFolder() / "fixtures";
    std::filesystem::create_directories(folder_);
    const auto overwrite = std::filesystem::copy_options::overwrite_existing;
    std::filesystem::copy_file(fixtures / "Seekrelay.dll", proxyPath(), overwrite);
    std::filesystem::copy_file(fixtures / "full" / "Idqcore2.dll", servicePath(), overwrite);
  }
  ~Installation() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  Installation(const Installation&) = delete;
  Installation& operator=(const Installation&) = delete;

  std::filesystem::path proxyPath() const { return folder_ / "Seekrelay.dll"; }
  std::filesystem::path servicePath() const { return folder_ / "Idqcore2.dll"; }

 private:
  std::filesystem::path folder_;
};

double secondsPerTick() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return 1.0 / static_cast<double>(frequency.QuadPart);
}

// Nanoseconds per call of function, over one batch of calls.
double timeCalls(OpenFunction function, double tickSeconds) {
  volatile uint32_t sink = 0;
  LARGE_INTEGER start;
  LARGE_INTEGER stop;
  QueryPerformanceCounter(&start);
  for (uint32_t i = 0; i < kCallsPerRepetition; ++i) sink = sink + function(i, sink);
  QueryPerformanceCounter(&stop);
  return static_cast<double>(stop.QuadPart - start.QuadPart) * tickSeconds * 1e9 /
         kCallsPerRepetition;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main() {
  const Installation installation;
  HMODULE proxy = LoadLibraryW(installation.proxyPath().c_str());
  if (proxy == nullptr) {
    std::fprintf(stderr, "cannot load %s\n", installation.proxyPath().string().c_str());
    return 1;
  }
  const auto forwarded =
      reinterpret_cast<OpenFunction>(reinterpret_cast<void (*)()>(GetProcAddress(proxy, "SkIdOpen")));
  forwarded(0, 0);  // resolves the entry and loads the service
  HMODULE service = GetModuleHandleW(installation.servicePath().c_str());
  if (service == nullptr) {
    std::fprintf(stderr, "the service was not loaded from beside the proxy\n");
    return 1;
  }
  const auto direct = reinterpret_cast<OpenFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(service, "SkiIdOpen")));

  const double tickSeconds = secondsPerTick();
  std::vector<double> directTimes;
  std::vector<double> forwardedTimes;
  // Alternating batches, so that drift in machine speed falls on both alike.
  for (int i = 0; i < kRepetitions; ++i) {
    directTimes.push_back(timeCalls(direct, tickSeconds));
    forwardedTimes.push_back(timeCalls(forwarded, tickSeconds));
  }

  const double directBest = *std::min_element(directTimes.begin(), directTimes.end());
  const double forwardedBest = *std::min_element(forwardedTimes.begin(), forwardedTimes.end());
  std::printf("%d repetitions of %u calls of SkIdOpen / SkiIdOpen\n", kRepetitions,
              kCallsPerRepetition);
  std::printf("direct:    best %8.1f ns/call, median %8.1f ns/call\n", directBest,
              median(directTimes));
  std::printf("forwarded: best %8.1f ns/call, median %8.1f ns/call\n", forwardedBest,
              median(forwardedTimes));
  std::printf("ratio forwarded/direct: best %.3f, median %.3f (goal at most 1.2)\n",
              forwardedBest / directBest, median(forwardedTimes) / median(directTimes));

  FreeLibrary(service);  // the proxy's reference, which it never drops itself
  FreeLibrary(proxy);
  return 0;
}
