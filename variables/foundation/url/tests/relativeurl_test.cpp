// MakeRelativeURL against scripted host answers: machines by name and by address, processes,
// and the common part of the path.
#include <gtest/gtest.h>


#include "exceptions/exceptions.h"
#include "exceptions/oserror.h"
#include "url/orbelurl.h"
#include "url/urlhosts.h"

namespace kv::hbq {
namespace {

std::u16string U16(const WString& text) { return std::u16string(text.c_str(), text.length()); }

// "here" is this machine; "alias" and "here" share an address; "ghost" does not resolve.
class ScriptedHosts : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetURLHostQueries({&LocalName, &Address}); }
  void TearDown() override { SetURLHostQueries(previous_); }

  static WString LocalName() { return WString(u"here"); }
  static uint32_t Address(const WString& name) {
    std::u16string n = U16(name);
    if (n == u"here" || n == u"alias") return 0x0100007F;
    if (n == u"far") return 0x0500000A;
    KV_THROW(osdep::NotResolvedException());
  }

 private:
  URLHostQueries previous_{};
};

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
    EXPECT_EQ(U16(result.GetString()), c.result) << &c - cases;
    EXPECT_EQ(result.GetKind(), c.kind) << &c - cases;
  }
}

TEST_F(ScriptedHosts, ShortURLsAndParentElementsAreRefused) {
  EXPECT_THROW(MakeRelativeURL(OrbelURL(u"\\\\m\\p"), OrbelURL(u"\\\\m\\p\\a"), false),
               exception::OutOfRange);
  EXPECT_THROW(MakeRelativeURL(OrbelURL(u"\\\\m"), OrbelURL(u"\\\\m\\p"), false),
               exception::OutOfRange);
  EXPECT_THROW(
      MakeRelativeURL(OrbelURL(u"\\\\m\\p\\a"), OrbelURL(u"\\\\m\\p\\A\\c"), false),
      exception::OutOfRange);
  OrbelURL withParent(u"\\\\m\\p");
  withParent.SetKind(kURLRelative);
  withParent.PushFront(OrbelURL::PathElement(0));
  withParent.SetKind(kURLMachine);
  EXPECT_THROW(MakeRelativeURL(withParent, OrbelURL(u"\\\\m\\p"), false), exception::SyntaxError);
}

}  // namespace
}  // namespace kv::hbq
