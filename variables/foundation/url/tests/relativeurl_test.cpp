// MakeRelativeURL against scripted host answers: machines by name and by address, processes,
// and the common part of the path.
#include <gtest/gtest.h>

#include <string>


#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "url/orbelurl.h"
#include "osdep/hostinfo.h"
#include "osdep/resolver.h"
#include "coretypes/tests/wstring_testing.h"

namespace kv::hbq {
namespace {

// This machine is "here" at 10.1.2.3, which "alias" names too; "far" is 10.9.9.9; no other
// name is known.
class ScriptedNetwork final : public osdep::NetworkSystem {
 public:
  // "here" and "alias" resolve to one address and "far" to another. Every other name is unknown
  // and returns false, which is what makes "ghost" unresolvable.
  bool LookupName(const char* name, osdep::HostEntry* entry) override {
    std::string n = name;
    osdep::IPv4Address address = n == "here" || n == "alias" ? osdep::InetAddr("10.1.2.3")
                                 : n == "far"                ? osdep::InetAddr("10.9.9.9")
                                                             : 0;
    if (address == 0) return false;
    entry->name = name;
    entry->addresses.push_back(address);
    return true;
  }
  // Reverse lookups always fail, so relating URLs cannot turn an address back into a name.
  bool LookupAddress(osdep::IPv4Address, osdep::HostEntry*) override { return false; }
  // The local host name and the computer name differ only in case.
  bool LocalHostName(std::size_t, String* name) override {
    *name = "here";
    return true;
  }
  bool ComputerName(String* name) override {
    *name = "HERE";
    return true;
  }
  void SocketsStart() override {}
  void SocketsStop() override {}
  bool ProcessEnding() override { return false; }
};

class ScriptedHosts : public ::testing::Test {
 protected:
  // The scripted network is installed for each test and the previous one is restored afterwards.
  // HostInfo's instance is discarded on both sides of the swap.
  void SetUp() override {
    previous_ = osdep::SetNetwork(&network_);
    osdep::HostInfo::DiscardInstance();
  }
  void TearDown() override {
    osdep::HostInfo::DiscardInstance();
    osdep::SetNetwork(previous_);
  }

 private:
  ScriptedNetwork network_;
  osdep::NetworkSystem* previous_ = nullptr;
};

// Same machine and process with a shared leading path gives a relative tail ("c"). The base's
// final element is not kept as a step to go up from. No shared path gives a rooted tail. A
// different process gives the "\\\\." form, and a different machine gives the full form. Machine
// and path names match without regard to case. With resolve set, "alias" and "here" match by
// address. "ghost" does not resolve and stays in full form without throwing.
TEST_F(ScriptedHosts, RelativeFormsByMachineProcessAndPath) {
  struct Case {
    const char16_t* url;
    const char16_t* base;
    bool resolve;
    const char16_t* result;
    int32_t kind;
  };
  const Case cases[] = {
      {u"\\\\m\\p\\a\\c", u"\\\\M\\p\\a\\b", false, u"c", kURLRelative},
      {u"\\\\m\\p\\a\\c", u"\\\\m\\q\\a", false, u"\\\\.\\p\\a\\c", kURLLocalMachine},
      {u"\\\\m\\p\\a\\c", u"\\\\m\\p", false, u"\\a\\c", kURLRooted},
      {u"\\\\m\\p", u"\\\\m\\p", false, u"", kURLRelative},
      {u"\\\\m\\p\\a", u"\\\\m\\p\\b\\c", false, u"\\a", kURLRooted},
      {u"\\\\m\\p\\a\\b", u"\\\\m\\p\\A\\B", false, u"", kURLRelative},
      {u"\\\\m\\p\\a", u"\\\\n\\p\\a", false, u"\\\\m\\p\\a", kURLMachine},
      {u"\\\\.\\p\\v", u"\\\\here\\p", false, u"\\v", kURLRooted},
      {u"\\\\.\\p\\v", u"\\\\far\\p", false, u"\\\\here\\p\\v", kURLMachine},
      {u"\\\\alias\\p\\v", u"\\\\here\\p", false, u"\\\\alias\\p\\v", kURLMachine},
      {u"\\\\alias\\p\\v", u"\\\\here\\p", true, u"\\v", kURLRooted},
      {u"\\\\ghost\\p\\v", u"\\\\here\\p", true, u"\\\\ghost\\p\\v", kURLMachine},
  };
  for (const Case& c : cases) {
    OrbelURL result = MakeRelativeURL(OrbelURL(c.url), OrbelURL(c.base), c.resolve);
    // The index of the failing case is printed, computed as the pointer difference from the start
    // of the array.
    EXPECT_EQ(U16(result.GetString()), c.result) << &c - cases;
    EXPECT_EQ(result.GetKind(), c.kind) << &c - cases;
  }
}

// OutOfRange is thrown here when the URL has no process, or when its elements are a strict prefix
// (ignoring case) of the base's.
TEST_F(ScriptedHosts, ShortURLsAndParentElementsAreRefused) {
  EXPECT_THROW(MakeRelativeURL(OrbelURL(u"\\\\m\\p"), OrbelURL(u"\\\\m\\p\\a"), false),
               exception::OutOfRange);
  EXPECT_THROW(MakeRelativeURL(OrbelURL(u"\\\\m"), OrbelURL(u"\\\\m\\p"), false),
               exception::OutOfRange);
  EXPECT_THROW(
      MakeRelativeURL(OrbelURL(u"\\\\m\\p\\a"), OrbelURL(u"\\\\m\\p\\A\\c"), false),
      exception::OutOfRange);
  OrbelURL withParent(u"\\\\m\\p");
  // A parent can be pushed to the front only after switching to the relative kind. Switching back
  // to machine kind then gives a machine URL that MakeRelativeURL refuses with SyntaxError.
  withParent.SetKind(kURLRelative);
  withParent.PushFront(OrbelURL::PathElement(0));
  withParent.SetKind(kURLMachine);
  EXPECT_THROW(MakeRelativeURL(withParent, OrbelURL(u"\\\\m\\p"), false), exception::SyntaxError);
}

}  // namespace
}  // namespace kv::hbq
