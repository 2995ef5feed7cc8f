// The cleanup registration against the stand-in engine: installing and removing the
// procedure, and the reference the procedure holds on the request while it cleans up.
#include "notifications/cleanup.h"

#include <gtest/gtest.h>

#include "binding/tests/engine_fixture.h"
#include "notifications/tests/event_fixture.h"

namespace kv::dkhbq::cleanup {
namespace {

using kv::hbq::dk::testing::Engine;

// A counted request whose owner lets go of it from inside the clean-up, as the registry
// does when the host's cleanup disables a manager.
class OwnedRequest final : public CleanRequest {
 public:
  explicit OwnedRequest(bool* destroyed, bool* aliveAfterOwnerLetGo)
      : destroyed_(destroyed), aliveAfterOwnerLetGo_(aliveAfterOwnerLetGo) {
    cleanup.Register(this, kv::hbq::dk::host::kCleanupInstall);
  }
  ~OwnedRequest() override {
    cleanup.Unregister();
    *destroyed_ = true;
  }
  void CleanUp() override {
    ++cleanUps;
    cleanup.Unregister();
    bool* destroyed = destroyed_;
    bool* alive = aliveAfterOwnerLetGo_;
    Drop();  // the owner's reference
    *alive = !*destroyed;
  }
  void RetainForCleanUp() override { ++count; }
  void ReleaseAfterCleanUp() override { Drop(); }
  void Drop() {
    if (--count == 0) delete this;
  }

  Cleanup cleanup;
  int count = 1;
  int cleanUps = 0;

 private:
  bool* destroyed_;
  bool* aliveAfterOwnerLetGo_;
};

class CleanupTest : public ::testing::Test {
 protected:
  void SetUp() override { kv::dkhbq::refnum::testing::UseEngine(); }
};

TEST_F(CleanupTest, RegistrationInstallsAndRemovesTheProcedure) {
  bool destroyed = false, alive = false;
  auto* request = new OwnedRequest(&destroyed, &alive);
  EXPECT_EQ(Engine().CleanupProcCount(), 1);
  request->Drop();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(Engine().CleanupProcCount(), 0);
  EXPECT_EQ(Engine().CallCount("RTSetCleanupProc"), 2);
}

TEST_F(CleanupTest, TheHostsCleanupKeepsTheRequestAliveUntilItReturns) {
  bool destroyed = false, alive = false;
  auto* request = new OwnedRequest(&destroyed, &alive);
  ASSERT_EQ(kv::dkhbq::refnum::testing::Events().FireCleanup(&request->cleanup), 1);
  EXPECT_TRUE(alive) << "the request went with its owner's reference, inside its clean-up";
  EXPECT_TRUE(destroyed) << "the procedure's own reference was never released";
  EXPECT_EQ(Engine().CleanupProcCount(), 0);
}

TEST_F(CleanupTest, AProcedureCalledAfterRemovalCleansNothing) {
  bool destroyed = false, alive = false;
  auto* request = new OwnedRequest(&destroyed, &alive);
  request->cleanup.Unregister();
  EXPECT_EQ(Cleanup::Procedure(&request->cleanup), 0);
  EXPECT_EQ(request->cleanUps, 0);
  EXPECT_EQ(request->count, 1);
  request->Drop();
  EXPECT_TRUE(destroyed);
  // Removal is made once: the destructor's second Unregister asks nothing of the host.
  EXPECT_EQ(Engine().CallCount("RTSetCleanupProc"), 2);
}

}  // namespace
}  // namespace kv::dkhbq::cleanup
