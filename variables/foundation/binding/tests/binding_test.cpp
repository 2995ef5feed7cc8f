// Binding host functions: the choice of host module in each lookup, resolution once per cell,
// and the fatal stop, met as a real host would meet a library.
#include "binding/hostbinding.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "binding/hostruntime.h"
#include "binding/tests/engine_fixture.h"
#include "binding/tests/hostprocess.h"

namespace kv::hbq::dk {
namespace {

using osdep::FindLoadedModule;
using osdep::FindSymbol;
using testing::Dkffrt;
using testing::Dkrt;

// Cells start unresolved, take the module stored at their first call, and keep that address when a
// different module is stored later.
TEST(HostBinding, TheStoredModuleIsUsedAndResolvedCellsKeepTheirAddresses) {
  ASSERT_NE(Dkrt(), nullptr);
  ASSERT_NE(Dkffrt(), nullptr);
  HostBinding binding(HostLookup::kMainOrEngine);
  HostFunction<host::DSNewHClrFn> newHClr(binding, "DSNewHClr");
  HostFunction<host::DSDisposeHandleFn> dispose(binding, "DSDisposeHandle");
  HostFunction<host::DSCheckHandleFn> check(binding, "DSCheckHandle");
  HostFunction<host::StrLenFn> strLen(binding, "StrLen");
  // Constructing a cell resolves nothing, so its address is null until the first call.
  EXPECT_EQ(newHClr.Address(), nullptr);

  binding.SetModule(Dkffrt());
  UHandle handle = newHClr(8);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(check(handle), 0);
  dispose(handle);
  // The first call resolved newHClr in dkffrt.dll, the module stored at that moment.
  EXPECT_EQ(newHClr.Address(), FindSymbol(Dkffrt(), "DSNewHClr"));

  binding.SetModule(Dkrt());
  EXPECT_EQ(strLen("four"), 4);
  EXPECT_EQ(strLen.Address(), FindSymbol(Dkrt(), "StrLen"));
  // Storing dkrt.dll afterwards does not move newHClr, which still points into dkffrt.dll.
  EXPECT_EQ(newHClr.Address(), FindSymbol(Dkffrt(), "DSNewHClr"));

  // With nothing stored, the loaded dkrt.dll is the host.
  binding.SetModule(nullptr);
  EXPECT_EQ(binding.FindHostModule(), Dkrt());
  // Fresh cells are needed here because dispose already points into dkffrt.dll. Both new cells
  // resolve in dkrt.dll, so the handle is made and freed by the same engine.
  HostFunction<host::DSNewHandleFn> newHandle(binding, "DSNewHandle");
  UHandle made = newHandle(1);
  EXPECT_EQ(newHandle.Address(), FindSymbol(Dkrt(), "DSNewHandle"));
  HostFunction<host::DSDisposeHandleFn> disposeInEngine(binding, "DSDisposeHandle");
  disposeInEngine(made);
}

// A remembered lookup has no stored module until its first call, then keeps the one it found: here
// the dkrt.dll the fixture loaded.
TEST(HostBinding, TheRememberedLookupKeepsItsFirstAnswer) {
  ASSERT_NE(Dkrt(), nullptr);
  HostBinding binding(HostLookup::kMainOrEngineRemembered);
  HostFunction<host::StrLenFn> strLen(binding, "StrLen");
  EXPECT_EQ(binding.StoredModule(), nullptr);
  EXPECT_EQ(strLen("ab"), 2);
  EXPECT_EQ(binding.StoredModule(), FindLoadedModule("dkrt.dll"));
  EXPECT_EQ(binding.StoredModule(), Dkrt());
  // The wider lookup also accepts dkffrt.dll but prefers dkrt.dll when both are loaded, and
  // FindHostModule alone stores nothing.
  HostBinding wider(HostLookup::kMainOrEitherEngine);
  EXPECT_EQ(wider.FindHostModule(), Dkrt());  // dkrt.dll comes before dkffrt.dll
  EXPECT_EQ(wider.StoredModule(), nullptr);
}

// Every name the engine lists is exported by each build of it, but for the one the partial
// engine leaves out.
TEST(StandInEngine, ExportsEveryListedName) {
  // Only this test loads the partial engine, and it frees it at the end; Dkrt and Dkffrt stay
  // loaded for the whole program.
  osdep::ModuleHandle partial = testing::LoadLibraryAt(DKRT_PARTIAL_FILE);
  ASSERT_NE(partial, nullptr);
  // The list is comma-separated and split by hand. For "A,B", the loop takes "A" (start 0, end 1),
  // then "B" (start 2, end set to 3 at npos), and stops once start passes the size.
  std::string names = DKRT_EXPORT_NAMES;
  int count = 0;
  for (std::size_t start = 0; start < names.size();) {
    std::size_t end = names.find(',', start);
    if (end == std::string::npos) end = names.size();
    std::string name = names.substr(start, end - start);
    start = end + 1;
    ++count;
    EXPECT_NE(FindSymbol(Dkrt(), name.c_str()), nullptr) << name;
    EXPECT_NE(FindSymbol(Dkffrt(), name.c_str()), nullptr) << name;
    // In the partial engine, a name is missing exactly when it is DKRT_PARTIAL_MISSING, so both
    // sides of the comparison must agree for every name.
    EXPECT_EQ(FindSymbol(partial, name.c_str()) == nullptr, name == DKRT_PARTIAL_MISSING) << name;
  }
  // This keeps an empty or truncated list from passing without checking anything.
  EXPECT_GT(count, 40);
  testing::FreeLibraryAt(partial);
}

TEST(StandInEngine, ItsClockCountsSecondsSince1904) {
  auto clock = reinterpret_cast<host::GetFloat64TimeFn*>(FindSymbol(Dkrt(), "GetFloat64Time"));
  ASSERT_NE(clock, nullptr);
  double now = 0;
  clock(&now);
  const double unixNow =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Shifted by the offset between the two epochs, the engine's clock must match the system clock
  // within 60 seconds.
  EXPECT_NEAR(now - 2082844800.0, unixNow, 60.0);
}

// A program that binds host functions, run as the host would start it.
struct ProbeCase {
  // The plain probe, or the one that exports the engine's functions and so is its own host.
  const char* program;
  // As in the probe's usage: the table name, any load= libraries, and optionally post.
  std::vector<std::string> arguments;
  // 1 is the exit code of the fatal stop; 0 means every call resolved.
  int exitCode;
  // Each line is compared with a newline appended, in order, against the whole of the captured
  // output.
  std::vector<std::string> lines;
};

// Each case starts a separate process, so the fatal stop ends only that child and lookups start
// with nothing loaded.
TEST(HostBinding, ProgramsFindTheirHostOrStopWithTheFatalText) {
  const std::string dkrt = std::string("load=") + DKRT_FILE;
  const std::string dkffrt = std::string("load=") + DKFFRT_FILE;
  const std::string partial = std::string("load=") + DKRT_PARTIAL_FILE;
  const std::string notInHost = "Fatal Error: DRAVIK.LIB was not called from a Dravik process.";
  const char* plain = HOSTPROBE_FILE;
  const char* host = HOSTPROBE_EXPORTING_FILE;
  // Tagbind and NumoraFront stop fatally with only dkffrt.dll loaded, while Gridedit's wider
  // lookup finds it. The exporting probe resolves in "main" even when an engine is loaded.
  const ProbeCase cases[] = {
      {plain, {"tagbind"}, 1, {notInHost}},
      {plain, {"tagbind", dkrt, "post"}, 0, {"DSNewHClr dkrt", "PostDKUserEvent dkrt", "PostDKUserEvent answered 1"}},
      {plain, {"tagbind", partial, "post"}, 1,
       {"DSNewHClr dkrt", "Fatal Error: DRAVIK.LIB could not locate \"" DKRT_PARTIAL_MISSING "\"."}},
      {plain, {"tagbind", dkffrt}, 1, {notInHost}},
      {plain, {"numora", dkffrt}, 1, {notInHost}},
      {plain, {"gridedit", dkffrt}, 0, {"DSNewHClr dkffrt"}},
      {plain, {"numora", dkrt}, 0, {"DSNewHandle dkrt"}},
      {host, {"tagbind"}, 0, {"DSNewHClr main"}},
      {host, {"numora", dkrt}, 0, {"DSNewHandle main"}},
      {host, {"gridedit", dkffrt}, 0, {"DSNewHClr main"}},
  };
  for (const ProbeCase& c : cases) {
    std::string output;
    // The label names the case in failure messages, for example "plain tagbind load=... post".
    std::string label = std::string(c.program == host ? "host" : "plain");
    for (const std::string& a : c.arguments) label += " " + a;
    // A program that could not be run answers -1, which matches no expected code.
    EXPECT_EQ(testing::RunProgram(c.program, c.arguments, &output), c.exitCode) << label << "\n" << output;
    std::string expected;
    for (const std::string& line : c.lines) expected += line + "\n";
    // Windows pipes may carry carriage returns.
    std::string got;
    // Dropping every carriage return lets the same expected text hold on both systems.
    for (char ch : output) {
      if (ch != '\r') got += ch;
    }
    EXPECT_EQ(got, expected) << label;
  }
}

}  // namespace
}  // namespace kv::hbq::dk
