// exlaunch: the shell of a built library. At load it takes an engine of its version that is
// already in the process, or finds and loads one, and registers its programs with the engine;
// each exported function runs one program through a data space of its own.
#include <windows.h>

#include <cstring>

#include "base/dktypes.h"
#include "exlaunch/exlaunchhost.h"
#include "locator/enginelocator.h"
#include "locator/loaderror.h"

using namespace dk::shells;
using namespace dk::shells::exlaunch;

namespace {

constexpr char kEngineVersion[] = "8.5";
constexpr std::int32_t kTerminalErrorCode = 10;

// comctl32 is loaded by name, and stays loaded, so that the library imports nothing of it.
void LoadInitCommonControls() {
  HMODULE comctl = LoadLibraryA("comctl32.dll");
  if (!comctl) return;
  if (auto init = reinterpret_cast<void(WINAPI*)()>(GetProcAddress(comctl, "InitCommonControls"))) init();
}

constexpr ShellConstants kShell{kEngineVersion, "8.5.1", &LoadInitCommonControls};

char gOwnPath[kPathChars];
const char* gProgramNames[] = {"SoftwareName.vi", "LaunchExample.vi", "ExamplesPath.vi",
                               "ExampleDescription.vi", nullptr};
ExportedVIList gExportedVIList{5, gProgramNames, 0};

// Written only while the library is attached and detached.
HMODULE gEngineModule;
EngineClient gEngineClient;
bool gClientStarted;

bool engineVersionMatches(HMODULE module) {
  auto* version = reinterpret_cast<const char* const*>(GetProcAddress(module, "gDKRTVersion"));
  return version && *version && std::strcmp(*version, kEngineVersion) == 0;
}

// The first engine of this version already in the process (the main program, a loaded dkrt.dll
// or dkffrt.dll), held by a reference of its own; none when there is none.
HMODULE findLoadedEngine() {
  const HMODULE candidates[] = {GetModuleHandleA(nullptr), GetModuleHandleA("dkrt.dll"),
                                GetModuleHandleA("dkffrt.dll")};
  for (HMODULE candidate : candidates) {
    if (!candidate || !engineVersionMatches(candidate)) continue;
    char path[1024];
    DWORD n = GetModuleFileNameA(candidate, path, sizeof path);
    if (n == 0 || n >= sizeof path) continue;
    if (HMODULE pinned = LoadLibraryA(path)) return pinned;
  }
  return nullptr;
}

void ForgetEngine() {
  if (gEngineModule) FreeLibrary(gEngineModule);
  gEngineModule = nullptr;
  gBinding.SetModule(nullptr);
}

std::int32_t attachBuiltLibrary(HINSTANCE instance, ExportedVIList* list) {
  char pathTried[kPathChars] = "";
  gEngineModule = findLoadedEngine();
  if (!gEngineModule) {
    ModuleHandle loaded = nullptr;
    std::int32_t error = loadRuntimeEngine(kEngineLibrary, &loaded, pathTried, kEngineVersion);
    gEngineModule = static_cast<HMODULE>(loaded);
    if (error != 0) {
      showLoadFailure(kShell, instance, gEngineModule, pathTried, error);
      return error;
    }
    if (!engineVersionMatches(gEngineModule)) {
      showEngineLoadError(kShell, 4, instance, gEngineModule, pathTried, 1);
      ForgetEngine();
      return 1;
    }
  }
  gBinding.SetModule(gEngineModule);
  std::int32_t error = InitDKClient(&gEngineClient, 1, list);
  if (error != 0) {
    showEngineLoadError(kShell, 4, instance, gEngineModule, pathTried, error);
    // The refused library is detached at once: the client never started, and the engine
    // reference would outlive the library.
    gEngineClient = nullptr;
    ForgetEngine();
    return error;
  }
  gClientStarted = true;
  return 0;
}

void detachBuiltLibrary() {
  if (!gEngineModule) return;
  if (gClientStarted) UninitDKClient(gEngineClient);
  gClientStarted = false;
  gEngineClient = nullptr;
  ForgetEngine();
}

TerminalEntry& Terminal(ReservedDataSpace& space, std::int32_t n) { return space.terminals[n]; }

void SetNumberInput(ReservedDataSpace& space, std::int32_t n, std::int32_t value) {
  TerminalEntry& entry = Terminal(space, n);
  entry.flags = 0;
  *static_cast<std::int32_t*>(entry.value) = value;
}

// A text input whose handle cannot be made or resized keeps what its entry held.
void SetTextInput(ReservedDataSpace& space, std::int32_t n, const char* text) {
  TerminalEntry& entry = Terminal(space, n);
  entry.flags = 0;
  auto* handle = static_cast<LStrHandle*>(entry.value);
  std::int32_t length = text ? StrLen(text) : 0;
  MgErr status;
  uint32 size = static_cast<uint32>(length) + kLStrHeaderSize;
  if (!*handle) {
    *handle = reinterpret_cast<LStrHandle>(DSNewHClr(size));
    status = *handle ? kNoErr : kMemFullErr;
  } else {
    status = DSSetHandleSize(reinterpret_cast<UHandle>(*handle), size);
  }
  if (status != kNoErr) return;
  (**handle)->cnt = length;
  if (length > 0) MoveBlock(text, (**handle)->str, static_cast<size_t>(length));
}

// The output text, cut to length - 1 bytes and terminated; a buffer of length 0 or less, or
// none, is left untouched.
void ReadTextOutput(ReservedDataSpace& space, std::int32_t n, char* buffer, std::int32_t length) {
  LStrHandle handle = *static_cast<LStrHandle*>(Terminal(space, n).value);
  std::int32_t count = handle ? (*handle)->cnt : 0;
  if (!buffer) return;
  if (count >= length) count = length - 1;
  if (count < 0) return;
  if (count > 0) MoveBlock((*handle)->str, buffer, static_cast<size_t>(count));
  buffer[count] = '\0';
}

std::int32_t ReadNumberOutput(ReservedDataSpace& space, std::int32_t n) {
  return *static_cast<std::int32_t*>(Terminal(space, n).value);
}

// One program call: reserve, set the inputs, call, read the outputs when the call succeeded,
// release.
template <typename SetInputs, typename ReadOutputs>
void RunProgram(std::int32_t program, std::int32_t* errorCodeOut, SetInputs setInputs,
                ReadOutputs readOutputs) {
  ReservedDataSpace space{};
  if (ReserveEPDS(program, gEngineClient, &space) != 0) return;
  setInputs(space);
  if (CallVIFromDll(program, gEngineClient, &space) == 0) {
    readOutputs(space);
    if (errorCodeOut) *errorCodeOut = ReadNumberOutput(space, kTerminalErrorCode);
  }
  ReleaseEPDS(program, gEngineClient, &space);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      if (!gProgramNames[4]) {
        DWORD n = GetModuleFileNameA(instance, gOwnPath, kPathChars);
        if (n > 0) {
          gOwnPath[n < static_cast<DWORD>(kPathChars) ? n : kPathChars - 1] = '\0';
          gProgramNames[4] = gOwnPath;
        }
      }
      return attachBuiltLibrary(instance, &gExportedVIList) == 0;
    case DLL_PROCESS_DETACH:
      detachBuiltLibrary();
      return TRUE;
    case DLL_THREAD_DETACH:
      if (gClientStarted) ReleaseThreadEC();
      return TRUE;
    default:
      return TRUE;
  }
}

std::int32_t DKDLLStatus(char* text, std::int32_t length, HMODULE* module) {
  std::int32_t status = WaitDKDLLReady(gEngineClient, text, length);
  if (module) *module = gEngineModule;
  return status;
}

void SoftwareName(char* name, std::int32_t nameLength, std::int32_t* errorCodeOut) {
  RunProgram(
      0, errorCodeOut, [&](ReservedDataSpace& s) { SetNumberInput(s, 5, nameLength); },
      [&](ReservedDataSpace& s) { ReadTextOutput(s, 4, name, nameLength); });
}

void LaunchExample(char* examplePath, char* commandResource, std::int32_t* errorCodeOut) {
  RunProgram(
      1, errorCodeOut,
      [&](ReservedDataSpace& s) {
        SetTextInput(s, 0, examplePath);
        SetTextInput(s, 5, commandResource);
      },
      [](ReservedDataSpace&) {});
}

void ExamplesPath(char* path, std::int32_t pathLength, std::int32_t* errorCodeOut) {
  RunProgram(
      2, errorCodeOut, [&](ReservedDataSpace& s) { SetNumberInput(s, 5, pathLength); },
      [&](ReservedDataSpace& s) { ReadTextOutput(s, 6, path, pathLength); });
}

void ExampleDescription(char* localPath, char* description, std::int32_t descriptionLength,
                        std::int32_t* errorCodeOut) {
  RunProgram(
      3, errorCodeOut, [&](ReservedDataSpace& s) { SetTextInput(s, 0, localPath); },
      [&](ReservedDataSpace& s) { ReadTextOutput(s, 6, description, descriptionLength); });
}

}  // extern "C"
