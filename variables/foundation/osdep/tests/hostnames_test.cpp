// Host names and addresses against a name service that the test answers itself.
#include "osdep/hostnames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "exceptions/oserror.h"
#include "osdep/hostinfo.h"

namespace kv::hbq::osdep {
namespace {

// The result is in network byte order, as the service under test expects.
IPv4Address Dotted(const char* text) { return InetAddr(text); }

// This machine is "box" (alias "box.example", address 10.1.2.3); "far" is 10.9.9.9, whose
// name is "far.example"; "nowhere" has the address 0.
class FakeNetwork final : public NetworkSystem {
 public:
  // Entries are keyed by the name that is looked up, so "far" resolves to an entry whose own name
  // is "far.example".
  FakeNetwork() {
    HostEntry box;
    box.name = "box";
    box.aliases.push_back(String("box.example"));
    box.addresses.push_back(Dotted("10.1.2.3"));
    entries["box"] = box;
    HostEntry distant;
    distant.name = "far.example";
    distant.addresses.push_back(Dotted("10.9.9.9"));
    entries["far"] = distant;
    HostEntry nowhere;
    nowhere.name = "nowhere";
    nowhere.addresses.push_back(0);
    entries["nowhere"] = nowhere;
  }
  bool LookupName(const char* name, HostEntry* entry) override {
    // Every name lookup is counted, so tests can tell whether the cache answered without asking
    // the service.
    ++nameLookups;
    auto found = entries.find(name);
    if (found == entries.end()) return false;
    *entry = found->second;
    return true;
  }
  bool LookupAddress(IPv4Address address, HostEntry* entry) override {
    // Only each entry's first address is compared, in the map's key order.
    for (const auto& [name, known] : entries) {
      if (!known.addresses.empty() && known.addresses[0] == address) {
        *entry = known;
        return true;
      }
    }
    return false;
  }
  // The room argument is ignored; the whole text is returned.
  bool LocalHostName(std::size_t, String* name) override {
    if (hostName.empty()) return false;
    *name = hostName.c_str();
    return true;
  }
  bool ComputerName(String* name) override {
    if (computerName.empty()) return false;
    *name = computerName.c_str();
    return true;
  }
  void SocketsStart() override { ++starts; }
  void SocketsStop() override { ++stops; }
  bool ProcessEnding() override { return processEnding; }

  std::map<std::string, HostEntry> entries;
  // The leading space and the tab mean only the first word, "box", may be taken as this machine's
  // name.
  std::string hostName = " box\tsecond";
  // This is upper case, so matching it against "box" must ignore case.
  std::string computerName = "BOX";
  int nameLookups = 0;
  int starts = 0;
  int stops = 0;
  bool processEnding = false;
};

class HostNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fake is installed before the cache is discarded, and the counters are reset afterwards.
    // That way any stop the discard makes does not count toward the test.
    previous_ = SetNetwork(&network);
    HostInfo::DiscardInstance();
    network.starts = network.stops = network.nameLookups = 0;
  }
  void TearDown() override {
    // The cache is discarded while the fake is still installed; only then is the previous service
    // restored.
    HostInfo::DiscardInstance();
    SetNetwork(previous_);
  }

  FakeNetwork network;

 private:
  NetworkSystem* previous_ = nullptr;
};

TEST_F(HostNamesTest, LoopbackAddressesNeedNoCache) {
  EXPECT_TRUE(IsLocalAddress(Dotted("127.0.0.1")));
  EXPECT_TRUE(IsLocalAddress(Dotted("127.255.255.254")));
  EXPECT_FALSE(IsLocalAddress(0));
  EXPECT_EQ(network.starts, 0);  // the cache was not made
  EXPECT_FALSE(IsLocalAddress(Dotted("127.255.255.255")));
  EXPECT_EQ(network.starts, 1);
  EXPECT_TRUE(IsLocalAddress(Dotted("10.1.2.3")));
  EXPECT_FALSE(IsLocalAddress(Dotted("10.9.9.9")));
}

TEST_F(HostNamesTest, LocalNamesAndAddresses) {
  struct Case {
    std::u16string text;
    bool local;
  };
  // Names match ignoring case, and aliases and this machine's address count as local. An empty
  // name and a 513-character name are not local.
  const Case cases[] = {
      {u"localhost", true},  {u"LOCALHOST", true},     {u"LocalHost", true},
      {u"box", true},        {u"BOX.EXAMPLE", true},   {u"127.0.0.1", true},
      {u"10.1.2.3", true},   {u"far", false},          {u"unknown", false},
      {u"", false},          {std::u16string(513, u'a'), false},
      {u"10.9.9.9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsLocalHost(WString(c.text.c_str(), c.text.size())), c.local)
        << String(WString(c.text.c_str())).c_str();
  }
}

// 51 names are tried, remote0 to remote50. The list keeps kMaxNonLocalNames of them, and its
// oldest is remote1, so remote0 has been dropped. REMOTE1 is answered from the list ignoring case,
// while remote0 needs one more lookup.
TEST_F(HostNamesTest, TheOldestOfFiftyRemoteNamesIsLookedUpAgain) {
  HostInfo& info = HostInfo::Instance(true);
  for (int i = 0; i <= 50; ++i) {
    std::string name = "remote" + std::to_string(i);
    EXPECT_FALSE(info.HasName(WString(name.c_str())));
  }
  std::deque<WString> remembered = info.NonLocalNames();
  ASSERT_EQ(remembered.size(), HostInfo::kMaxNonLocalNames);
  EXPECT_EQ(std::string(String(remembered.front()).view()), "remote1");
  int lookups = network.nameLookups;
  EXPECT_FALSE(info.HasName(WString(u"REMOTE1")));
  EXPECT_EQ(network.nameLookups, lookups);
  EXPECT_FALSE(info.HasName(WString(u"remote0")));
  EXPECT_EQ(network.nameLookups, lookups + 1);
}

TEST_F(HostNamesTest, ANameThatResolvesToThisMachineIsRemembered) {
  HostEntry other;
  other.name = "other-name";
  other.addresses.push_back(Dotted("10.1.2.3"));
  network.entries["other-name"] = other;
  HostInfo& info = HostInfo::Instance(true);
  EXPECT_TRUE(info.HasName(WString(u"other-name")));
  int lookups = network.nameLookups;
  EXPECT_TRUE(info.HasName(WString(u"Other-Name")));
  EXPECT_EQ(network.nameLookups, lookups);
}

// Local names and addresses map to loopback. "nowhere" returns its address 0 instead of raising,
// and only a name the service does not know raises.
TEST_F(HostNamesTest, AddressesOfNames) {
  const IPv4Address loopback = Dotted("127.0.0.1");
  EXPECT_EQ(GetRemoteHostAddress(WString(u"10.1.2.3")), loopback);
  EXPECT_EQ(GetRemoteHostAddress(WString(u"box")), loopback);
  EXPECT_EQ(GetRemoteHostAddress(WString(u"far")), Dotted("10.9.9.9"));
  EXPECT_EQ(GetRemoteHostAddress(WString(u"10.9.9.9")), Dotted("10.9.9.9"));
  EXPECT_EQ(GetRemoteHostAddress(WString(u"nowhere")), 0u);
  EXPECT_THROW(GetRemoteHostAddress(WString(u"unknown")), NotResolvedException);
}

// A local address gives the host name "box". Empty, non-dotted, unknown and 600-character texts
// raise.
TEST_F(HostNamesTest, NamesOfAddresses) {
  EXPECT_EQ(std::string(GetRemoteHostName("10.9.9.9", false).view()), "far.example");
  EXPECT_EQ(std::string(GetRemoteHostName("10.9.9.9", true).view()), "far.example");
  EXPECT_EQ(std::string(GetRemoteHostName("127.0.0.1", false).view()), "box");
  EXPECT_EQ(std::string(GetRemoteHostName(Dotted("10.1.2.3"), false).view()), "box");
  const std::string longText(600, '1');
  for (const char* text : {"", "not-dotted", "10.7.7.7", longText.c_str()}) {
    EXPECT_THROW(GetRemoteHostName(text, false), NotResolvedException) << text;
  }
}

// With no host name, the first word of the computer name is used, and qualification adds nothing
// here. With neither name present, the machine name falls back to "localhost".
TEST_F(HostNamesTest, ThisMachinesName) {
  EXPECT_EQ(std::u16string(GetLocalMachineName(false).view()), u"box");
  network.hostName.clear();
  network.computerName = "PC1 spare";
  EXPECT_EQ(std::u16string(GetLocalMachineName(true).view()), u"PC1");
  network.computerName.clear();
  WString none;
  EXPECT_FALSE(GetLocalHostName(false, &none));
  EXPECT_EQ(std::u16string(GetLocalMachineName(false).view()), u"localhost");
  EXPECT_EQ(std::u16string(QualifyHostName(WString(u"a.b")).view()), u"a.b");
}

// A second Instance call does not start sockets again. A discard stops them, unless the process is
// ending. A HostInfo built with false still starts sockets, but holds no names or addresses and
// never looks a name up.
TEST_F(HostNamesTest, SocketsEndWithTheCacheButNotWhileTheProcessEnds) {
  HostInfo::Instance(true);
  HostInfo::Instance(true);
  EXPECT_EQ(network.starts, 1);
  HostInfo::DiscardInstance();
  EXPECT_EQ(network.stops, 1);
  HostInfo::Instance(true);
  network.processEnding = true;
  HostInfo::DiscardInstance();
  EXPECT_EQ(network.stops, 1);
  network.processEnding = false;
  HostInfo quiet(false);
  EXPECT_EQ(network.starts, 2);
  EXPECT_TRUE(quiet.Names().empty());
  EXPECT_TRUE(quiet.Addresses().empty());
  int lookups = network.nameLookups;
  EXPECT_FALSE(quiet.HasName(WString(u"box")));
  EXPECT_EQ(network.nameLookups, lookups);
}

TEST_F(HostNamesTest, TheCacheHoldsThisMachinesNamesOnce) {
  network.hostName = "box";  // the host name is taken whole, the computer name's first word
  HostInfo& info = HostInfo::Instance(true);
  std::vector<std::string> names;
  for (const WString& name : info.Names()) names.emplace_back(String(name).view());
  // The order is the alias, then "localhost", then the host name; box's address comes before
  // loopback.
  const std::vector<std::string> expected = {"box.example", "localhost", "box"};
  EXPECT_EQ(names, expected);  // "BOX", the computer name, equals "box" ignoring case
  Vector<IPv4Address> addresses = info.Addresses();
  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses[0], Dotted("10.1.2.3"));
  EXPECT_EQ(addresses[1], Dotted("127.0.0.1"));
  EXPECT_EQ(std::string(info.Entry().name.view()), "box");

  // When "box" no longer resolves, the entry is made up: the host name, loopback as its one
  // address, and length 4.
  network.entries.erase("box");
  HostInfo unresolved(true);
  HostEntry madeUp = unresolved.Entry();
  EXPECT_EQ(std::string(madeUp.name.view()), "box");
  ASSERT_EQ(madeUp.addresses.size(), 1u);
  EXPECT_EQ(madeUp.addresses[0], Dotted("127.0.0.1"));
  EXPECT_EQ(madeUp.addressLength, 4);
}

TEST(HostNames, FirstWords) {
  struct Case {
    const char* text;
    const char* word;
  };
  // Leading spaces and tabs are skipped and the word ends at the next one, so "\tab\tc" gives "ab"
  // and a blank text gives "".
  const Case cases[] = {{"  a b", "a"}, {"\tab\tc", "ab"}, {"", ""}, {"   ", ""}, {"one", "one"}};
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(TrimToFirstWord(String(c.text)).view()), c.word);
    EXPECT_EQ(std::string(String(TrimToFirstWordWide(WString(c.text))).view()), c.word);
  }
}

}  // namespace
}  // namespace kv::hbq::osdep
