// The login service against the stand-in engine's login source, the stand-in security client
// and the stand-in session library: loading the client, reading and applying the login, the
// shared session and its end, and every failure of the outside calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <typeinfo>

#include "binding/tests/engine_fixture.h"
#include "com/hresult.h"
#include "exceptions/oserror.h"
#include "exceptions/report.h"
#include "login/kvcstr.h"
#include "login/libraryinterface.h"
#include "login/orbelsessionhelper.h"
#include "login/tests/login_fixture.h"
#include "orbelclient/orbelclient.h"

namespace kv::dkhbq::login {
namespace {

namespace ex = kv::hbq::exception;
using testing::LoginFixture;

constexpr std::int32_t kDenied = static_cast<std::int32_t>(0x80070005);

// Counts what LoginServiceTest's replaced report call receives, so a case can check how many
// unexpected exceptions the service reported.
std::atomic<int> gReports{0};

// The user whose credentials the object holds; "<default>" and "<empty>" for the library's
// default and never-loaded ones, "<none>" for no object.
std::string UserOf(const void* credentials) {
  if (!credentials) return "<none>";
  char text[64];
  std::int32_t length = THINAUTH_API(ThinauthTest_CredentialsUser)(credentials, text, 64);
  if (length == -1) return "<default>";
  if (length == -2) return "<empty>";
  // Any other negative answer is a code this helper does not name.
  if (length < 0) return "<foreign>";
  return text;
}

TEST(CKVCStrTest, SetLengthAcceptsPositionsWithinTheBuffer) {
  struct Case {
    std::int32_t position;
    dk::com::HRESULT result;
    std::uint32_t length;
  } cases[] = {{0, 0, 0}, {3, 0, 3}, {5, 0, 5}, {6, dk::com::E_FAIL, 5},
               {-1, dk::com::E_FAIL, 5}, {INT32_MIN, dk::com::E_FAIL, 5}};
  // Each case gets a fresh buffer, because a passing SetLength writes a terminator into it.
  for (const Case& c : cases) {
    char buffer[6] = {'a', 'b', 'c', 'd', 'e', '\0'};
    CKVCStr text(buffer, 5);
    EXPECT_EQ(text.SetLength(c.position), c.result) << c.position;
    EXPECT_EQ(text.Length(), c.length) << c.position;
    // After a success the terminator sits at the new length. For example, position 3 leaves "abc".
    // After a refusal it is still at index 5. INT32_MIN fails the sign check before any cast to
    // unsigned.
    EXPECT_EQ(buffer[c.length], '\0') << c.position;
    // A refused position writes nothing into the bytes.
    if (c.result != 0) {
      EXPECT_STREQ(buffer, "abcde");
    }
  }
}

// AddRef and Release answer 0 and count nothing, because the object lives on the caller's stack
// and is only lent for one call.
TEST(CKVCStrTest, IsALentObject) {
  char buffer[4] = {};
  CKVCStr text(buffer, 3);
  // out starts non-null so that the test can see QueryInterface clear it.
  void* out = &text;
  EXPECT_EQ(text.QueryInterface(dk::com::IID_IUnknown, &out), dk::com::E_FAIL);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(text.AddRef(), 0u);
  EXPECT_EQ(text.Release(), 0u);
  EXPECT_EQ(text.Buffer(), buffer);
  EXPECT_EQ(text.Data(), buffer);
  EXPECT_EQ(text.Length(), 3u);
}

class SecurityLibraryTest : public LoginFixture {
 protected:
  // The full file name of the module that Thinauth() loaded, so that LoadSharedLibrary is given a
  // path rather than a bare name.
  static WString ThinauthPath() {
    WString path;
    kv::hbq::osdep::ModuleFileName(testing::Thinauth(), &path);
    return path;
  }
};

TEST_F(SecurityLibraryTest, TheEntrysAnswersForTheVersion) {
  enum Outcome { kLoaded, kWrongVersion, kPlainException };
  struct Case {
    std::int32_t answer;
    Outcome outcome;
  } cases[] = {
      {kThinauthServe, kLoaded},
      {kThinauthNull, kWrongVersion},
      {kThinauthWrongVersion, kWrongVersion},
      {kThinauthWrongInterface, kWrongVersion},
      {kThinauthOtherException, kPlainException},
  };
  for (const Case& c : cases) {
    THINAUTH_API(ThinauthTest_SetEntryAnswer)(c.answer);
    LibraryInterface<thinauth::ILibraryB> library;
    try {
      LoadSharedLibrary(ThinauthPath(), thinauth::kLibraryVersion, library);
      EXPECT_EQ(c.outcome, kLoaded) << c.answer;
      ASSERT_TRUE(library);
      thinauth::ICredentials* credentials = nullptr;
      library->NewCredentials(&credentials);
      ASSERT_NE(credentials, nullptr);
      // A library that was just served makes credentials that have loaded nothing yet.
      EXPECT_EQ(UserOf(credentials), "<empty>");
      credentials->Release();
    } catch (const ex::WrongLibraryVersion& failure) {
      EXPECT_EQ(c.outcome, kWrongVersion) << c.answer;
      EXPECT_EQ(failure.code(), static_cast<std::int32_t>(0x8ABC7001));
      EXPECT_EQ(failure.line(), 208u);
    } catch (const ex::Exception& failure) {
      EXPECT_EQ(c.outcome, kPlainException) << c.answer;
      // typeid checks that the exception is exactly the base Exception and not a subclass that the
      // catch would also accept.
      EXPECT_TRUE(typeid(failure) == typeid(ex::Exception));
      EXPECT_EQ(failure.line(), 204u);
    }
    // On every failure out stays empty, because LoadSharedLibrary assigns it only after a
    // successful conversion.
    EXPECT_FALSE(c.outcome != kLoaded && library) << c.answer;
  }
  // A version the library does not serve.
  THINAUTH_API(ThinauthTest_SetEntryAnswer)(kThinauthServe);
  LibraryInterface<thinauth::ILibraryB> library;
  EXPECT_THROW(LoadSharedLibrary(ThinauthPath(), 1001, library), ex::WrongLibraryVersion);
}

TEST_F(SecurityLibraryTest, AMissingLibraryOrEntryIsASystemFailure) {
  LibraryInterface<thinauth::ILibraryB> library;
  // A missing library and a library without the entry both surface as WinError, not as
  // WrongLibraryVersion.
  EXPECT_THROW(LoadSharedLibrary(WString(u"kvdm_no_such_library"), 1002, library),
               kv::hbq::osdep::WinError);
  // The session library is there but has no such entry.
  WString session;
  // The session library is found among the modules already loaded. This gives a real library that
  // lacks the security entry.
  kv::hbq::osdep::ModuleFileName(
      kv::hbq::osdep::FindLoadedModule("DOZARA.dll"), &session);
  ASSERT_FALSE(session.empty());
  EXPECT_THROW(LoadSharedLibrary(session, 1002, library), kv::hbq::osdep::WinError);
  // A failed load leaves out untouched. The LoadSecurityLibrary call below also ends in WinError
  // for a name that neither the security folder nor the system search can supply.
  EXPECT_FALSE(library);
  // Neither is found by name either.
  EXPECT_THROW(LoadSecurityLibrary(WString(u"kvdm_no_such_library"), 1002, library),
               kv::hbq::osdep::WinError);
}

TEST_F(SecurityLibraryTest, ABareNameIsFoundWhereTheSystemLooksAndAPathAsGiven) {
  // The bare name goes through the security folder and then the system search, and the path is
  // loaded as given. Both must end at the same module.
  for (const WString& name : {WString(u"kvdm_client_thinauth"), ThinauthPath()}) {
    LibraryInterface<thinauth::ILibraryB> library;
    LoadSecurityLibrary(name, thinauth::kLibraryVersion, library);
    ASSERT_TRUE(library);
    WString loaded;
    // The test compares the loaded module's own file name, not the name that was passed, so a bare
    // name that resolved to another copy would fail.
    ASSERT_TRUE(kv::hbq::osdep::ModuleFileName(library.Library()->GetHandle(), &loaded));
    EXPECT_TRUE(loaded == ThinauthPath());
  }
}

class LoginServiceTest : public LoginFixture {
 protected:
  void SetUp() override {
    LoginFixture::SetUp();
    // Both replaced report calls answer 1. The second one only counts, so unexpected exceptions
    // are tallied here rather than reported.
    previous_ = ex::SetReportCalls({[] { return std::int32_t{1}; },
                                    [](void*, const char*, const char*, std::uint32_t) {
                                      ++gReports;
                                      return std::int32_t{1};
                                    }});
    gReports = 0;
  }
  void TearDown() override {
    // The fixture's TearDown runs first, so reports raised while the service is released still
    // reach the counter. Only after that are the previous report calls restored.
    LoginFixture::TearDown();
    ex::SetReportCalls(previous_);
  }

  ex::ReportCalls previous_{};
};

// The login as read when the service is made, and what the shared session does with it.
TEST_F(LoginServiceTest, TheLoginReadAndAppliedToTheSession) {
  struct Case {
    const char* name;
    const char* text;
    std::int32_t reportedLength;  // -1: the text's own
    std::int32_t failLength;
    std::int32_t failText;
    std::int32_t failLoads;
    std::string user;             // of the service's credentials
    std::int32_t state;           // of the shared session
    std::int32_t loadLength;      // bytes loaded; -1: no load
    int reports;
  } cases[] = {
      {"user", "user:alice;t1", -1, 0, 0, 0, "alice", kDozaraSessionLoggedIn, 13, 0},
      {"empty login", "", -1, 0, 0, 0, "", kDozaraSessionLoggedIn, 0, 0},
      {"host shortens it", "user:bobby", 8, 0, 0, 0, "bob", kDozaraSessionLoggedIn, 8, 0},
      {"unusable bytes", "guest", -1, 0, 0, 0, "<none>", kDozaraSessionStopped, 5, 0},
      {"no length", "user:alice", -1, kDenied, 0, 0, "<none>", kDozaraSessionStopped, -1, 0},
      {"no text", "user:alice", -1, 0, kDenied, 0, "<none>", kDozaraSessionStopped, -1, 0},
      {"load fails", "user:alice", -1, 0, 0, 1, "<none>", kDozaraSessionStopped, 10, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InstallLoginSource(c.text);
    DKRT_LOGIN_API(DkrtTest_SetReportedLoginLength)(c.reportedLength);
    DKRT_LOGIN_API(DkrtTest_FailLogin)(0, c.failLength);
    DKRT_LOGIN_API(DkrtTest_FailLogin)(1, c.failText);
    THINAUTH_API(ThinauthTest_FailLoads)(c.failLoads);
    gReports = 0;
    OrbelSessionHelper* service = OrbelSessionHelper::Instance();
    ASSERT_TRUE(service->HasLibrary());
    ASSERT_TRUE(service->HasLoginSource());
    EXPECT_EQ(UserOf(service->Credentials()), c.user);
    EXPECT_EQ(THINAUTH_API(ThinauthTest_LastLoadLength)(), c.loadLength);
    if (c.failLength == 0) {
      // Whenever the length call succeeds, the buffer lent to the host is the length plus one. For
      // example, "user:alice;t1" gives 13 + 1 = 14.
      EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LastLoginCapacity)(),
                (c.reportedLength < 0 ? std::int32_t(std::strlen(c.text)) : c.reportedLength) + 1);
    }
    kv::orbel::IOrbelSession* session = service->GetSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(DozaraTest_SessionState(session), c.state);
    // Only a logged-in session holds credentials, and they are the very object the service keeps.
    if (c.state == kDozaraSessionLoggedIn) {
      EXPECT_EQ(DozaraTest_SessionCredentials(session), service->Credentials());
    }
    // Never started as anybody else: neither without credentials nor with the default ones.
    EXPECT_EQ(DozaraTest_CallCount("Start"), 0);
    EXPECT_EQ(gReports, c.reports);
    OrbelSessionHelper::ReleaseInstance();
    EXPECT_EQ(DozaraTest_LiveSessions(), sessions_);
    DKRT_LOGIN_API(DkrtTest_ResetLogin)();
    THINAUTH_API(ThinauthTest_Reset)();
    DozaraTest_Reset();
  }
}

TEST_F(LoginServiceTest, ALoginChangeReplacesTheCredentialsAndAnUnusableOneStopsTheSession) {
  InstallLoginSource("user:alice");
  OrbelSessionHelper* service = OrbelSessionHelper::Instance();
  kv::orbel::IOrbelSession* session = service->GetSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(UserOf(DozaraTest_SessionCredentials(session)), "alice");

  DKRT_LOGIN_API(DkrtTest_SetLogin)("user:carol", -1);
  // The change reaches one callback here, which is the service's own. After the service is gone it
  // reaches none.
  EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_FireLoginChange)(), 1);
  EXPECT_EQ(UserOf(DozaraTest_SessionCredentials(session)), "carol");
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionLoggedIn);

  // carol logs out into a login the library cannot read: her credentials are not used again.
  DKRT_LOGIN_API(DkrtTest_SetLogin)("guest", -1);
  // ApplyLogin replaces the credentials even when the new login cannot be read, and LogInSession
  // stops the session because it now has none.
  DKRT_LOGIN_API(DkrtTest_FireLoginChange)();
  EXPECT_EQ(service->Credentials(), nullptr);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStopped);

  DKRT_LOGIN_API(DkrtTest_SetLogin)("user:dave", -1);
  DKRT_LOGIN_API(DkrtTest_FireLoginChange)();
  EXPECT_EQ(UserOf(DozaraTest_SessionCredentials(session)), "dave");
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionLoggedIn);

  // A user the security library refuses: dave's credentials go with his login.
  THINAUTH_API(ThinauthTest_RefuseUser)("mallory");
  DKRT_LOGIN_API(DkrtTest_SetLogin)("user:mallory", -1);
  // A user the security library refuses yields no credentials and no report, so dave's login goes
  // with him.
  DKRT_LOGIN_API(DkrtTest_FireLoginChange)();
  EXPECT_EQ(service->Credentials(), nullptr);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStopped);

  DKRT_LOGIN_API(DkrtTest_SetLogin)("user:dave", -1);
  DKRT_LOGIN_API(DkrtTest_FireLoginChange)();
  // No Start is needed after a stop: handing over usable credentials brings the session back to
  // logged in.
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionLoggedIn);

  // A login the session refuses stops it too.
  DozaraTest_RefuseCredentials(1, kDenied);
  DKRT_LOGIN_API(DkrtTest_SetLogin)("user:erin", -1);
  // Here the service holds erin's credentials, but the session refuses them in SetCredentials, so
  // LogInSession stops it.
  DKRT_LOGIN_API(DkrtTest_FireLoginChange)();
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStopped);
  // Across all of these changes Start is never called, and no change caused a report.
  EXPECT_EQ(DozaraTest_CallCount("Start"), 0);
  EXPECT_EQ(gReports, 0);
}

TEST_F(LoginServiceTest, RefusedCredentialsLeaveANewSessionStopped) {
  InstallLoginSource("user:alice");
  DozaraTest_RefuseCredentials(1, kDenied);
  // The first GetSession makes the session, and LogInSession finds the refusal and stops it before
  // it ever holds credentials.
  kv::orbel::IOrbelSession* session = OrbelSessionHelper::Instance()->GetSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStopped);
  EXPECT_EQ(DozaraTest_SessionCredentials(session), nullptr);
}

TEST_F(LoginServiceTest, ASessionWithoutASecurityInterfaceIsStartedAsItIs) {
  InstallLoginSource("user:alice");
  DozaraTest_SetSecurityInterface(0);
  // When QueryInterface finds no security interface, LogInSession starts the session as it is and
  // never calls SetCredentials.
  kv::orbel::IOrbelSession* session = OrbelSessionHelper::Instance()->GetSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStarted);
  EXPECT_EQ(DozaraTest_CallCount("SetCredentials"), 0);
}

TEST_F(LoginServiceTest, WithoutLibraryOrLoginSourceThereIsNoSession) {
  struct Case {
    const char* name;
    std::int32_t entryAnswer;
    bool source;
    bool library;
    int classInstances;
  } cases[] = {
      {"no interface for the version", kThinauthNull, true, false, 0},
      {"the entry raises", kThinauthOtherException, true, false, 0},
      {"no login source", kThinauthServe, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The engine is reset in each case so that its call counts start at zero.
    kv::hbq::dk::testing::Engine().Reset();
    THINAUTH_API(ThinauthTest_SetEntryAnswer)(c.entryAnswer);
    if (c.source) InstallLoginSource("user:alice");
    OrbelSessionHelper* service = OrbelSessionHelper::Instance();
    // If the library fails, the constructor returns before it asks for a login source, so no class
    // instance is created. With a library but no source, it asks once and gets none. In either
    // case no session, startup or callback follows.
    EXPECT_EQ(service->HasLibrary(), c.library);
    // With a source installed, a constructor that stopped at the library never took it, so only a
    // source that was not installed must stay absent.
    EXPECT_FALSE(service->HasLoginSource() && !c.source);
    EXPECT_EQ(service->GetSession(), nullptr);
    EXPECT_EQ(DozaraTest_CallCount("NewOrbelSession"), 0);
    EXPECT_EQ(DozaraTest_CallCount("Startup"), 0);
    EXPECT_EQ(kv::hbq::dk::testing::Engine().CallCount("CreateDKClassInstance"),
              c.classInstances);
    EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginCallbacks)(), 0);
    OrbelSessionHelper::ReleaseInstance();
    kv::hbq::dk::testing::Engine().SetClassInstance(kv::hbq::dk::host::kLoginSourceClass, nullptr);
  }
}

TEST_F(LoginServiceTest, ANewSessionFailureLeavesNoneAndTriesAgain) {
  InstallLoginSource("user:alice");
  DozaraTest_FailNewSession(1);
  OrbelSessionHelper* service = OrbelSessionHelper::Instance();
  // A failed NewOrbelSession leaves session_ null, so the next GetSession makes a new attempt and
  // logs that session in.
  EXPECT_EQ(service->GetSession(), nullptr);
  kv::orbel::IOrbelSession* session = service->GetSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionLoggedIn);
}

// The shared session lives as long as the service: the managers of one service share it, and
// the end of the service stops and releases it, whoever else still holds it.
TEST_F(LoginServiceTest, TheSharedSessionEndsWithTheService) {
  InstallLoginSource("user:alice");
  for (int cycle = 0; cycle < 3; ++cycle) {
    OrbelSessionHelper* service = OrbelSessionHelper::Instance();
    EXPECT_EQ(OrbelSessionHelper::Instance(), service);
    kv::orbel::IOrbelSession* session = service->GetSession();
    ASSERT_NE(session, nullptr);
    auto first = std::make_unique<orbelclient::OrbelClient>(service->GetSession());
    auto second = std::make_unique<orbelclient::OrbelClient>(service->GetSession());
    EXPECT_EQ(DozaraTest_CallCount("NewOrbelSession"), cycle + 1);
    // The service's, each client's and each client's real-time object's.
    EXPECT_EQ(DozaraTest_SessionReferences(session), 1 + 2 + 2);
    EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginCallbacks)(), 1);
    // The service holds one reference to the login source of its own, taken in its constructor.
    EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginSourceReferences)(), sourceReferences_ + 1);
    first.reset();
    // The last client outlives the service: it keeps the session, which serves nobody now.
    OrbelSessionHelper::ReleaseInstance();
    // The second client still holds the session, so it stays alive, but it is stopped and the
    // service's callback and source reference are gone.
    EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionStopped);
    EXPECT_EQ(DozaraTest_LiveSessions(), sessions_ + 1);
    EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginCallbacks)(), 0);
    EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginSourceReferences)(), sourceReferences_);
    second.reset();
    EXPECT_EQ(DozaraTest_LiveSessions(), sessions_);
    // Once the last client lets the session go, it is freed, and each OrbelSessionStartup from the
    // constructor is matched by the destructor's shutdown.
    EXPECT_EQ(DozaraTest_StartupBalance(), balance_);
  }
  // No service, no callback: a login change reaches nobody.
  EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_FireLoginChange)(), 0);
}

// The login text's buffer as the service frees it.
struct FreedBuffer {
  int frees = 0;
  std::uint32_t size = 0;
  // wiped starts true and is ANDed over every byte of every free, so one non-zero byte in any
  // buffer makes it false for good.
  bool wiped = true;
};
FreedBuffer* gFreed = nullptr;

TEST_F(LoginServiceTest, TheLoginTextIsWipedBeforeItsBufferIsFreed) {
  FreedBuffer freed;
  gFreed = &freed;
  LoginBufferCalls previous = SetLoginBufferCalls(
      {[](std::uint32_t size) { return new char[size]; },
       [](char* buffer, std::uint32_t size) {
         ++gFreed->frees;
         gFreed->size = size;
         for (std::uint32_t i = 0; i < size; ++i) gFreed->wiped = gFreed->wiped && buffer[i] == 0;
         delete[] buffer;
       }});
  // The "guest" login fails to load, but its LoginBuffer is still wiped and freed, because its
  // destructor runs while the exception unwinds ReadLogin.
  for (const char* text : {"user:alice;ticket", "guest"}) {
    InstallLoginSource(text);
    OrbelSessionHelper::Instance();
    OrbelSessionHelper::ReleaseInstance();
    // The buffer is the length plus one. For example, "user:alice;ticket" is 17 bytes, so it is
    // freed with size 18.
    EXPECT_EQ(freed.size, std::strlen(text) + 1) << text;
  }
  SetLoginBufferCalls(previous);
  gFreed = nullptr;
  // Each constructor reads the login once, so two services give exactly two frees.
  EXPECT_EQ(freed.frees, 2);
  EXPECT_TRUE(freed.wiped);
}

TEST_F(LoginServiceTest, AtTheEndOfTheProcessNothingIsReleasedIntoOtherModules) {
  InstallLoginSource("user:alice");
  kv::orbel::IOrbelSession* session = OrbelSessionHelper::Instance()->GetSession();
  ASSERT_NE(session, nullptr);
  // Abandoning calls no other module: the session is neither stopped nor shut down, and the
  // callback stays registered.
  OrbelSessionHelper::AbandonInstance();
  EXPECT_EQ(DozaraTest_CallCount("Stop"), 0);
  EXPECT_EQ(DozaraTest_CallCount("Shutdown"), 0);
  EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginCallbacks)(), 1);
  EXPECT_EQ(DozaraTest_SessionState(session), kDozaraSessionLoggedIn);
  // What the abandoned service holds stays where it is, as the system would leave it; the
  // fixture's balance starts from here.
  sessions_ = DozaraTest_LiveSessions();
  balance_ = DozaraTest_StartupBalance();
  thinauthObjects_ = THINAUTH_API(ThinauthTest_LiveObjects)();
  sourceReferences_ = DKRT_LOGIN_API(DkrtTest_LoginSourceReferences)();
  DKRT_LOGIN_API(DkrtTest_ResetLogin)();
  kv::hbq::dk::testing::Engine().SetClassInstance(kv::hbq::dk::host::kLoginSourceClass, nullptr);
}

}  // namespace
}  // namespace kv::dkhbq::login
