// The tests' host.
#include "modulehost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "binding/tests/hostprocess.h"

namespace dk::codeshell::testing {
namespace {

using kv::hbq::osdep::FindSymbol;

// Looks up an export and casts it to F. A missing one is recorded as a non-fatal failure and left
// null, so the other lookups still run.
template <typename F>
void Find(kv::hbq::osdep::ModuleHandle module, F* out, const char* name) {
  *out = reinterpret_cast<F>(FindSymbol(module, name));
  if (!*out) ADD_FAILURE() << "missing export " << name;
}

}  // namespace

// A function-local static, so the engine is loaded and looked up once per test program. If the
// load fails, every routine pointer stays null.
const EngineApi& Engine() {
  static const EngineApi api = [] {
    EngineApi a{};
    a.module = kv::hbq::dk::testing::LoadLibraryAt(DKRT_FILE);
    if (!a.module) {
      ADD_FAILURE() << "cannot load " << DKRT_FILE;
      return a;
    }
    Find(a.module, &a.CallCount, "DkrtTest_CallCount");
    Find(a.module, &a.FailNext, "DkrtTest_FailNext");
    Find(a.module, &a.FireCleanup, "DkrtTest_FireCleanup");
    Find(a.module, &a.CleanupProcCount, "DkrtTest_CleanupProcCount");
    Find(a.module, &a.LiveAppHandles, "DkrtTest_LiveAppHandles");
    Find(a.module, &a.LiveDataHandles, "DkrtTest_LiveDataHandles");
    Find(a.module, &a.FailHeapRequests, "DkrtTest_FailHeapRequests");
    Find(a.module, &a.NewOccurrence, "DkrtTest_NewOccurrence");
    Find(a.module, &a.WaitOccurrence, "DkrtTest_WaitOccurrence");
    Find(a.module, &a.DisposeOccurrence, "DkrtTest_DisposeOccurrence");
    Find(a.module, &a.SetNodeTypeDescriptor, "DkrtTest_SetNodeTypeDescriptor");
    Find(a.module, &a.DiagnosticCount, "DkrtTest_DiagnosticCount");
    Find(a.module, &a.LastDiagnostic, "DkrtTest_LastDiagnostic");
    Find(a.module, &a.DSNewHClr, "DSNewHClr");
    Find(a.module, &a.DSDisposeHandle, "DSDisposeHandle");
    Find(a.module, &a.CopyString, "CopyString");
    return a;
  }();
  return api;
}

// The block is kLStrHeaderSize plus the text's length, so "abc" needs the header plus 3 bytes. The
// text is copied without a terminator and cnt gives its length.
LStrHandle NewString(const std::string& text) {
  LStrHandle string = reinterpret_cast<LStrHandle>(
      Engine().DSNewHClr(static_cast<uint32>(kLStrHeaderSize + text.size())));
  (*string)->cnt = static_cast<int32>(text.size());
  std::memcpy((*string)->str, text.data(), text.size());
  return string;
}

// A null handle or block reads as empty text. The length comes from cnt, not from a terminator.
std::string Text(LStrHandle string) {
  if (!string || !*string) return {};
  return std::string(reinterpret_cast<const char*>((*string)->str), static_cast<std::size_t>((*string)->cnt));
}

void DisposeString(LStrHandle string) { Engine().DSDisposeHandle(reinterpret_cast<UHandle>(string)); }

std::vector<std::string> Texts(rt::Array1DHandle<LStrHandle> array) {
  std::vector<std::string> texts;
  if (!array || !*array) return texts;
  for (int32 i = 0; i < (*array)->dimSize; ++i) texts.push_back(Text((*array)->elements[i]));
  return texts;
}

// Every element slot up to the block's end: elements beyond the count may hold strings too.
void DisposeStrings(rt::Array1DHandle<LStrHandle>* array) {
  // Setting *array to null after disposal means a later call, such as the node's destructor, finds
  // nothing left to free.
  if (!*array) return;
  for (int32 i = 0; i < (**array)->dimSize; ++i) DisposeString((**array)->elements[i]);
  Engine().DSDisposeHandle(reinterpret_cast<UHandle>(*array));
  *array = nullptr;
}

// Modules are cached by path in a static map. A failed load is cached too, so it is reported only
// once. A module without GetDKSBHeader gets a null header.
const LoadedModule& Module(const char* path) {
  static std::map<std::string, LoadedModule> loaded;
  auto found = loaded.find(path);
  if (found != loaded.end()) return found->second;
  LoadedModule m{};
  m.module = kv::hbq::dk::testing::LoadLibraryAt(path);
  if (!m.module) {
    ADD_FAILURE() << "cannot load " << path;
  } else {
    auto getHeader = reinterpret_cast<DKSBHeader* (*)()>(FindSymbol(m.module, "GetDKSBHeader"));
    m.header = getHeader ? getHeader() : nullptr;
    // The module is told which engine hosts it before any test calls its routines.
    if (auto setHost = reinterpret_cast<void (*)(void*)>(FindSymbol(m.module, "SetDKRTModule"))) {
      setHost(Engine().module);
    }
  }
  // Map nodes do not move, so the returned reference stays valid as other paths are added.
  return loaded.emplace(path, m).first->second;
}

void ModuleTest::SetUp() {
  // The node's type descriptor is set before Load, and the handle count is taken before Load, so
  // TearDown compares the whole load and unload.
  useNode_();
  before_ = LiveHandles();
  ASSERT_EQ(module_.Load(), 0);
}

void ModuleTest::TearDown() {
  EXPECT_EQ(module_.Unload(), 0);
  EXPECT_EQ(LiveHandles(), before_);
  EXPECT_EQ(Engine().CleanupProcCount(), 0);
}

int32 LoadWithEachHeapRequestFailing(const LoadedModule& module) {
  const HandleCount before = LiveHandles();
  int32 failures = 0;
  // skip 0 fails the first heap request and skip 11 fails the twelfth. Heap failures are switched
  // off again right after Load, so Unload and the handle count run normally. A load that succeeds
  // is unloaded so that the next round starts from the same state.
  for (int32 skip = 0; skip < 12; ++skip) {
    Engine().FailHeapRequests(skip, 1);
    const MgErr err = module.Load();
    Engine().FailHeapRequests(0, 0);
    if (err == 0) {
      module.Unload();
    } else {
      ++failures;
    }
    EXPECT_EQ(LiveHandles(), before) << skip;
  }
  return failures;
}

HandleCount LiveHandles() { return {Engine().LiveDataHandles(), Engine().LiveAppHandles()}; }

// Layout: a uint16 total size at 0, an int16 terminal count at 4, then one entry per terminal. A
// scalar entry is 4 bytes. Example: one kNumber gives 10 bytes, with td[0] = 10 and td[4] = 1.
std::vector<uint8> NodeTypeDescriptor(const std::vector<Terminal>& terminals) {
  std::vector<uint8> td(6, 0);
  const int16 n = static_cast<int16>(terminals.size());
  std::memcpy(&td[4], &n, sizeof n);
  for (const Terminal& t : terminals) {
    std::vector<uint8> one = {4, 0, t.code, 0};
    // An array: int16 dimensions 1 at 4, int32 dimension size -1 at 6, the element's at 10.
    if (t.element) one = {14, 0, t.code, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, t.element, 0};
    td.insert(td.end(), one.begin(), one.end());
  }
  // The size is written last because it is known only once every entry has been added. Both
  // integers are copied in native byte order.
  const uint16 size = static_cast<uint16>(td.size());
  std::memcpy(&td[0], &size, sizeof size);
  return td;
}

}  // namespace dk::codeshell::testing
