// Large handle blocks natively: made or grown, their pages are present at once and advised for
// huge pages, and the bytes they held are kept.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "memory/memory.h"

namespace {

constexpr uint32 kMiB = 1u << 20;

uintptr_t PageSize() { return static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)); }

// The whole pages inside [data, data + size) that are not present in memory; -1 when mincore
// refuses the range.
long AbsentPages(const void* data, size_t size) {
  const uintptr_t page = PageSize();
  const uintptr_t start = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  std::vector<unsigned char> present((end - start) / page);
  if (mincore(reinterpret_cast<void*>(start), end - start, present.data()) != 0) return -1;
  long absent = 0;
  for (unsigned char p : present) absent += (p & 1) ? 0 : 1;
  return absent;
}

// The VmFlags words of the mapping that holds the address, from /proc/self/smaps.
std::vector<std::string> VmFlagsAt(const void* address) {
  const uintptr_t at = reinterpret_cast<uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    uintptr_t low = 0, high = 0;
    char dash = 0;
    std::istringstream head(line);
    if (head >> std::hex >> low >> dash >> high && dash == '-') {
      inside = low <= at && at < high;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      std::istringstream words(line.substr(8));
      std::vector<std::string> flags;
      for (std::string w; words >> w;) flags.push_back(w);
      return flags;
    }
  }
  return {};
}

bool Has(const std::vector<std::string>& words, const std::string& word) {
  for (const std::string& w : words)
    if (w == word) return true;
  return false;
}

uint8 Pattern(size_t i) { return static_cast<uint8>(i * 131 + 7); }

TEST(DataZoneLargeBlocks, PagesArePresentAdvisedForHugePagesAndTheBytesKept) {
  struct Case {
    const char* name;
    uint32 first;  // 0: the handle is made at its final size
    uint32 final;
    bool clear;
  };
  const std::vector<Case> cases = {
      {"new", 0, 8 * kMiB, false},
      {"new, cleared", 0, 8 * kMiB, true},
      {"grown from a small handle", 64, 8 * kMiB, false},
      {"grown from a large handle", 5 * kMiB, 12 * kMiB, false},
  };
  const bool hugePagesBuiltIn = std::filesystem::exists("/sys/kernel/mm/transparent_hugepage");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DSHandle h = nullptr;
    if (c.first) {
      h = DSNewHandle(c.first);
      ASSERT_NE(h, nullptr);
      for (uint32 i = 0; i < c.first; ++i) (*h)[i] = Pattern(i);
      ASSERT_EQ(DSSetHandleSize(h, c.final), kNoErr);
    } else {
      h = c.clear ? DSNewHClr(c.final) : DSNewHandle(c.final);
      ASSERT_NE(h, nullptr);
    }
    ASSERT_EQ(DSHandleByteSize(h), c.final);
    EXPECT_EQ(AbsentPages(*h, c.final), 0);
    if (hugePagesBuiltIn) {
      EXPECT_TRUE(Has(VmFlagsAt(*h + c.final / 2), "hg"));
    }

    uint32 wrong = 0;
    for (uint32 i = 0; i < c.first; ++i) wrong += (*h)[i] != Pattern(i);
    if (c.clear) {
      for (uint32 i = 0; i < c.final; ++i) wrong += (*h)[i] != 0;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(DSDisposeHandle(h), kNoErr);
  }
}

}  // namespace
