// Fuzz target: open an arbitrary container, enumerate it and read every resource; then open
// it for writing, add a resource and update it, and require that an update that succeeds
// leaves a container that opens again.
#include <cstdlib>
#include <memory>
#include <vector>

#include "memory/memory.h"
#include "resources/resfile.h"
#include "services/services.h"

namespace {

// Walks types and resources by their 1-based indexes and skips any index whose lookup fails. It
// sums every data byte into a volatile so the reads cannot be dropped, then also looks up string 1
// of the resource and looks the resource up again by its own name.
void ReadEverything(DKResFile& file) {
  int32 types = 0;
  if (file.RCountTypes(&types)) return;
  for (int32 t = 1; t <= types; ++t) {
    uint32 type = 0;
    int32 count = 0;
    if (file.RGetIndType(&type, t) || file.RCount(type, &count)) continue;
    for (int32 i = 1; i <= count; ++i) {
      Resource* r = nullptr;
      uint8 name[256];
      int32 id = 0;
      if (file.RGetInd(type, i, &r) || r->GetInfo(&id, nullptr, name)) continue;
      volatile uint8 sink = 0;
      const uint8* data = r->DataPtr();
      for (uint32 b = 0; b < r->Size(); ++b) sink = sink + data[b];
      ConstPStr s = nullptr;
      file.RGetIndString(&s, id, 1, type);
      Resource* named = nullptr;
      file.RGetNamed(type, name, &named);
    }
  }
}

}  // namespace

// The memory manager service is started once, before any input is run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  gMemoryManagerService.Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const std::vector<uint8> input(bytes, bytes + size);
  // The same bytes are opened twice, differing only in MemResIO's third argument; an opening that
  // fails is simply skipped.
  for (bool image : {false, true}) {
    DKResFile file;
    if (file.ROpen(std::make_unique<MemResIO>(input, true, image)) == kNoErr) ReadEverything(file);
  }
  auto store = std::make_unique<MemResIO>(input, false);
  // A raw pointer is kept because the file takes ownership of the store, and the bytes written by
  // the update are read back through it.
  MemResIO* io = store.get();
  DKResFile file;
  if (file.ROpen(std::move(store)) != kNoErr) return 0;
  ReadEverything(file);
  // Adds id 1 under a fresh type, removes the first entry of that type, then adds id 2. If
  // RUpdateFile succeeds, the bytes must open again, or the run aborts.
  file.RAddData("fuzz", 4, 0x7A7A7A7A, 1, reinterpret_cast<ConstPStr>("\x04name"));
  Resource* r = nullptr;
  if (file.RGetInd(0x7A7A7A7A, 1, &r) == kNoErr && file.RRemove(r) == kNoErr)
    file.RAddData("again", 5, 0x7A7A7A7A, 2, nullptr);
  if (file.RUpdateFile() != kNoErr) return 0;
  DKResFile reopened;
  if (reopened.ROpen(std::make_unique<MemResIO>(io->Bytes(), true)) != kNoErr) std::abort();
  ReadEverything(reopened);
  return 0;
}
