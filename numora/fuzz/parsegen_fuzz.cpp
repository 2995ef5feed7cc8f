// libFuzzer target: parsegen over arbitrary bytes. Each input is parsed twice; the parse must
// not crash, must give the same outputs both times, and must leave no host handle behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "driver.h"
#include "memory/memory.h"
#include "nodetable.h"
#include "services/services.h"

namespace {

std::set<DSHandle> gLive;

DSHandle NewHandle(uint32 size) {
  DSHandle h = DSNewHandle(size);
  if (h) gLive.insert(h);
  return h;
}

MgErr DisposeHandle(DSHandle h) {
  gLive.erase(h);
  return DSDisposeHandle(h);
}

const numora::HostMemory kMemory{NewHandle, DSSetHandleSize, DSCheckHandle, DisposeHandle,
                                 MoveBlock};

std::string Text(LStrHandle h) {
  return h ? std::string(reinterpret_cast<char*>((*h)->str), static_cast<size_t>((*h)->cnt))
           : std::string();
}

// Everything one parsegen call gave, with the node table's handles replaced by their contents.
struct Result {
  int32 code = 0, negated = 0;
  uint8 flag = 0;
  std::string tree, comment, error;
  std::vector<std::string> records;
  bool operator==(const Result&) const = default;
};

Result ParseAndFree(const uint8_t* data, size_t size) {
  LStrHandle script = reinterpret_cast<LStrHandle>(NewHandle(static_cast<uint32>(size + 4)));
  (*script)->cnt = static_cast<int32>(size);
  if (size) std::memcpy((*script)->str, data, size);
  LStrHandle tree = nullptr, comment = nullptr, error = nullptr;
  DSHandle table = nullptr;
  Result r;
  numora::ParseRequest request{&script, &tree, &comment, &r.code, &r.negated, &error, &r.flag,
                               &table};
  numora::ParseScript(request, kMemory);
  r.tree = Text(tree);
  r.comment = Text(comment);
  r.error = Text(error);
  if (table) {
    int32 n = 0;
    std::memcpy(&n, *table, 4);
    for (int32 i = 0; i < n; ++i) {
      uint8* rec = *table + numora::kNodeTableHeader + i * numora::record::kSize;
      DSHandle children, text;
      std::memcpy(&children, rec + numora::record::kChildIds, sizeof children);
      std::memcpy(&text, rec + numora::record::kText, sizeof text);
      std::string bytes(reinterpret_cast<char*>(rec), numora::record::kSize);
      std::memset(&bytes[numora::record::kChildIds], 0, 2 * sizeof(DSHandle));
      bytes += std::string(reinterpret_cast<char*>(*children), DSHandleByteSize(children));
      bytes += Text(reinterpret_cast<LStrHandle>(text));
      r.records.push_back(bytes);
      DisposeHandle(children);
      DisposeHandle(text);
    }
  }
  for (DSHandle h : {reinterpret_cast<DSHandle>(script), reinterpret_cast<DSHandle>(tree),
                     reinterpret_cast<DSHandle>(comment), reinterpret_cast<DSHandle>(error),
                     table})
    if (h) DisposeHandle(h);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gMemoryManagerService.Start();
  // The lexer reports each unexpected character on the standard error stream; fuzz inputs are
  // full of them.
  std::cerr.rdbuf(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result first = ParseAndFree(data, size);
  const Result second = ParseAndFree(data, size);
  if (!(first == second) || !gLive.empty()) std::abort();
  if (size > 0 && first.code != -first.negated) std::abort();
  return 0;
}
