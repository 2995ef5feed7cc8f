// Loading the tag-configuration library and handing out its configuration interfaces.
#pragma once

#include "coretypes/stringbase.h"
#include "osdep/sharedlibrary.h"
#include "references/iconfig.h"

namespace kv::dkhbq::refnum {

using kv::hbq::WString;

// The library's path: "resource\kvtagdk.dll" in the executable's folder when that file
// exists (under the name the system loads it by: "resource/libkvtagdk.so" on POSIX systems),
// else "kvtagdk.dll" beside the engine already in the process, else the bare name,
// which the system searches without the current folder. Nothing is loaded to find it.
WString TaggerLibraryPath();

class TaggerLibrary {
 public:
  // Loads the library at path and looks up both entries; WinError when either fails.
  explicit TaggerLibrary(const WString& path);
  TaggerLibrary(const TaggerLibrary&) = delete;
  TaggerLibrary& operator=(const TaggerLibrary&) = delete;

  // The local configuration for the local host, else the remote one of host; a null
  // interface raises InitializationFailure.
  kv::tagger::IConfig* GetIConfig(const WString& host) const;

 private:
  kv::tagger::GetLocalIConfigFn* getLocal_ = nullptr;
  kv::tagger::GetRemoteIConfigFn* getRemote_ = nullptr;
  kv::hbq::osdep::SharedLibrary library_;
};

// The process-wide library: installed by the library's initialisation, before the property
// table is built; InitializationFailure while none is installed.
void InstallTaggerLibrary(TaggerLibrary* library);
kv::tagger::IConfig* GetTaggerIConfig(const WString& host);

}  // namespace kv::dkhbq::refnum
