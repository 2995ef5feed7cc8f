// Binding of host functions by name: one cell per function, resolved in the host module on
// the first call, and the fatal stop when there is no host module or no such function.
#pragma once

#include <atomic>
#include <cstdint>

#include "osdep/modules.h"

namespace kv::hbq::dk {

using osdep::ModuleHandle;

// How a library finds its host module when none was stored with SetModule.
enum class HostLookup {
  // The main program when it exports gDKRTVersion or AZNewHandle, else a loaded dkrt.dll;
  // asked afresh at every resolution (Tagbind).
  kMainOrEngine,
  // The same answer, stored at the first resolution and kept (NumoraFront, the queue and
  // notifier modules).
  kMainOrEngineRemembered,
  // As kMainOrEngine, then a loaded dkffrt.dll (Gridedit; exlaunch, whose start-up stores
  // the engine it found with SetModule).
  kMainOrEitherEngine,
};

class HostBinding;

// One bound function: its resolved address (null until the first call; never cleared) and
// its exported name.
struct HostFunctionCell {
  std::atomic<void*> address;
  const char* name;
  HostBinding* binding;
};

// A library's host module: one per library, with the library's way of finding it.
class HostBinding {
 public:
  constexpr explicit HostBinding(HostLookup lookup) : lookup_(lookup) {}
  HostBinding(const HostBinding&) = delete;
  HostBinding& operator=(const HostBinding&) = delete;

  // SetDKRTModule: a later call replaces the module; none lets the lookup search again.
  // Cells already resolved keep their addresses.
  void SetModule(ModuleHandle module) { module_.store(module, std::memory_order_release); }
  ModuleHandle StoredModule() const { return module_.load(std::memory_order_acquire); }
  // The module resolutions use now, or none.
  ModuleHandle FindHostModule();

 private:
  HostLookup lookup_;
  std::atomic<ModuleHandle> module_{nullptr};
};

// Fills the cell from its library's host module and answers the address. Without a host
// module, or when the module lacks the name, the fatal report ends the process.
void* ResolveHostFunction(HostFunctionCell& cell);

// A host function called through its cell: one load and test, then the call.
template <typename Signature>
class HostFunction;

template <typename R, typename... Args>
class HostFunction<R(Args...)> {
 public:
  using Pointer = R (*)(Args...);

  constexpr HostFunction(HostBinding& binding, const char* name) : cell_{{nullptr}, name, &binding} {}
  HostFunction(const HostFunction&) = delete;
  HostFunction& operator=(const HostFunction&) = delete;

  R operator()(Args... args) {
    // The address is written once, with one pointer-sized store, and never changes after.
    void* address = cell_.address.load(std::memory_order_acquire);
    if (!address) address = ResolveHostFunction(cell_);
    return reinterpret_cast<Pointer>(address)(args...);
  }

  const char* Name() const { return cell_.name; }
  // The resolved address, or null before the first call.
  void* Address() const { return cell_.address.load(std::memory_order_acquire); }

 private:
  HostFunctionCell cell_;
};

// The texts, caption and style of the fatal stop.
inline constexpr char kNotInHostText[] = "DRAVIK.LIB was not called from a Dravik process.";
inline constexpr char kCouldNotLocateText[] = "DRAVIK.LIB could not locate";
inline constexpr char kFatalCaption[] = "Fatal Error";
inline constexpr std::uint32_t kFatalStyle = 0x2010;  // task modal, error icon
inline constexpr std::int32_t kFatalExitCode = 1;

// The fatal stop's calls, replaceable so that tests can read the text: show displays it (a
// task-modal box without an owner on Windows, the standard error stream elsewhere), end ends
// the process with the code and does not return.
struct FatalCalls {
  void (*show)(const char* text, const char* caption, std::uint32_t style);
  void (*end)(std::int32_t exitCode);
};
const FatalCalls& DefaultFatalCalls();
FatalCalls SetFatalCalls(const FatalCalls& calls);

namespace detail {
void SystemFatalShow(const char* text, const char* caption, std::uint32_t style);
[[noreturn]] void SystemFatalEnd(std::int32_t exitCode);
}  // namespace detail

}  // namespace kv::hbq::dk
