// OrbelURL parse and print of typical URLs, in URLs per second, beside copying the same texts.
#include <benchmark/benchmark.h>

#include <vector>

#include "url/orbelurl.h"

namespace {

using kv::hbq::OrbelURL;
using kv::hbq::WString;

std::vector<WString> TypicalURLs() {
  return {
      WString(u"\\\\localhost\\Dravik\\Untitled Library\\Variable1"),
      WString(u"\\\\.\\Plant Process\\Line 3\\Pressure"),
      WString(u"\\\\10.0.0.5\\Dravik\\Shared Variables\\'Flow.Rate'"),
      WString(u"\\\\scada-host.example.net\\Process\\Tanks\\Tank2.Level"),
      WString(u"\\Library\\Folder\\Variable"),
      WString(u"..\\Sibling\\Variable"),
      WString(u"Variable"),
      WString(u"\\\\host\\proc\\a.b\\c"),
  };
}

void ParseAndPrint(benchmark::State& state) {
  std::vector<WString> urls = TypicalURLs();
  for (auto _ : state) {
    for (const WString& text : urls) {
      OrbelURL url(text);
      WString printed = url.GetString();
      benchmark::DoNotOptimize(printed.c_str());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(urls.size()));
}
BENCHMARK(ParseAndPrint);

// The reference: two copies of each text, the allocations a parse and a print cannot avoid.
void CopyTwice(benchmark::State& state) {
  std::vector<WString> urls = TypicalURLs();
  for (auto _ : state) {
    for (const WString& text : urls) {
      WString first(text);
      WString second(first);
      benchmark::DoNotOptimize(second.c_str());
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(urls.size()));
}
BENCHMARK(CopyTwice);

}  // namespace
