// The machine-name setting and the TCP/IP domain, read from the test prefix's registry.
#include <gtest/gtest.h>

#include <string>

#include "osdep/hostnames.h"
#include "osdep/tests/testregistry.h"

namespace kv::hbq::osdep {
namespace {

// Both keys are written below the machine root. TearDown deletes both values so that no test sees
// another's settings.
constexpr char kTcpipKey[] = "SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters";
constexpr char kOrbelKey[] = "Software\\Kelvaro\\Orbel";

class RegistryNamesTest : public ::testing::Test {
 protected:
  void TearDown() override {
    testing::DeleteMachineValue(kTcpipKey, "DhcpDomain");
    testing::DeleteMachineValue(kOrbelKey, "MachineName");
  }
};

TEST_F(RegistryNamesTest, NamesAreQualifiedWithTheDomain) {
  struct Case {
    const char* domain;
    const char16_t* qualified;
  };
  // The domain is joined with a dot that is not doubled: ".corp" gives "box.corp" and an empty
  // domain gives "box.". A name that already has a dot is left as it is.
  const Case cases[] = {{"corp.example", u"box.corp.example"},
                        {".corp", u"box.corp"},
                        {"", u"box."}};
  for (const Case& c : cases) {
    ASSERT_TRUE(testing::WriteMachineText(kTcpipKey, "DhcpDomain", c.domain));
    EXPECT_EQ(std::u16string(QualifyHostName(WString(u"box")).view()), c.qualified) << c.domain;
    EXPECT_EQ(std::u16string(QualifyHostName(WString(u"box.lan")).view()), u"box.lan");
  }
}

TEST_F(RegistryNamesTest, TheMachineNameSettingComesFirst) {
  // The MachineName setting takes the place of the host name, and the domain still qualifies it.
  // Once the value is deleted, GetMachineNameSetting reports false.
  ASSERT_TRUE(testing::WriteMachineText(kOrbelKey, "MachineName", "configured"));
  ASSERT_TRUE(testing::WriteMachineText(kTcpipKey, "DhcpDomain", "lan"));
  EXPECT_EQ(std::u16string(GetLocalMachineName(false).view()), u"configured");
  EXPECT_EQ(std::u16string(GetLocalMachineName(true).view()), u"configured.lan");
  WString setting;
  EXPECT_TRUE(GetMachineNameSetting(&setting));
  testing::DeleteMachineValue(kOrbelKey, "MachineName");
  EXPECT_FALSE(GetMachineNameSetting(&setting));
}

}  // namespace
}  // namespace kv::hbq::osdep
