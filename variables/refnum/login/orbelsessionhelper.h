// OrbelSessionHelper: the process-wide login service. It loads the security client, reads the
// host user's login through the host's login source, and hands the credentials to the one
// Orbel session that every value-change manager shares.
#pragma once

#include <cstdint>

#include "login/libraryinterface.h"
#include "loginsource.h"
#include "orbel.h"
#include "thinauth.h"

namespace kv::dkhbq::login {

namespace thinauth = kv::security::domain::client::thinauth;

class OrbelSessionHelper {
 public:
  // The service, made on first call (under the service lock).
  static OrbelSessionHelper* Instance();
  // Destroys the service if there is one: the shared session is stopped and released, the
  // login source and the security library let go.
  static void ReleaseInstance();
  // At the end of the process: forgets the service without calling into other modules, which
  // may be unloaded already.
  static void AbandonInstance();
  // At an unload, after which nothing of the library runs: the service goes as with
  // ReleaseInstance, and then the lock that guards it.
  static void EndAtUnload();

  // The shared session, made and logged in on first call; none without a login source or when
  // the session library makes none. The service keeps the reference; callers add their own.
  orbel::IOrbelSession* GetSession();
  // Reads the login again into the service's credentials: none when it cannot be read or
  // loaded. A login change also hands them to the shared session.
  void ApplyLogin();

  // The credentials the service holds now (none when the login could not be read or loaded).
  thinauth::ICredentials* Credentials() const { return credentials_; }
  bool HasLibrary() const { return static_cast<bool>(library_); }
  bool HasLoginSource() const { return loginSource_ != nullptr; }

  OrbelSessionHelper(const OrbelSessionHelper&) = delete;
  OrbelSessionHelper& operator=(const OrbelSessionHelper&) = delete;

 private:
  OrbelSessionHelper();
  ~OrbelSessionHelper();

  // Reads the login into new credentials; none when it cannot be read or loaded.
  thinauth::ICredentials* ReadLogin();
  // Hands the credentials to the session; stops it when there are none or it refuses them.
  void LogInSession();

  static std::int32_t OnLoginChange(void* source, std::uint32_t cookie);

  orbel::IOrbelSession* session_ = nullptr;
  thinauth::ICredentials* credentials_ = nullptr;
  LibraryInterface<thinauth::ILibraryB> library_;
  std::uint32_t cookie_ = 0;
  kv::hbq::dk::host::ILoginSource* loginSource_ = nullptr;
};

// The calls through which the service gets and frees the buffer of a login text, replaceable
// so that tests can watch the buffer being wiped.
struct LoginBufferCalls {
  char* (*allocate)(std::uint32_t size);
  void (*free)(char* buffer, std::uint32_t size);
};
// Installs calls and answers the previous set.
LoginBufferCalls SetLoginBufferCalls(const LoginBufferCalls& calls);

}  // namespace kv::dkhbq::login
