// The printf engine against snprintf on typical diagnostic messages, and NumToText of doubles
// in the default formats against std::to_chars. Each pair runs the same inputs.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "format/numtotext.h"
#include "format/printf.h"
#include "numeric/numtypes.h"

namespace {

struct Message {
  const char* file;
  int32 line;
  uint32 code;  // a four-character code, as the resource manager reports them
  int32 count;
};

const Message kMessages[] = {
    {"resfile.cpp", 412, 0x50534B44, 3},
    {"fmfile.cpp", 97, 0x54414C50, 12045},
    {"memory.cpp", 1207, 0x4E494320, -1},
    {"codepacker.cpp", 58, 0x4B535244, 2147483647},
};

// "%4c" writes the four bytes of a code in memory order, as "%.4s" of the code's bytes does.
void BM_FormatToBuffer_Diagnostic(benchmark::State& state) {
  char out[512];
  for (auto _ : state) {
    for (const Message& m : kMessages) {
      const int32 n = FormatToBufferF(out, sizeof out, "%s(%d): resource '%4c' id %d not found, %d left",
                                      m.file, m.line, m.code, m.line * 3, m.count);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_FormatToBuffer_Diagnostic);

void BM_Snprintf_Diagnostic(benchmark::State& state) {
  char out[512];
  for (auto _ : state) {
    for (const Message& m : kMessages) {
      const int n = std::snprintf(out, sizeof out, "%s(%d): resource '%.4s' id %d not found, %d left", m.file,
                                  static_cast<int>(m.line), reinterpret_cast<const char*>(&m.code),
                                  static_cast<int>(m.line * 3), static_cast<int>(m.count));
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(out);
    }
  }
}
BENCHMARK(BM_Snprintf_Diagnostic);

std::vector<double> SampleDoubles() {
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> mantissa(1.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  std::vector<double> values(1000);
  for (double& v : values) v = mantissa(random) * std::pow(10.0, exponent(random));
  return values;
}

// "%g" passes format code 7: seven significant digits in exponent notation.
void BM_NumToText_Exponent7(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles();
  char out[256];
  for (auto _ : state) {
    for (const double& v : values) benchmark::DoNotOptimize(NumToText(&v, kNumFloat64, 7, out, sizeof out, '.'));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_NumToText_Exponent7);

void BM_ToChars_Scientific6(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles();
  char out[256];
  for (auto _ : state) {
    for (const double& v : values)
      benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, v, std::chars_format::scientific, 6));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ToChars_Scientific6);

// "%f" passes format code -6: six digits after the decimal point.
void BM_NumToText_Fixed6(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles();
  char out[256];
  for (auto _ : state) {
    for (const double& v : values) benchmark::DoNotOptimize(NumToText(&v, kNumFloat64, -6, out, sizeof out, '.'));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_NumToText_Fixed6);

void BM_ToChars_Fixed6(benchmark::State& state) {
  const std::vector<double> values = SampleDoubles();
  char out[256];
  for (auto _ : state) {
    for (const double& v : values)
      benchmark::DoNotOptimize(std::to_chars(out, out + sizeof out, v, std::chars_format::fixed, 6));
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(values.size()));
}
BENCHMARK(BM_ToChars_Fixed6);

}  // namespace
