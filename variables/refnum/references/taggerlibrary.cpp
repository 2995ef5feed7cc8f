// The tag-configuration library's loader and its configuration interfaces.
#include "references/taggerlibrary.h"

#include <atomic>

#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "osdep/hostnames.h"
#include "osdep/modules.h"
#include "osdep/paths.h"

namespace kv::dkhbq::refnum {

namespace osdep = kv::hbq::osdep;
namespace ex = kv::hbq::exception;

WString TaggerLibraryPath() {
  // The resource folder is tested for the file that the loader takes for "kvtagdk.dll" on
  // this system ("libkvtagdk.so" on POSIX systems), the one that is then loaded.
  WString candidate = osdep::JoinPath(
      osdep::GetExeDirectory(),
      WString(u"resource\\") + WString(osdep::PlatformLibraryName("kvtagdk.dll")));
  if (osdep::FileExists(candidate)) return candidate;
  if (osdep::ModuleHandle engine = osdep::FindLoadedModule("dkrt.dll")) {
    return osdep::JoinPath(osdep::GetModuleDirectory(engine), WString(u"kvtagdk.dll"));
  }
  return WString(u"kvtagdk.dll");
}

TaggerLibrary::TaggerLibrary(const WString& path) : library_(path) {
  if (!library_.IsLoaded()) KV_THROW(osdep::WinError("kvtagdk.dll could not be loaded", 126));
  getLocal_ = reinterpret_cast<kv::tagger::GetLocalIConfigFn*>(
      library_.GetProcAddress(kv::tagger::kGetLocalIConfigName));
  getRemote_ = reinterpret_cast<kv::tagger::GetRemoteIConfigFn*>(
      library_.GetProcAddress(kv::tagger::kGetRemoteIConfigName));
}

kv::tagger::IConfig* TaggerLibrary::GetIConfig(const WString& host) const {
  kv::tagger::IConfig* config =
      osdep::IsLocalHost(host) ? getLocal_() : getRemote_(host.c_str());
  if (!config) KV_THROW(ex::InitializationFailure());
  return config;
}

namespace {
std::atomic<TaggerLibrary*> gTagger{nullptr};
}  // namespace

void InstallTaggerLibrary(TaggerLibrary* library) { gTagger.store(library); }

kv::tagger::IConfig* GetTaggerIConfig(const WString& host) {
  TaggerLibrary* library = gTagger.load();
  if (!library) KV_THROW(ex::InitializationFailure());
  return library->GetIConfig(host);
}

}  // namespace kv::dkhbq::refnum
