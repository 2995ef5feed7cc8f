// The security client's folder and the loading of a library's interface by version.
#include "login/libraryinterface.h"

#include "exceptions/oserror.h"
#include "login/securityentry.h"
#include "osdep/regkey.h"

namespace kv::dkhbq::login {

namespace ex = kv::hbq::exception;
namespace osdep = kv::hbq::osdep;

WString GetSecurityInstallDir() {
  try {
    osdep::RegKey key(osdep::kLocalMachine, u"Security\\1.0");
    return key.GetStringValue("installDir");
  } catch (const ex::Exception&) {
  }
  return osdep::JoinPath(osdep::GetKVSharedDir(), WString(u"Security"));
}

kv::hbq::IRefCounted* LoadSharedLibraryObject(const WString& path, std::int32_t version,
                                              std::unique_ptr<osdep::SharedLibrary>* library) {
  auto loaded = std::make_unique<osdep::SharedLibrary>(path);
  auto* entry = reinterpret_cast<kv::security::domain::client::thinauth::GetInterfaceFn*>(
      loaded->GetProcAddress(SecurityEntryName()));
  kv::hbq::IRefCounted* object = nullptr;
  try {
    object = entry(version);
  } catch (const ex::WrongLibraryVersion&) {
    object = nullptr;
  } catch (const ex::Exception&) {
    throw ex::ThrownFrom(ex::Exception(), "LoadSharedLibrary", 204);
  }
  if (!object) throw ex::ThrownFrom(ex::WrongLibraryVersion(), "LoadSharedLibrary", 208);
  *library = std::move(loaded);
  return object;
}

bool IsLoadFailure(const ex::Exception& failure) {
  // NotFound: this system names no shared folder, so there is no security folder to look in.
  return dynamic_cast<const ex::InvalidOperation*>(&failure) != nullptr ||
         dynamic_cast<const osdep::OSException*>(&failure) != nullptr ||
         dynamic_cast<const ex::NotFound*>(&failure) != nullptr;
}

}  // namespace kv::dkhbq::login
