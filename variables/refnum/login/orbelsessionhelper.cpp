// The login service: the security client, the host's login source and the shared session.
#include "login/orbelsessionhelper.h"

#include <exception>
#include <new>
#include <utility>

#include "binding/tagbindhost.h"
#include "coretypes/criticalsection.h"
#include "exceptions/exceptions.h"
#include "exceptions/report.h"
#include "login/kvcstr.h"
#include "orbelclient/orbellibraries.h"

namespace kv::dkhbq::login {

using kv::hbq::ScopedLock;
namespace ex = kv::hbq::exception;
namespace host = kv::hbq::dk::host;

namespace {

// Built when the library loads and never destroyed by a static destructor, so that a late
// caller still finds it; only an unload destroys it (EndAtUnload).
kv::hbq::CriticalSection* gServiceLock = new kv::hbq::CriticalSection;
OrbelSessionHelper* gService = nullptr;
// The service left to the system at the end of the process, still reachable from here (the
// store must not be dropped as dead).
OrbelSessionHelper* volatile gAbandoned = nullptr;

char* AllocateLoginBuffer(std::uint32_t size) { return new (std::nothrow) char[size]; }
void FreeLoginBuffer(char* buffer, std::uint32_t) { delete[] buffer; }

LoginBufferCalls gBufferCalls{&AllocateLoginBuffer, &FreeLoginBuffer};

// The buffer of one login text; its bytes are wiped before it is freed, so that no copy of
// the login is left in freed memory.
class LoginBuffer {
 public:
  explicit LoginBuffer(std::uint32_t size) : size_(size), bytes_(gBufferCalls.allocate(size)) {
    if (!bytes_) throw std::bad_alloc();
    for (std::uint32_t i = 0; i < size_; ++i) bytes_[i] = '\0';
  }
  LoginBuffer(const LoginBuffer&) = delete;
  LoginBuffer& operator=(const LoginBuffer&) = delete;
  ~LoginBuffer() {
    // Writes through a volatile pointer are not dropped as dead stores before the free.
    volatile char* wiped = bytes_;
    for (std::uint32_t i = 0; i < size_; ++i) wiped[i] = '\0';
    gBufferCalls.free(bytes_, size_);
  }
  char* Bytes() const { return bytes_; }

 private:
  std::uint32_t size_;
  char* bytes_;
};

// One reference to a counted object of the security library, released at the end of a scope.
template <class I>
class Held {
 public:
  explicit Held(I* object) : object_(object) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { object_->Release(); }
  I* Get() const { return object_; }
  I* operator->() const { return object_; }

 private:
  I* object_;
};

template <class I>
void ReleaseAndClear(I*& object) {
  if (object) std::exchange(object, nullptr)->Release();
}

}  // namespace

LoginBufferCalls SetLoginBufferCalls(const LoginBufferCalls& calls) {
  return std::exchange(gBufferCalls, calls);
}

OrbelSessionHelper* OrbelSessionHelper::Instance() {
  ScopedLock guard(*gServiceLock);
  if (!gService) gService = new OrbelSessionHelper;
  return gService;
}

void OrbelSessionHelper::ReleaseInstance() {
  OrbelSessionHelper* taken = nullptr;
  {
    ScopedLock guard(*gServiceLock);
    taken = std::exchange(gService, nullptr);
  }
  // Outside the lock: a host that waits for its login-change callbacks to return while it
  // unregisters one cannot wait for a callback that waits for this lock.
  delete taken;
}

void OrbelSessionHelper::AbandonInstance() {
  ScopedLock guard(*gServiceLock);
  if (gService) gAbandoned = std::exchange(gService, nullptr);
}

void OrbelSessionHelper::EndAtUnload() {
  ReleaseInstance();
  delete std::exchange(gServiceLock, nullptr);
}

OrbelSessionHelper::OrbelSessionHelper() {
  try {
    LoadSecurityLibrary(WString(u"kvdm_client_thinauth"), thinauth::kLibraryVersion, library_);
  } catch (...) {
    library_.Reset();
  }
  if (!library_) return;
  loginSource_ = static_cast<host::ILoginSource*>(
      kv::hbq::dk::tagbind::CreateDKClassInstance(host::kLoginSourceClass));
  if (!loginSource_) return;
  orbelclient::OrbelSessionStartup();
  loginSource_->AddRef();
  ApplyLogin();
  loginSource_->RegisterLoginChange(&OrbelSessionHelper::OnLoginChange, &cookie_);
}

OrbelSessionHelper::~OrbelSessionHelper() {
  if (session_) {
    // Clients may still hold the session for a moment; it serves nobody's login from now on.
    session_->Stop();
    ReleaseAndClear(session_);
  }
  if (loginSource_) {
    loginSource_->UnregisterLoginChange(cookie_);
    ReleaseAndClear(loginSource_);
    orbelclient::OrbelSessionShutdown();
  }
  // The credentials are the library's objects: released while its module is still loaded.
  ReleaseAndClear(credentials_);
  library_.Reset();
}

thinauth::ICredentials* OrbelSessionHelper::ReadLogin() {
  thinauth::ICredentials* made = nullptr;
  library_->NewCredentials(&made);
  if (!made) return nullptr;
  Held<thinauth::ICredentials> reader(made);
  if (!loginSource_) {
    thinauth::ICredentialSource* source = nullptr;
    library_->GetDefaultSource(&source, 0);
    if (!source) return nullptr;
    Held<thinauth::ICredentialSource> held(source);
    thinauth::ICredentials* defaults = nullptr;
    source->GetCredentials(&defaults);
    return defaults;
  }
  try {
    std::uint32_t length = 0;
    // A length whose buffer size would wrap around is no readable login.
    if (loginSource_->GetLoginLength(&length) != 0 || length == UINT32_MAX) return nullptr;
    LoginBuffer buffer(length + 1);
    CKVCStr text(buffer.Bytes(), length);
    if (loginSource_->GetLoginText(&text) != 0) return nullptr;
    const char* first = buffer.Bytes();
    reader->Load(first, buffer.Bytes() + text.Length());
    reader->AddRef();
    return reader.Get();
  } catch (const ex::DeserializationError&) {
    // Login bytes that the library cannot use log nobody in.
  } catch (const ex::Exception& caught) {
    ex::ReportUnexpectedException(caught, "OrbelSessionHelper", 171);
  } catch (const std::exception& caught) {
    ex::ReportUnexpectedStdException(caught, "OrbelSessionHelper", 171);
  }
  return nullptr;
}

void OrbelSessionHelper::ApplyLogin() {
  ScopedLock guard(*gServiceLock);
  thinauth::ICredentials* read = nullptr;
  try {
    if (library_) read = ReadLogin();
  } catch (const ex::Exception& caught) {
    ex::ReportUnexpectedException(caught, "OrbelSessionHelper", 174);
  } catch (const std::exception& caught) {
    ex::ReportUnexpectedStdException(caught, "OrbelSessionHelper", 174);
  }
  // A login that could not be read replaces the previous one too: the credentials of a user
  // who has logged out are never used again.
  thinauth::ICredentials* previous = std::exchange(credentials_, read);
  if (previous) previous->Release();
}

void OrbelSessionHelper::LogInSession() {
  if (!session_) return;
  dk::com::CkvComPtr<orbel::IOrbelSessionSecurity> security;
  if (dk::com::Failed(session_->QueryInterface(orbel::IID_IOrbelSessionSecurity,
                                               security.ReceiveVoid())) ||
      !security) {
    // A session without a login of its own works as it is.
    session_->Start();
    return;
  }
  // Without credentials, or refused, the session must not go on with an earlier user's login
  // nor start as another identity: it is stopped until a usable login arrives.
  if (!credentials_ || dk::com::Failed(security->SetCredentials(credentials_))) {
    session_->Stop();
  }
}

orbel::IOrbelSession* OrbelSessionHelper::GetSession() {
  ScopedLock guard(*gServiceLock);
  if (!loginSource_ || session_) return session_;
  orbel::IOrbelSession* made = nullptr;
  if (!orbelclient::NewOrbelSession(&made) || !made) return nullptr;
  // The reference that came with the session is the service's own.
  session_ = made;
  LogInSession();
  return session_;
}

std::int32_t OrbelSessionHelper::OnLoginChange(void*, std::uint32_t) {
  ScopedLock guard(*gServiceLock);
  if (gService) {
    gService->ApplyLogin();
    gService->LogInSession();
  }
  return 0;
}

}  // namespace kv::dkhbq::login
