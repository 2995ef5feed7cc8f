// runstub: the program of a built application. It loads the engine, lends the engine's table
// through its own exported DKRTTable and hands the run to the engine's DLLWinMain.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "engine/engineentry.h"
#include "locator/enginelocator.h"
#include "locator/loaderror.h"

using namespace dk::shells;

// Export ordinal 1: zero in the file, a copy of the engine's table once the engine is loaded.
extern "C" {
extern void* DKRTTable[kDKRTTableSlots];
void* DKRTTable[kDKRTTableSlots];
}

namespace {

void InitControls() { InitCommonControls(); }

constexpr ShellConstants kShell{"8.6", "8.6d21", &InitControls};

int RunApplication(HINSTANCE instance, const char* commandLine) {
  ModuleHandle engine = nullptr;
  char pathTried[kPathChars] = "";
  std::int32_t error = loadRuntimeEngine(kEngineLibrary, &engine, pathTried, kShell.engineVersion);
  if (error != 0) {
    showLoadFailure(kShell, instance, engine, pathTried, error);
    return error;
  }
  auto* module = static_cast<HMODULE>(engine);
  auto* winMain = reinterpret_cast<DLLWinMainFn*>(reinterpret_cast<void*>(GetProcAddress(module, "DLLWinMain")));
  if (!winMain) error = static_cast<std::int32_t>(GetLastError());
  auto* table = reinterpret_cast<void* const*>(reinterpret_cast<void*>(GetProcAddress(module, "DKRTTable")));
  if (!table) error = static_cast<std::int32_t>(GetLastError());
  if (!winMain || !table) {
    // The engine stays loaded until the process ends.
    showEngineLoadError(kShell, 4, instance, engine, pathTried, error);
    return error;
  }
  std::memcpy(DKRTTable, table, sizeof DKRTTable);
  return winMain(instance, commandLine);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  return RunApplication(instance, commandLine);
}
