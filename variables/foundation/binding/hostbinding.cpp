// Finding the host module and resolving bound host functions.
#include "binding/hostbinding.h"

#include <cstdio>
#include <cstdlib>

namespace kv::hbq::dk {
namespace {

constexpr char kEngine[] = "dkrt.dll";
constexpr char kAlternativeEngine[] = "dkffrt.dll";
constexpr std::size_t kMessageRoom = 300;

constexpr FatalCalls kDefaultFatal = {&detail::SystemFatalShow, &detail::SystemFatalEnd};
constinit FatalCalls gFatal = kDefaultFatal;

// The main program counts as the host when it exports either probe name.
bool MainProgramIsHost(ModuleHandle main) {
  return osdep::FindSymbol(main, "gDKRTVersion") || osdep::FindSymbol(main, "AZNewHandle");
}

ModuleHandle MainOrEngine() {
  ModuleHandle main = osdep::MainProgramModule();
  if (main && MainProgramIsHost(main)) return main;
  return osdep::FindLoadedModule(kEngine);
}

[[noreturn]] void Fatal(const char* text) {
  gFatal.show(text, kFatalCaption, kFatalStyle);
  gFatal.end(kFatalExitCode);
  std::abort();  // an end call that returned: nothing may run on without the host function
}

}  // namespace

ModuleHandle HostBinding::FindHostModule() {
  ModuleHandle stored = StoredModule();
  if (stored) return stored;
  switch (lookup_) {
    case HostLookup::kMainOrEngine:
      return MainOrEngine();
    case HostLookup::kMainOrEngineRemembered: {
      ModuleHandle found = MainOrEngine();
      SetModule(found);
      return found;
    }
    case HostLookup::kMainOrEitherEngine: {
      ModuleHandle found = MainOrEngine();
      return found ? found : osdep::FindLoadedModule(kAlternativeEngine);
    }
  }
  return nullptr;
}

void* ResolveHostFunction(HostFunctionCell& cell) {
  ModuleHandle module = cell.binding->FindHostModule();
  if (!module) Fatal(kNotInHostText);
  void* address = cell.address.load(std::memory_order_acquire);
  if (!address) {
    address = osdep::FindSymbol(module, cell.name);
    if (!address) {
      char text[kMessageRoom];
      std::snprintf(text, sizeof text, "%s \"%s\".", kCouldNotLocateText, cell.name);
      Fatal(text);
    }
    // Threads resolving the same cell at once store the same address.
    cell.address.store(address, std::memory_order_release);
  }
  return address;
}

const FatalCalls& DefaultFatalCalls() { return kDefaultFatal; }

FatalCalls SetFatalCalls(const FatalCalls& calls) {
  FatalCalls previous = gFatal;
  gFatal = calls;
  return previous;
}

}  // namespace kv::hbq::dk
