// The switch of the diagnostic box read from the registry, with the box itself replaced.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exceptions/exceptions.h"
#include "exceptions/report.h"
#include "osdep/tests/testregistry.h"

namespace kv::hbq::exception {
namespace {

// The key the test helpers write to, while ReadShowSwitch names only Common\HBQ Shared under
// kLocalMachine; the test shows that both reach the same value.
constexpr char kKey[] = "Software\\Kelvaro\\Common\\HBQ Shared";

std::vector<std::string> gShown;

std::int32_t CaptureBox(void*, const char* text, const char*, std::uint32_t) {
  gShown.push_back(text);
  return 1;
}

// Writes the switch into the test prefix's registry and removes it afterwards.
class RegistrySwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gShown.clear();
    // Keeps the real registry read but replaces the box, so the switch is read from the registry
    // and nothing appears on screen.
    saved_ = SetReportCalls({DefaultReportCalls().readShowSwitch, &CaptureBox});
    // Removing the value first means the test starts with no value even if an earlier run left one
    // behind.
    osdep::testing::DeleteMachineValue(kKey, "ShowReleaseAsserts");
  }
  void TearDown() override {
    osdep::testing::DeleteMachineValue(kKey, "ShowReleaseAsserts");
    SetReportCalls(saved_);
  }
  // ASSERT_TRUE in a void helper returns only from the helper, so the test body carries on after a
  // failed write.
  static void WriteSwitch(DWORD type, const void* data, DWORD size) {
    ASSERT_TRUE(osdep::testing::WriteMachineValue(kKey, "ShowReleaseAsserts", type, data, size));
  }

 private:
  ReportCalls saved_;
};

// Only a nonzero REG_DWORD shows the box; no value, a zero DWORD and the string "1" keep it
// hidden, and every report still answers BadType's code.
TEST_F(RegistrySwitchTest, OnlyANonzeroDwordShowsTheBox) {
  const std::int32_t code = static_cast<std::int32_t>(0x8ABC7033);
  EXPECT_EQ(ReportUnexpectedException(BadType(), "f.cpp", 1), code);  // no key
  DWORD zero = 0;
  WriteSwitch(REG_DWORD, &zero, sizeof zero);
  EXPECT_EQ(ReportUnexpectedException(BadType(), "f.cpp", 1), code);
  WriteSwitch(REG_SZ, "1", 2);
  EXPECT_EQ(ReportUnexpectedException(BadType(), "f.cpp", 1), code);
  EXPECT_TRUE(gShown.empty());
  DWORD one = 1;
  WriteSwitch(REG_DWORD, &one, sizeof one);
  EXPECT_EQ(ReportUnexpectedException(BadType(), "f.cpp", 1), code);
  ASSERT_EQ(gShown.size(), 1u);
  EXPECT_NE(gShown[0].find("Description: Bad Type"), std::string::npos);
  // The module line holds the test executable's path, followed by the colon from the box's format.
  EXPECT_NE(gShown[0].find("foundation_tests.exe:\n"), std::string::npos) << gShown[0];
}

}  // namespace
}  // namespace kv::hbq::exception
