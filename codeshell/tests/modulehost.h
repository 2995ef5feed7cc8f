// The tests' host: the stand-in engine and a module loaded as Dravik loads them, the engine's
// test API, host strings and arrays, and the calling node's type descriptor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/dktypes.h"
#include "dkrt_testing.h"
#include "osdep/modules.h"
#include "shell/dksbheader.h"
#include "shell/runtimecalls.h"

namespace dk::codeshell::testing {

// The flags bit a waiting node sets when it calls again while its wait goes on.
inline constexpr int32 kWaiting = 2;

struct EngineApi {
  kv::hbq::osdep::ModuleHandle module;
  decltype(&DkrtTest_CallCount) CallCount;
  decltype(&DkrtTest_FailNext) FailNext;
  decltype(&DkrtTest_FireCleanup) FireCleanup;
  decltype(&DkrtTest_CleanupProcCount) CleanupProcCount;
  decltype(&DkrtTest_LiveAppHandles) LiveAppHandles;
  decltype(&DkrtTest_LiveDataHandles) LiveDataHandles;
  decltype(&DkrtTest_FailHeapRequests) FailHeapRequests;
  decltype(&DkrtTest_NewOccurrence) NewOccurrence;
  decltype(&DkrtTest_WaitOccurrence) WaitOccurrence;
  decltype(&DkrtTest_DisposeOccurrence) DisposeOccurrence;
  decltype(&DkrtTest_SetNodeTypeDescriptor) SetNodeTypeDescriptor;
  decltype(&DkrtTest_DiagnosticCount) DiagnosticCount;
  decltype(&DkrtTest_LastDiagnostic) LastDiagnostic;
  UHandle (*DSNewHClr)(uint32 size);
  MgErr (*DSDisposeHandle)(UHandle handle);
  rt::CopyStringFn* CopyString;
};

// The engine, loaded once for the test program.
const EngineApi& Engine();

// A host string made by the engine, its text, and disposing of one.
LStrHandle NewString(const std::string& text);
std::string Text(LStrHandle string);
void DisposeString(LStrHandle string);
// The texts of a host array of strings, and disposing of it with its strings.
std::vector<std::string> Texts(rt::Array1DHandle<LStrHandle> array);
void DisposeStrings(rt::Array1DHandle<LStrHandle>* array);

// A module loaded once for the test program, told which engine is its host.
struct LoadedModule {
  kv::hbq::osdep::ModuleHandle module;
  DKSBHeader* header;

  template <typename F>
  F* Routine(int32 slot) const {
    return reinterpret_cast<F*>(reinterpret_cast<void (*)()>(header->table->routines[slot]));
  }
  MgErr Load() const { return Routine<MgErr()>(kLoadSlot)(); }
  MgErr Unload() const { return Routine<MgErr()>(kUnloadSlot)(); }
};
const LoadedModule& Module(const char* path);

// The handles the engine holds: a module's lifetime must end with those it began with.
struct HandleCount {
  int32 data;
  int32 app;
  bool operator==(const HandleCount&) const = default;
};
HandleCount LiveHandles();

// A module loaded for each test with its node's type descriptor in use; unloading must leave
// the engine holding just the handles and cleanup procedures it held before.
class ModuleTest : public ::testing::Test {
 protected:
  ModuleTest(const LoadedModule& module, void (*useNode)()) : module_(module), useNode_(useNode) {}
  void SetUp() override;
  void TearDown() override;

 private:
  const LoadedModule& module_;
  void (*useNode_)();
  HandleCount before_{};
};

// Loads and unloads the module with each of the first heap requests failing in turn: a load
// either works or answers nonzero, and leaves nothing behind. Answers the failed loads.
int32 LoadWithEachHeapRequestFailing(const LoadedModule& module);

// A terminal's type: its code and, for an array of one dimension, its element's code.
struct Terminal {
  uint8 code;
  uint8 element = 0;
};
inline constexpr Terminal kNumber{0x03};
inline constexpr Terminal kString{0x30};
inline constexpr Terminal kRefnums{0x40, 0x07};
inline constexpr Terminal kStrings{0x40, 0x30};

// The type descriptor of a node with these terminals.
std::vector<uint8> NodeTypeDescriptor(const std::vector<Terminal>& terminals);

}  // namespace dk::codeshell::testing
