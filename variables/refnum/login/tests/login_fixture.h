// The stand-in engine as the host, with its login source installed as class 9, and the
// stand-in security client loaded as Tagbind finds it, with both test APIs.
#pragma once

#include <gtest/gtest.h>

#include "dkrt_login_testing.h"
#include "dozara_testing.h"
#include "osdep/modules.h"
#include "reduviz_testing.h"
#include "thinauth_testing.h"

namespace kv::dkhbq::login::testing {

template <typename F>
F* Find(kv::hbq::osdep::ModuleHandle module, const char* name) {
  auto* found = reinterpret_cast<F*>(kv::hbq::osdep::FindSymbol(module, name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// The security client, loaded once and kept loaded.
kv::hbq::osdep::ModuleHandle Thinauth();

#define THINAUTH_API(name) (::kv::dkhbq::login::testing::Find<decltype(name)>( \
    ::kv::dkhbq::login::testing::Thinauth(), #name))
#define DKRT_LOGIN_API(name) (::kv::dkhbq::login::testing::Find<decltype(name)>( \
    ::kv::hbq::dk::testing::Dkrt(), #name))

// Binds Tagbind's host functions to the engine, resets every stand-in and, with a source,
// installs the engine's login source with the given text.
class LoginFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void InstallLoginSource(const char* text);

  std::int32_t sessions_ = 0;
  std::int32_t balance_ = 0;
  std::int32_t thinauthObjects_ = 0;
  std::int32_t sourceReferences_ = 0;
};

}  // namespace kv::dkhbq::login::testing
