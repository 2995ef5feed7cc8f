// Shared fixtures of the proxy's tests.
#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <system_error>

namespace seekrelay::testing {
namespace {

// Registry calls return their Win32 error code as the status, while the other calls leave it for
// GetLastError, so both kinds of failure go through this one message builder.
std::runtime_error systemFailure(const std::string& what, DWORD error) {
  return std::runtime_error(what + " failed: " + std::system_category().message(error));
}

std::filesystem::path fixturesFolder() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // GetModuleFileNameW with a null module names the test executable; a result of MAX_PATH means
  // the name was cut short, so it is treated as a failure rather than used as a wrong path.
  if (length == 0 || length >= MAX_PATH) throw systemFailure("GetModuleFileNameW", GetLastError());
  return std::filesystem::path(std::wstring(path, length)).parent_path() / "fixtures";
}

std::string uniqueName(const char* stem) {
  // The process id keeps names apart across test processes running at once, and the atomic counter
  // keeps them apart within one process; the post-increment makes the first name end in "-0", as
  // in "seekrelay-tests-1234-0".
  static std::atomic<unsigned> counter{0};
  return std::string(stem) + "-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(counter++);
}

}  // namespace

std::filesystem::path builtProxy() { return fixturesFolder() / "Seekrelay.dll"; }
std::filesystem::path builtService() { return fixturesFolder() / "full" / "Idqcore2.dll"; }
std::filesystem::path builtPartialService() {
  return fixturesFolder() / "partial" / "Idqcore2.dll";
}

ScratchFolder::ScratchFolder() {
  // A folder left by an earlier run that ended abruptly may carry the same name: skip it.
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  // create_directory returns false when the folder already exists, so the loop draws the next
  // counter value; any other failure throws out of the constructor.
  do {
    path_ = temporary / uniqueName("seekrelay-tests");
  } while (!std::filesystem::create_directory(path_));
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps the destructor from throwing; a folder that cannot be removed,
  // for example because a copy in it is still loaded, is left behind.
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::makeFolder(const std::filesystem::path& relative) const {
  std::filesystem::path folder = path_ / relative;
  // create_directories also makes missing parents and does nothing for a folder that exists, so
  // several copies may share a folder or parent.
  std::filesystem::create_directories(folder);
  return folder;
}

ScratchRegistryKey::ScratchRegistryKey() : name_("Software\\" + uniqueName("DravikTests-seekrelay")) {
  // A volatile key is kept only in memory, so one left by a run that ended abruptly disappears at
  // the next restart.
  const LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, name_.c_str(), 0, nullptr,
                                         REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                                         nullptr);
  if (status != ERROR_SUCCESS) throw systemFailure("RegCreateKeyExA", status);
}

ScratchRegistryKey::~ScratchRegistryKey() {
  // The handle is closed before the tree is deleted; errors are ignored because a destructor
  // cannot report them.
  RegCloseKey(key_);
  RegDeleteTreeA(HKEY_CURRENT_USER, name_.c_str());
}

void ScratchRegistryKey::setBytes(const char* subkey, const char* name, DWORD type,
                                  const void* data, DWORD size) const {
  HKEY key = nullptr;
  // REG_OPTION_VOLATILE is needed here as well, because a volatile parent key cannot hold stable
  // subkeys.
  LSTATUS status = RegCreateKeyExA(key_, subkey, 0, nullptr, REG_OPTION_VOLATILE,
                                   KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) throw systemFailure("RegCreateKeyExA", status);
  status = RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
  // The subkey is closed before the status is checked, so a failed write does not leave the handle
  // open.
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) throw systemFailure("RegSetValueExA", status);
}

void ScratchRegistryKey::setText(const char* subkey, const char* name,
                                 const std::string& text) const {
  // The size counts the terminating zero, so "ductway\" of 8 characters is stored as 9 bytes. A
  // zero-length value is written instead through setBytes with a size of 0, which is not the same
  // as setText of an empty string, which stores 1 byte.
  setBytes(subkey, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

MachineRegistryOverride::MachineRegistryOverride(HKEY replacement) {
  // This redirects HKEY_LOCAL_MACHINE for this process only; the destructor passes null to restore
  // the real key.
  const LSTATUS status = RegOverridePredefKey(HKEY_LOCAL_MACHINE, replacement);
  if (status != ERROR_SUCCESS) throw systemFailure("RegOverridePredefKey", status);
}

MachineRegistryOverride::~MachineRegistryOverride() {
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
}

std::filesystem::path currentDirectory() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  // When the buffer is too small, GetCurrentDirectoryW returns the size it needs, which is at
  // least MAX_PATH; that case throws instead of returning a cut path.
  if (length == 0 || length >= MAX_PATH) throw systemFailure("GetCurrentDirectoryW", GetLastError());
  return std::filesystem::path(std::wstring(path, length));
}

CurrentDirectoryScope::CurrentDirectoryScope(const std::filesystem::path& folder)
    : previous_(currentDirectory()) {
  if (!SetCurrentDirectoryW(folder.c_str()))
    throw systemFailure("SetCurrentDirectoryW", GetLastError());
}

// A failure to restore cannot be reported from the destructor and is ignored.
CurrentDirectoryScope::~CurrentDirectoryScope() { SetCurrentDirectoryW(previous_.c_str()); }

DllDirectoryScope::DllDirectoryScope(const std::filesystem::path& folder)
    : cookie_(AddDllDirectory(folder.c_str())) {
  if (cookie_ == nullptr) throw systemFailure("AddDllDirectory", GetLastError());
}

DllDirectoryScope::~DllDirectoryScope() { RemoveDllDirectory(cookie_); }

LoadedLibrary::LoadedLibrary(const std::filesystem::path& path)
    : module_(LoadLibraryW(path.c_str())) {
  if (module_ == nullptr)
    throw systemFailure("LoadLibraryW of " + path.string(), GetLastError());
}

LoadedLibrary::~LoadedLibrary() { FreeLibrary(module_); }

FARPROC LoadedLibrary::procedure(const char* name) const {
  FARPROC procedure = GetProcAddress(module_, name);
  if (procedure == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return procedure;
}

// GetModuleHandleW with the full path finds the module only while this exact copy is loaded, so
// copies of the same name in other folders are told apart.
HMODULE ServiceCopy::module() const { return GetModuleHandleW(path_.c_str()); }

FARPROC ServiceCopy::procedure(const char* name) const {
  HMODULE loaded = module();
  if (loaded == nullptr) throw std::runtime_error(path_.string() + " is not loaded");
  FARPROC procedure = GetProcAddress(loaded, name);
  if (procedure == nullptr) throw std::runtime_error(std::string("no export ") + name);
  return procedure;
}

template <typename Function>
Function ServiceCopy::testFunction(const char* name) const {
  return functionCast<Function>(procedure(name));
}

uint32_t ServiceCopy::callCount() const {
  return testFunction<idqcore::CallCountFunction>(idqcore::kCallCountExport)();
}

bool ServiceCopy::lastCall(idqcore::CallRecord& record) const {
  return testFunction<idqcore::LastCallFunction>(idqcore::kLastCallExport)(&record);
}

uint32_t ServiceCopy::postDelayLoadCount() const {
  return testFunction<idqcore::PostDelayLoadCountFunction>(idqcore::kPostDelayLoadCountExport)();
}

uint32_t ServiceCopy::postDelayLoadPeak() const {
  return testFunction<idqcore::PostDelayLoadPeakFunction>(idqcore::kPostDelayLoadPeakExport)();
}

void ServiceCopy::holdPostDelayLoad(uint32_t callers, uint32_t timeoutMilliseconds) const {
  testFunction<idqcore::HoldPostDelayLoadFunction>(idqcore::kHoldPostDelayLoadExport)(
      callers, timeoutMilliseconds);
}

int ServiceCopy::releaseAllReferences() const {
  // Bounded, so that a module that never unloads cannot hold the test forever.
  constexpr int kMostReferences = 64;
  int released = 0;
  // Each FreeLibrary drops one reference, and the module is looked up again after each one. For
  // example, when only the proxy holds the copy, the first FreeLibrary unloads it, the next lookup
  // returns null and the result is 1.
  for (HMODULE loaded = module(); loaded != nullptr && released < kMostReferences;
       loaded = module()) {
    FreeLibrary(loaded);
    ++released;
  }
  return released;
}

ServiceCopies::~ServiceCopies() {
  // Copies that are already unloaded cost nothing here, because their lookup returns null at once.
  for (const ServiceCopy& copy : copies_) copy.releaseAllReferences();
}

const ServiceCopy& ServiceCopies::place(const std::filesystem::path& folder,
                                        const std::filesystem::path& built) {
  const std::filesystem::path target = scratch_.makeFolder(folder) / "Idqcore2.dll";
  // copy_file with default options throws when the target already exists, so each folder can hold
  // only one copy.
  std::filesystem::copy_file(built, target);
  // A deque keeps references to earlier elements valid when new ones are added, so the reference
  // returned here stays usable after later place calls.
  return copies_.emplace_back(target);
}

namespace {

LoadedLibrary loadProxy(const ScratchFolder& scratch, const ScratchRegistryKey& machine) {
  const std::filesystem::path target = scratch.makeFolder("proxy") / "Seekrelay.dll";
  std::filesystem::copy_file(builtProxy(), target);
  // The override is in force only during LoadLibrary, while the proxy attaches; it is undone when
  // the function returns. Because LoadedLibrary can be neither copied nor moved, the prvalue
  // return depends on guaranteed copy elision.
  const MachineRegistryOverride registry(machine.get());
  return LoadedLibrary(target);
}

}  // namespace

ProxyUnderTest::ProxyUnderTest(const ScratchFolder& scratch, const ScratchRegistryKey& machine)
    : library_(loadProxy(scratch, machine)) {}

FARPROC ProxyUnderTest::forwarder(const std::string& exportName) const {
  return library_.procedure(exportName.c_str());
}

namespace {

// The catcher in force; the vectored handler is process-wide, so there is one at a time.
struct CatcherState {
  std::mutex mutex;
  FARPROC continueAt = nullptr;
  std::vector<DelayLoadFault> faults;
};

CatcherState& catcherState() {
  // A function-local static is initialized once, and thread-safely, on first use, so the handler
  // and the catcher share one state.
  static CatcherState state;
  return state;
}

bool isDelayLoadFault(DWORD code) {
  // These are the three codes the catcher handles; every other exception is passed on.
  return code == 0xC06D0057 || code == 0xC06D007E || code == 0xC06D007F;
}

}  // namespace

DelayLoadFaultCatcher::DelayLoadFaultCatcher(FARPROC continueAt) : handler_(nullptr) {
  {
    // The state is set before the handler is registered, so a fault raised at once already sees
    // this catcher's continueAt and an empty list.
    CatcherState& state = catcherState();
    const std::lock_guard lock(state.mutex);
    state.continueAt = continueAt;
    state.faults.clear();
  }
  // A first argument of 1 puts the handler at the head of the chain, ahead of handlers that were
  // added earlier.
  handler_ = AddVectoredExceptionHandler(1, &DelayLoadFaultCatcher::handle);
  if (handler_ == nullptr) throw systemFailure("AddVectoredExceptionHandler", GetLastError());
}

DelayLoadFaultCatcher::~DelayLoadFaultCatcher() { RemoveVectoredExceptionHandler(handler_); }

std::vector<DelayLoadFault> DelayLoadFaultCatcher::faults() const {
  CatcherState& state = catcherState();
  const std::lock_guard lock(state.mutex);
  return state.faults;
}

LONG CALLBACK DelayLoadFaultCatcher::handle(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& raised = *exception->ExceptionRecord;
  // A delay-load exception carries a single parameter, the address of its DelayLoadInfo; anything
  // else is left for other handlers.
  if (!isDelayLoadFault(raised.ExceptionCode) || raised.NumberParameters != 1)
    return EXCEPTION_CONTINUE_SEARCH;
  auto* info = reinterpret_cast<DelayLoadInfo*>(raised.ExceptionInformation[0]);

  DelayLoadFault fault;
  fault.code = raised.ExceptionCode;
  fault.recordSize = info->cb;
  fault.descriptor = info->pidd;
  fault.entryCell = info->ppfn;
  // When szDll is null, the library is recorded as empty instead of being read.
  fault.library = info->szDll != nullptr ? info->szDll : "";
  fault.importByName = info->dlp.fImportByName != FALSE;
  // szProcName is read only for imports by name, because for an import by ordinal the same field
  // holds the ordinal.
  if (fault.importByName && info->dlp.szProcName != nullptr) fault.entry = info->dlp.szProcName;
  fault.module = info->hmodCur;
  fault.lastError = info->dwLastError;

  CatcherState& state = catcherState();
  const std::lock_guard lock(state.mutex);
  state.faults.push_back(std::move(fault));
  // Once execution continues, the delay-load helper goes on with pfnCur, so the faulting call ends
  // in continueAt and returns that function's answer.
  info->pfnCur = state.continueAt;
  return EXCEPTION_CONTINUE_EXECUTION;
}

int32_t ServiceFunction::calleeReleasedBytes() const {
  switch (convention) {
    case idqcore::Convention::Stdcall:
      // The callee removes every argument, 4 bytes each; for IdOpen with 2 arguments that is the 8
      // bytes the location test expects.
      return static_cast<int32_t>(4 * argumentCount);
    case idqcore::Convention::Fastcall:
      // The first two arguments travel in ECX and EDX and the rest are removed by the callee: 3
      // arguments give 4 bytes. std::min keeps the subtraction from wrapping when there are 0 or 1
      // arguments.
      return static_cast<int32_t>(4 * (argumentCount - std::min<uint32_t>(argumentCount, 2)));
    case idqcore::Convention::Cdecl:
    case idqcore::Convention::Regparm:
      return 0;
  }
  return 0;
}

const std::vector<ServiceFunction>& serviceFunctions() {
#define SEEKRELAY_SERVICE_FUNCTION(rest, convention, count) \
  ServiceFunction{#rest, idqcore::Convention::convention, count},
  static const std::vector<ServiceFunction> functions = {
      IDQCORE_FUNCTIONS(SEEKRELAY_SERVICE_FUNCTION)};
#undef SEEKRELAY_SERVICE_FUNCTION
  return functions;
}

const ServiceFunction& serviceFunction(std::string_view rest) {
  const auto& functions = serviceFunctions();
  const auto found = std::find_if(functions.begin(), functions.end(),
                                  [rest](const ServiceFunction& f) { return f.rest == rest; });
  // The list is searched in order by rest, and a name that is not in it throws.
  if (found == functions.end()) throw std::runtime_error("no service function " + std::string(rest));
  return *found;
}

namespace {

// The frame that the assembly caller works from; its offsets are fixed there.
struct CheckedCallFrame {
  const void* function;
  const uint32_t* stackArguments;
  uint32_t stackArgumentCount;
  uint32_t eax;
  uint32_t ecx;
  uint32_t edx;
  uint32_t result;
  int32_t stackBytesReleased;
  uint32_t calleeSavedIntact;
};
// The assembly thunk reads and writes the frame at fixed offsets, so a change in layout fails to
// compile instead of corrupting the call; 36 is nine 4-byte fields.
static_assert(sizeof(CheckedCallFrame) == 36);
static_assert(offsetof(CheckedCallFrame, stackArguments) == 4);
static_assert(offsetof(CheckedCallFrame, stackArgumentCount) == 8);
static_assert(offsetof(CheckedCallFrame, eax) == 12);
static_assert(offsetof(CheckedCallFrame, ecx) == 16);
static_assert(offsetof(CheckedCallFrame, edx) == 20);
static_assert(offsetof(CheckedCallFrame, result) == 24);
static_assert(offsetof(CheckedCallFrame, stackBytesReleased) == 28);
static_assert(offsetof(CheckedCallFrame, calleeSavedIntact) == 32);

extern "C" void checkedCallThunk(CheckedCallFrame* frame);

// Register values that no argument uses, so that a register argument that went astray shows.
constexpr uint32_t kUnusedRegister = 0xDEADBEEF;

}  // namespace

CheckedCallResult checkedCall(FARPROC function, const ServiceFunction& signature,
                              const std::vector<uint32_t>& arguments) {
  // The thunk pushes exactly stackArgumentCount values, so a count that does not match the
  // signature would leave the stack wrong; it throws first.
  if (arguments.size() != signature.argumentCount)
    throw std::runtime_error("wrong argument count for " + signature.exportName());
  CheckedCallFrame frame = {};
  frame.function = reinterpret_cast<const void*>(function);
  frame.eax = frame.ecx = frame.edx = kUnusedRegister;

  // Register conventions take their first arguments in registers, the rest on the stack.
  uint32_t* const registers[] = {&frame.eax, &frame.edx, &frame.ecx};
  size_t inRegisters = 0;
  if (signature.convention == idqcore::Convention::Fastcall) {
    inRegisters = std::min<size_t>(arguments.size(), 2);
    if (inRegisters > 0) frame.ecx = arguments[0];
    if (inRegisters > 1) frame.edx = arguments[1];
  } else if (signature.convention == idqcore::Convention::Regparm) {
    inRegisters = std::min<size_t>(arguments.size(), 3);
    for (size_t i = 0; i < inRegisters; ++i) *registers[i] = arguments[i];
  }
  // Arguments after the register ones go on the stack. For a fastcall function with 3 arguments,
  // ECX gets the first, EDX the second and the stack gets one value; for stdcall every argument
  // goes on the stack.
  frame.stackArguments = arguments.data() + inRegisters;
  frame.stackArgumentCount = static_cast<uint32_t>(arguments.size() - inRegisters);

  checkedCallThunk(&frame);
  return {frame.result, frame.stackBytesReleased, frame.calleeSavedIntact != 0};
}

uint32_t serviceAnswer(const ServiceFunction& function, const std::vector<uint32_t>& arguments) {
  return idqcore::answerFor(function.serviceName().c_str(), arguments.data(),
                            static_cast<uint32_t>(arguments.size()));
}

FARPROC* entryCellOf(FARPROC forwarder) {
  // jmp dword ptr [cell]: FF 25 followed by the cell's 32-bit address.
  const auto* code = reinterpret_cast<const uint8_t*>(forwarder);
  // Only the FF 25 form, an indirect jump through an absolute 32-bit address, is recognized; any
  // other code yields null.
  if (code[0] != 0xFF || code[1] != 0x25) return nullptr;
  FARPROC* cell;
  // memcpy reads the address whatever its alignment in the code.
  std::memcpy(&cell, code + 2, sizeof(cell));
  return cell;
}

bool insideImage(HMODULE module, const void* address) {
  const auto base = reinterpret_cast<uintptr_t>(module);
  const auto& dos = *reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  // e_lfanew gives the offset of the NT headers from the base, and SizeOfImage gives the length of
  // the mapped image.
  const auto& nt = *reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos.e_lfanew);
  const auto at = reinterpret_cast<uintptr_t>(address);
  // The range is half-open: base is inside and base plus SizeOfImage is outside.
  return at >= base && at < base + nt.OptionalHeader.SizeOfImage;
}

}  // namespace seekrelay::testing
