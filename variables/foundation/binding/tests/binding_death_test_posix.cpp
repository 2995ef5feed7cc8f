// The fatal stop through the default reporter: its text on the standard error stream and exit
// code 1. Each case runs in a freshly started copy of the test program, without a host.
#include <gtest/gtest.h>

#include "binding/hostbinding.h"
#include "binding/hostruntime.h"
#include "binding/tests/hostprocess.h"

namespace kv::hbq::dk {
namespace {

class FatalStopDeathTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(FatalStopDeathTest, NoHostModuleEndsTheProcessAtTheFirstCall) {
  HostBinding binding(HostLookup::kMainOrEngine);
  HostFunction<host::StrLenFn> strLen(binding, "StrLen");
  EXPECT_EXIT(strLen("x"), ::testing::ExitedWithCode(1),
              "^Fatal Error: DRAVIK\\.LIB was not called from a Dravik process\\.\n$");
}

TEST_F(FatalStopDeathTest, AMissingNameEndsTheProcessAtItsFirstCallOnly) {
  HostBinding binding(HostLookup::kMainOrEngine);
  HostFunction<host::StrLenFn> strLen(binding, "StrLen");
  HostFunction<host::PostDKUserEventFn> post(binding, "PostDKUserEvent");
  EXPECT_EXIT(
      {
        binding.SetModule(testing::LoadLibraryAt(DKRT_PARTIAL_FILE));
        if (strLen("abc") == 3) post(0, nullptr);
      },
      ::testing::ExitedWithCode(1),
      "^Fatal Error: DRAVIK\\.LIB could not locate \"PostDKUserEvent\"\\.\n$");
}

}  // namespace
}  // namespace kv::hbq::dk
