// The login tests' host and security client.
#include "login/tests/login_fixture.h"

#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "login/orbelsessionhelper.h"

namespace kv::dkhbq::login::testing {

// A function-local static loads the security client on the first call only, so every test and
// every THINAUTH_API lookup sees one module and the state its test API keeps.
kv::hbq::osdep::ModuleHandle Thinauth() {
  static kv::hbq::osdep::ModuleHandle module = kv::hbq::dk::testing::LoadLibraryAt(THINAUTH_FILE);
  return module;
}

// Both modules must be present before anything is bound or reset.
void LoginFixture::SetUp() {
  ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
  ASSERT_NE(Thinauth(), nullptr);
  kv::hbq::dk::tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
  kv::hbq::dk::testing::Engine().Reset();
  DKRT_LOGIN_API(DkrtTest_ResetLogin)();
  THINAUTH_API(ThinauthTest_Reset)();
  DozaraTest_Reset();
  ReduvizTest_Reset();
  // The baselines are taken after every reset, so TearDown measures only what the test itself left
  // behind.
  sessions_ = DozaraTest_LiveSessions();
  balance_ = DozaraTest_StartupBalance();
  thinauthObjects_ = THINAUTH_API(ThinauthTest_LiveObjects)();
  sourceReferences_ = DKRT_LOGIN_API(DkrtTest_LoginSourceReferences)();
}

void LoginFixture::TearDown() {
  // The service is released before the counts are compared. Its end stops and releases the
  // session, unregisters the login callback and drops its source reference, and only after that
  // can the counts match the baselines.
  OrbelSessionHelper::ReleaseInstance();
  EXPECT_EQ(DozaraTest_LiveSessions(), sessions_);
  EXPECT_EQ(DozaraTest_StartupBalance(), balance_);
  EXPECT_EQ(THINAUTH_API(ThinauthTest_LiveObjects)(), thinauthObjects_);
  EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginCallbacks)(), 0);
  EXPECT_EQ(DKRT_LOGIN_API(DkrtTest_LoginSourceReferences)(), sourceReferences_);
  // The login source is removed last, so the next test's service finds none unless that test
  // installs one.
  kv::hbq::dk::testing::Engine().SetClassInstance(kv::hbq::dk::host::kLoginSourceClass, nullptr);
}

void LoginFixture::InstallLoginSource(const char* text) {
  // The text is set before the source is installed, so a service made afterwards reads it in its
  // constructor's ApplyLogin.
  DKRT_LOGIN_API(DkrtTest_SetLogin)(text, -1);
  kv::hbq::dk::testing::Engine().SetClassInstance(kv::hbq::dk::host::kLoginSourceClass,
                                                  DKRT_LOGIN_API(DkrtTest_LoginSource)());
}

}  // namespace kv::dkhbq::login::testing
