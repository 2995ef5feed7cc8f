// The stand-in Orbel session library: sessions that start, stop and take credentials through
// their security interface, the library's start-up and shut-down, and the test API.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "dozara_testing.h"
#include "orbel.h"
#include "thinauth.h"

using dk::com::HRESULT;
using kv::orbel::IOrbelSession;
using kv::orbel::IOrbelSessionSecurity;
using kv::security::domain::client::thinauth::ICredentials;

namespace {

class Session;

// The library's state lives as long as the process: sessions may be released by a user's own
// end of process after the library's static objects would be gone.
struct LibraryState {
  // Guards every field of LibraryState; session methods take it only briefly and never while
  // holding their own lock_.
  std::mutex lock;
  std::map<std::string, std::int32_t> calls;
  // Sessions not yet destroyed; FindLive checks a pointer against this set before the test API
  // touches it.
  std::set<Session*> sessions;
  Session* last = nullptr;
  // Remaining calls of NewOrbelSession to fail; each failure uses up one.
  std::int32_t failNewSession = 0;
  bool securityInterface = true;
  std::int32_t refuseCount = 0;
  HRESULT refuseResult = 0;
  // Incremented by DozaraStartup, decremented by DozaraShutdown; DozaraTest_Reset leaves it alone.
  std::int32_t startupBalance = 0;
  void (*stopHook)(IOrbelSession*) = nullptr;
};

LibraryState& State() {
  // Allocated once and never deleted, so the state outlives static destruction and a Release
  // arriving late in process exit still finds it.
  static LibraryState* state = new LibraryState;
  return *state;
}

void Count(const char* name) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.calls[name];
}

// One object serves both interfaces and shares the single count_.
class Session final : public IOrbelSession, public IOrbelSessionSecurity {
 public:
  explicit Session(bool securityInterface) : securityInterface_(securityInterface) {}

  HRESULT DK_STDCALL QueryInterface(const dk::com::IID& iid, void** out) override {
    // Only IUnknown, and IID_IOrbelSessionSecurity when the session was made with
    // securityInterface, are answered; any other IID gets E_NOINTERFACE with *out null.
    if (iid == dk::com::IID_IUnknown) {
      *out = static_cast<IOrbelSession*>(this);
    } else if (iid == kv::orbel::IID_IOrbelSessionSecurity && securityInterface_) {
      *out = static_cast<IOrbelSessionSecurity*>(this);
    } else {
      *out = nullptr;
      return dk::com::E_NOINTERFACE;
    }
    AddRef();
    return dk::com::S_OK;
  }
  std::uint32_t DK_STDCALL AddRef() override { return ++count_; }
  std::uint32_t DK_STDCALL Release() override {
    // The session is erased from the library's set under its lock before delete, so the test API
    // cannot find it once destruction begins.
    std::uint32_t remaining = --count_;
    if (remaining == 0) {
      {
        LibraryState& s = State();
        std::lock_guard<std::mutex> guard(s.lock);
        s.sessions.erase(this);
        if (s.last == this) s.last = nullptr;
      }
      if (credentials_) credentials_->Release();
      delete this;
    }
    return remaining;
  }
  HRESULT DK_STDCALL Start() override {
    Count("Start");
    std::lock_guard<std::mutex> guard(lock_);
    // Credentials are never cleared, so SetCredentials, then Stop, then Start ends in LoggedIn
    // rather than Started.
    state_ = credentials_ ? kDozaraSessionLoggedIn : kDozaraSessionStarted;
    return dk::com::S_OK;
  }
  HRESULT DK_STDCALL Stop() override {
    Count("Stop");
    // The hook is copied under the library lock and called without it, so it may call the test API
    // (std::mutex is not recursive); it also runs before the state becomes Stopped.
    void (*hook)(IOrbelSession*) = nullptr;
    {
      LibraryState& s = State();
      std::lock_guard<std::mutex> guard(s.lock);
      hook = s.stopHook;
    }
    if (hook) hook(this);
    std::lock_guard<std::mutex> guard(lock_);
    state_ = kDozaraSessionStopped;
    return dk::com::S_OK;
  }
  HRESULT DK_STDCALL SetCredentials(ICredentials* const& credentials) override {
    Count("SetCredentials");
    {
      LibraryState& s = State();
      std::lock_guard<std::mutex> guard(s.lock);
      // Refusals are checked before the null test and change nothing: the credentials get no
      // reference and the state stays as it was.
      if (s.refuseCount > 0) {
        --s.refuseCount;
        return s.refuseResult;
      }
    }
    if (!credentials) return dk::com::E_POINTER;
    // Adding the new reference before releasing the previous one keeps the credentials alive when
    // the same object is passed twice; the release happens outside lock_.
    credentials->AddRef();
    ICredentials* previous = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock_);
      previous = credentials_;
      credentials_ = credentials;
      state_ = kDozaraSessionLoggedIn;
    }
    if (previous) previous->Release();
    return dk::com::S_OK;
  }

  // A member named State would hide the free State() that Release and Stop call.
  std::int32_t State_() {
    std::lock_guard<std::mutex> guard(lock_);
    return state_;
  }
  void* Credentials() {
    std::lock_guard<std::mutex> guard(lock_);
    return credentials_;
  }
  // Reads the atomic without lock_.
  std::int32_t References() const { return static_cast<std::int32_t>(count_.load()); }

 private:
  ~Session() = default;

  bool securityInterface_;
  // Starts at 1: the reference that NewOrbelSession hands out.
  std::atomic<std::uint32_t> count_{1};
  std::mutex lock_;
  std::int32_t state_ = kDozaraSessionNew;
  ICredentials* credentials_ = nullptr;
};

// The caller must hold the library lock. It compares by the IOrbelSession base, so a pointer to
// the security interface is not found.
Session* FindLive(IOrbelSession* session) {
  LibraryState& s = State();
  for (Session* live : s.sessions) {
    if (static_cast<IOrbelSession*>(live) == session) return live;
  }
  return nullptr;
}

}  // namespace

extern "C" {

void DozaraStartup() {
  Count("Startup");
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.startupBalance;
}

void DozaraShutdown() {
  Count("Shutdown");
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  --s.startupBalance;
}

bool DK_STDCALL NewOrbelSession(IOrbelSession** session) {
  Count("NewOrbelSession");
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // A failure makes no session and leaves *session unwritten.
  if (s.failNewSession > 0) {
    --s.failNewSession;
    return false;
  }
  // The security setting is fixed at creation; later DozaraTest_SetSecurityInterface calls affect
  // only new sessions.
  Session* made = new Session(s.securityInterface);
  s.sessions.insert(made);
  s.last = made;
  *session = made;
  return true;
}

// Leaves sessions, last, startupBalance and refuseResult as they are.
void DozaraTest_Reset() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.calls.clear();
  s.failNewSession = 0;
  s.securityInterface = true;
  s.refuseCount = 0;
  s.stopHook = nullptr;
}

std::int32_t DozaraTest_CallCount(const char* name) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  auto found = s.calls.find(name);
  // find rather than operator[], so asking about a name never adds an entry.
  return found == s.calls.end() ? 0 : found->second;
}

void DozaraTest_FailNewSession(std::int32_t count) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.failNewSession = count;
}

void DozaraTest_SetSecurityInterface(std::int32_t present) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.securityInterface = present != 0;
}

void DozaraTest_RefuseCredentials(std::int32_t count, std::int32_t result) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.refuseCount = count;
  s.refuseResult = result;
}

void DozaraTest_SetStopHook(void (*hook)(IOrbelSession* session)) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  s.stopHook = hook;
}

std::int32_t DozaraTest_LiveSessions() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<std::int32_t>(s.sessions.size());
}

std::int32_t DozaraTest_StartupBalance() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.startupBalance;
}

IOrbelSession* DozaraTest_LastSession() {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.last;
}

std::int32_t DozaraTest_SessionState(IOrbelSession* session) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  // Takes the library lock, then the session's lock_ inside State_; no code takes them in the
  // opposite order.
  Session* live = FindLive(session);
  return live ? live->State_() : kDozaraNoSuchSession;
}

std::int32_t DozaraTest_SessionReferences(IOrbelSession* session) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Session* live = FindLive(session);
  return live ? live->References() : 0;
}

void* DozaraTest_SessionCredentials(IOrbelSession* session) {
  LibraryState& s = State();
  std::lock_guard<std::mutex> guard(s.lock);
  Session* live = FindLive(session);
  // Returned without a reference added; it is valid only while the session holds it.
  return live ? live->Credentials() : nullptr;
}

}  // extern "C"
