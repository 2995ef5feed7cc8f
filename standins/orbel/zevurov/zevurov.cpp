// The stand-in value library's shared state: live objects, the dictionary-read fault switch,
// and the release of memory it hands out.
#include <cstdlib>

#include "guts.h"
#include "zevurov_testing.h"

namespace kv::hbq::zevurov {

std::atomic<int32_t> gLiveObjects{0};

namespace {
std::atomic<uint32_t> gFailingReads{0};
}

void CheckDictionaryRead() {
  uint32_t left = gFailingReads.load();
  while (left > 0) {
    if (gFailingReads.compare_exchange_weak(left, left - 1)) throw KeyErrorException();
  }
}

}  // namespace kv::hbq::zevurov

extern "C" {

void wqd_free(void* memory) { std::free(memory); }

void ZevurovFailDictionaryReads(uint32_t count) { kv::hbq::zevurov::gFailingReads = count; }

int32_t ZevurovLiveObjects() { return kv::hbq::zevurov::gLiveObjects.load(); }

}  // extern "C"
