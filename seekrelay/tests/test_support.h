// Shared fixtures of the proxy's tests: scratch folders and registry keys, copies of the proxy and
// of the stand-in service, the delay-load fault catcher and the checked call.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "delay_load_records.h"
#include "idqcore_standin.h"

namespace seekrelay::testing {

// The built proxy, stand-in service and its variant without one entry, copied beside the tests.
std::filesystem::path builtProxy();
std::filesystem::path builtService();
std::filesystem::path builtPartialService();

// A new folder under the temporary folder, removed with its contents at destruction.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Creates the folder relative (with its parents) inside this one and returns its full path.
  std::filesystem::path makeFolder(const std::filesystem::path& relative) const;

 private:
  std::filesystem::path path_;
};

// A volatile key of the test's own under HKEY_CURRENT_USER, deleted with its subkeys at
// destruction.
class ScratchRegistryKey {
 public:
  ScratchRegistryKey();
  ~ScratchRegistryKey();
  ScratchRegistryKey(const ScratchRegistryKey&) = delete;
  ScratchRegistryKey& operator=(const ScratchRegistryKey&) = delete;

  HKEY get() const { return key_; }
  // Stores value name of subkey (created as needed) as exactly the given bytes.
  void setBytes(const char* subkey, const char* name, DWORD type, const void* data,
                DWORD size) const;
  // Stores text with its terminating zero as a REG_SZ value.
  void setText(const char* subkey, const char* name, const std::string& text) const;

 private:
  std::string name_;
  HKEY key_ = nullptr;
};

// While alive, HKEY_LOCAL_MACHINE of this process is the given key, so the proxy reads its fixed
// machine keys from there and the prefix's own registry is neither read nor changed.
class MachineRegistryOverride {
 public:
  explicit MachineRegistryOverride(HKEY replacement);
  ~MachineRegistryOverride();
  MachineRegistryOverride(const MachineRegistryOverride&) = delete;
  MachineRegistryOverride& operator=(const MachineRegistryOverride&) = delete;
};

std::filesystem::path currentDirectory();

// Makes folder the current directory while alive.
class CurrentDirectoryScope {
 public:
  explicit CurrentDirectoryScope(const std::filesystem::path& folder);
  ~CurrentDirectoryScope();
  CurrentDirectoryScope(const CurrentDirectoryScope&) = delete;
  CurrentDirectoryScope& operator=(const CurrentDirectoryScope&) = delete;

 private:
  std::filesystem::path previous_;
};

// Adds folder to the process's library search folders while alive.
class DllDirectoryScope {
 public:
  explicit DllDirectoryScope(const std::filesystem::path& folder);
  ~DllDirectoryScope();
  DllDirectoryScope(const DllDirectoryScope&) = delete;
  DllDirectoryScope& operator=(const DllDirectoryScope&) = delete;

 private:
  DLL_DIRECTORY_COOKIE cookie_;
};

// One reference to a library loaded from a full path, dropped at destruction.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::filesystem::path& path);
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  HMODULE get() const { return module_; }
  FARPROC procedure(const char* name) const;

 private:
  HMODULE module_;
};

// A copy of the stand-in service at a known path, observed while some module has it loaded.
class ServiceCopy {
 public:
  explicit ServiceCopy(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }
  // The copy's module when it is loaded; takes no reference.
  HMODULE module() const;
  FARPROC procedure(const char* name) const;

  uint32_t callCount() const;
  bool lastCall(idqcore::CallRecord& record) const;
  uint32_t postDelayLoadCount() const;
  uint32_t postDelayLoadPeak() const;
  void holdPostDelayLoad(uint32_t callers, uint32_t timeoutMilliseconds) const;

  // Drops every reference held on the loaded copy, so that it unloads; returns their number.
  int releaseAllReferences() const;

 private:
  template <typename Function>
  Function testFunction(const char* name) const;

  std::filesystem::path path_;
};

// Copies of built service libraries placed in folders of a scratch folder. At destruction every
// reference still held on them is dropped: the next test then starts with no copy loaded (a
// loaded copy would answer a later load by bare name), and the folder can be removed.
class ServiceCopies {
 public:
  explicit ServiceCopies(const ScratchFolder& scratch) : scratch_(scratch) {}
  ~ServiceCopies();
  ServiceCopies(const ServiceCopies&) = delete;
  ServiceCopies& operator=(const ServiceCopies&) = delete;

  // Copies built into folder (relative to the scratch folder) as "Idqcore2.dll".
  const ServiceCopy& place(const std::filesystem::path& folder,
                           const std::filesystem::path& built = builtService());
  const std::deque<ServiceCopy>& all() const { return copies_; }

 private:
  const ScratchFolder& scratch_;
  std::deque<ServiceCopy> copies_;
};

// A copy of the proxy in folder "proxy" of a scratch folder, loaded (and so attached) while
// HKEY_LOCAL_MACHINE is the test's own key.
class ProxyUnderTest {
 public:
  ProxyUnderTest(const ScratchFolder& scratch, const ScratchRegistryKey& machine);

  HMODULE module() const { return library_.get(); }
  FARPROC forwarder(const std::string& exportName) const;

 private:
  LoadedLibrary library_;
};

// A structured exception of the delay-load family, with the record it carried.
struct DelayLoadFault {
  DWORD code = 0;
  DWORD recordSize = 0;
  const ImgDelayDescr* descriptor = nullptr;
  FARPROC* entryCell = nullptr;
  std::string library;
  bool importByName = false;
  std::string entry;
  HMODULE module = nullptr;
  DWORD lastError = 0;
};

// While alive, catches the delay-load structured exceptions (0xC06D0057, 0xC06D007E and
// 0xC06D007F) raised on any thread, keeps their records, leaves continueAt in each record and
// lets execution continue. One catcher at a time.
class DelayLoadFaultCatcher {
 public:
  explicit DelayLoadFaultCatcher(FARPROC continueAt);
  ~DelayLoadFaultCatcher();
  DelayLoadFaultCatcher(const DelayLoadFaultCatcher&) = delete;
  DelayLoadFaultCatcher& operator=(const DelayLoadFaultCatcher&) = delete;

  std::vector<DelayLoadFault> faults() const;

 private:
  static LONG CALLBACK handle(EXCEPTION_POINTERS* exception);

  void* handler_;
};

// How a service function is called, from the stand-in's list.
struct ServiceFunction {
  std::string rest;  // the name after "Sk" or "Ski"
  idqcore::Convention convention;
  uint32_t argumentCount;

  std::string exportName() const { return "Sk" + rest; }
  std::string serviceName() const { return "Ski" + rest; }
  // Bytes of arguments that the function itself removes from the stack on return.
  int32_t calleeReleasedBytes() const;
};

const std::vector<ServiceFunction>& serviceFunctions();
const ServiceFunction& serviceFunction(std::string_view rest);

struct CheckedCallResult {
  uint32_t result = 0;
  // How far the stack pointer moved up across the call: what the callee removed.
  int32_t stackBytesReleased = 0;
  // EBX, ESI, EDI and EBP held their values across the call.
  bool calleeSavedIntact = false;
};

// Calls function as a caller of the function's convention does, with the arguments placed on the
// stack and in registers accordingly, and observes the stack pointer and the callee-saved
// registers across the call. Only for one thread at a time.
CheckedCallResult checkedCall(FARPROC function, const ServiceFunction& signature,
                              const std::vector<uint32_t>& arguments);

// The answer of the service function for these arguments.
uint32_t serviceAnswer(const ServiceFunction& function, const std::vector<uint32_t>& arguments);

// The entry cell that an exported forwarder jumps through; null when the export's code is not a
// jump through a cell.
FARPROC* entryCellOf(FARPROC forwarder);

// Whether address lies in the image of module.
bool insideImage(HMODULE module, const void* address);

// Converts a function pointer of any type to the generic one and back.
template <typename Function>
Function functionCast(FARPROC procedure) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(procedure));
}
template <typename Function>
FARPROC toProcedure(Function function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace seekrelay::testing
