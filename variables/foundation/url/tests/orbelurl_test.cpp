// OrbelURL: the grammar's accepted and refused texts, splitting, composition, quoting, ordering
// and the operations that change the element list.
#include "url/orbelurl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exceptions/exceptions.h"
#include "coretypes/tests/wstring_testing.h"

namespace kv::hbq {
namespace {

// The elements as "separator:name" items, "^" for no separator and ".." for a parent.
std::u16string Elements(const OrbelURL& url) {
  std::u16string out;
  for (uint32_t i = 0; i < url.ElementCount(); ++i) {
    const OrbelURL::PathElement& e = url[i];
    if (i) out += u' ';
    // The first element carries separator 0, so it shows as "^". This keeps the rule that the
    // first element has no separator visible in every expected string.
    out += e.GetSeparator() ? e.GetSeparator() : u'^';
    out += u':';
    // IsParent is tested first because a parent element has no name, and GetName throws on it (see
    // ElementsRefuseBadSeparatorsAndNames).
    out += e.IsParent() ? u".." : U16(e.GetName());
  }
  return out;
}

// kind follows the scanner's forms: 1 for "\\\\" and a machine name, 2 for "\\\\." (this machine),
// 3 for one leading backslash, and 4 for everything else. composed is what GetString prints, which
// may differ from text.
struct ParseCase {
  const char16_t* text;
  int32_t kind;
  const char16_t* elements;
  const char16_t* composed;
};

// Each case asserts that the validator and the parser give the same kind, that the elements split
// as listed, and that composing normalizes the text and parses back to the same elements. For
// example, "'abc'" prints as "abc" because nothing in it needs quoting. "a." prints as "'a.'"
// because a final full stop belongs to the name. A bare "\\\\." prints with its trailing
// backslash.
TEST(OrbelURL, AcceptedTextsSplitAndComposeBack) {
  const ParseCase cases[] = {
      {u"\\\\host\\proc\\a.b\\c", 1, u"^:host \\:proc \\:a .:b \\:c", u"\\\\host\\proc\\a.b\\c"},
      {u"\\\\10.0.0.5\\proc\\v", 1, u"^:10.0.0.5 \\:proc \\:v", u"\\\\10.0.0.5\\proc\\v"},
      {u"\\\\host", 1, u"^:host", u"\\\\host"},
      {u"\\\\host\\", 1, u"^:host", u"\\\\host"},
      {u"\\\\host\\proc\\", 1, u"^:host \\:proc", u"\\\\host\\proc"},
      {u"\\\\", 1, u"", u"\\\\"},
      {u"\\\\.\\proc\\v", 2, u"^:proc \\:v", u"\\\\.\\proc\\v"},
      {u"\\\\.", 2, u"", u"\\\\.\\"},
      {u"\\\\.\\", 2, u"", u"\\\\.\\"},
      {u"\\a\\b", 3, u"^:a \\:b", u"\\a\\b"},
      {u"\\", 3, u"", u"\\"},
      {u"\\..\\a", 3, u"^:.. \\:a", u"\\..\\a"},
      {u"\\..\\", 3, u"^:..", u"\\..\\"},
      {u"..\\..\\a", 4, u"^:.. \\:.. \\:a", u"..\\..\\a"},
      {u"..\\", 4, u"^:..", u"..\\"},
      {u"", 4, u"", u""},
      {u"'x.y'.z", 4, u"^:x.y .:z", u"'x.y'.z"},
      {u"'it''s'", 4, u"^:it's", u"'it''s'"},
      {u"a.", 4, u"^:a.", u"'a.'"},
      {u"'abc'", 4, u"^:abc", u"abc"},
      {u"'ab'.", 4, u"^:ab.", u"'ab.'"},
      {u"a\\", 4, u"^:a", u"a"},
      {u"my var\\x y", 4, u"^:my var \\:x y", u"my var\\x y"},
      {u"'..'", 4, u"^:..", u"'..'"},
      {u"\\\\h\\'p\\q'\\v", 1, u"^:h \\:p\\q \\:v", u"\\\\h\\'p\\q'\\v"},
      {u"\\\\h.x\\'p.'\\'a''b'", 1, u"^:h.x \\:p. \\:a'b", u"\\\\h.x\\'p.'\\'a''b'"},
      {u"a/b\t c", 4, u"^:a/b\t c", u"a/b\t c"},
  };
  for (const ParseCase& c : cases) {
    WString text(c.text);
    // Each char16_t is truncated to a char. That is enough for these ASCII texts to name the
    // failing case.
    SCOPED_TRACE(std::string(text.c_str(), text.c_str() + text.length()));
    EXPECT_TRUE(IsValidOrbelURL(text));
    EXPECT_EQ(GetURLKind(text), c.kind);
    OrbelURL url(text);
    EXPECT_EQ(url.GetKind(), c.kind);
    EXPECT_EQ(Elements(url), c.elements);
    EXPECT_EQ(U16(url.GetString()), c.composed);
    // What is printed parses back to the same URL.
    OrbelURL again(url.GetString());
    EXPECT_EQ(again.GetKind(), c.kind);
    EXPECT_EQ(Elements(again), c.elements);
    // Whatever the text, including a name after a trailing separator as in "a\\", the first
    // element never keeps a separator.
    if (url.ElementCount()) {
      EXPECT_TRUE(url[0].HasNoSeparator());
    }
  }
}

// Each text must be refused by both IsValidOrbelURL and the constructor. The message is
// "SyntaxError: " followed by the text. For example, "\\\\host\\proc.x" fails because a backslash
// must follow the process name, and "\\..\\..\\a" fails because the rooted form allows only one
// parent step.
TEST(OrbelURL, RefusedTextsRaiseSyntaxErrorWithTheText) {
  const char16_t* refused[] = {
      u"\\\\\\a",           u"\\\\my host\\p",   u"\\\\'host'\\p",  u"\\\\host\\proc.x",
      u"\\\\host\\proc\\..\\a", u"a\\\\b",       u"a..b",           u"a\\.b",
      u"..",                u"\\..\\..\\a",     u"'abc",           u"'a'x",
      u"a'b",               u"\\\\.x",          u"\\\\..\\p",      u"\\\\host\\\\p",
      u"\\\\host\\.p",      u"\\..",            u"\\.a",           u".a",
      u"..a",               u"\\\\host/x",       u"a\rb",           u"\\\\host\\p\\\\v",
      u"\\a\\\\",           u"a\\.",            u"..\\\\a",        u"\\\\h\\p\\'v'w",
  };
  for (const char16_t* t : refused) {
    WString text(t);
    std::string narrow(text.c_str(), text.c_str() + text.length());
    EXPECT_FALSE(IsValidOrbelURL(text)) << narrow;
    try {
      OrbelURL url(text);
      ADD_FAILURE() << "parsed: " << narrow;
    } catch (const exception::SyntaxError& e) {
      EXPECT_EQ(std::string(e.what()), "SyntaxError: " + narrow);
    }
  }
}

// "''" passes the scanner because a quoted name may hold nothing. The element constructor then
// refuses the empty name, and that error carries no text, only "SyntaxError".
TEST(OrbelURL, EmptyNamesPassTheGrammarButNotTheElement) {
  for (const char16_t* t : {u"''", u"a\\''", u"\\\\h\\''"}) {
    EXPECT_TRUE(IsValidOrbelURL(WString(t)));
    try {
      OrbelURL url(t);
      ADD_FAILURE() << "parsed an empty name";
    } catch (const exception::SyntaxError& e) {
      EXPECT_STREQ(e.what(), "SyntaxError");
    }
  }
}

// A separator other than 0, '\\' or '.' is refused with itself in the message. The one-argument
// constructor makes a parent element: GetName throws on it, and an empty SetName is refused, but a
// non-empty SetName turns it into a named element.
TEST(OrbelURL, ElementsRefuseBadSeparatorsAndNames) {
  try {
    OrbelURL::PathElement bad(u'/', WString(u"x"));
    ADD_FAILURE();
  } catch (const exception::SyntaxError& e) {
    EXPECT_STREQ(e.what(), "SyntaxError: /");
  }
  EXPECT_THROW(OrbelURL::PathElement(u'\\', WString()), exception::SyntaxError);
  OrbelURL::PathElement parent(u'\\');
  EXPECT_THROW(parent.GetName(), exception::SyntaxError);
  EXPECT_THROW(parent.SetName(WString()), exception::SyntaxError);
  parent.SetName(WString(u"n"));
  EXPECT_FALSE(parent.IsParent());
  EXPECT_EQ(U16(parent.GetName()), u"n");
  EXPECT_TRUE(OrbelURL::PathElement(0, WString(u"a")).HasNoSeparator());
  EXPECT_FALSE(OrbelURL::PathElement(u'.', WString(u"a")).HasNoSeparator());
}

TEST(OrbelURL, PushBackAndPushFrontKeepTheFirstElementMarked) {
  OrbelURL url;
  // Here a parent element cannot be pushed onto an empty list.
  EXPECT_THROW(url.PushBack(OrbelURL::PathElement(0)), exception::SyntaxError);
  // A pushed element that becomes the first one has its '.' separator dropped, giving "^:a".
  url.PushBack(OrbelURL::PathElement(u'.', WString(u"a")));
  EXPECT_EQ(Elements(url), u"^:a");
  // Pushing an element without a separator behind an existing one is refused.
  EXPECT_THROW(url.PushBack(OrbelURL::PathElement(0, WString(u"b"))), exception::SyntaxError);
  url.AppendElement(WString(u"b"), u'.');
  // PushFront gives the old first element a backslash, not its earlier '.', so "a" shows as
  // "\\:a".
  url.PushFront(OrbelURL::PathElement(0, WString(u"z")));
  EXPECT_EQ(Elements(url), u"^:z \\:a .:b");
  EXPECT_FALSE(url[1].HasNoSeparator());
  url.PushFront(OrbelURL::PathElement(0));
  EXPECT_EQ(U16(url.GetString()), u"..\\z\\a.b");
  url.SetKind(kURLRooted);
  // Once the list already starts with a parent and the kind is rooted, a second parent at the
  // front throws here.
  EXPECT_THROW(url.PushFront(OrbelURL::PathElement(0)), exception::SyntaxError);
  // Four elements exist (parent, z, a, b), so index 4 is out of range.
  EXPECT_THROW(url[4], exception::OutOfRange);
  EXPECT_THROW(url.SetKind(0), exception::InvalidArgument);
  // Kind 5 is stored, but its prefix prints as "ERROR", so the composed text starts with "ERROR".
  url.SetKind(5);
  EXPECT_EQ(url.GetKind(), 5);
  EXPECT_EQ(U16(GetURLKindPrefix(5)), u"ERROR");
  EXPECT_EQ(U16(url.GetString()).substr(0, 5), u"ERROR");
}

TEST(OrbelURL, RangeConstructorMakesItsFirstElementFirst) {
  OrbelURL source(u"\\\\m\\p\\a.b");
  // Taking source[2] and source[3] ("a" with '\\' and "b" with '.') clears the first one's
  // separator, giving "\\a.b" under the rooted kind. An empty range gives no elements.
  OrbelURL tail(&source[2], &source[2] + 2, kURLRooted);
  EXPECT_EQ(U16(tail.GetString()), u"\\a.b");
  EXPECT_TRUE(tail[0].HasNoSeparator());
  EXPECT_EQ(OrbelURL(&source[0], &source[0], kURLRelative).ElementCount(), 0u);
}

// Each leading parent of the appended path removes the base's last element while one remains.
// Parents that find nothing to remove are dropped in machine forms but kept in rooted and relative
// forms. For example, "\\a" plus "..\\..\\b" removes "a" and keeps one parent, giving "\\..\\b".
// The separator argument joins the first appended element, as in "v.x".
TEST(OrbelURL, AppendPathStepsUpWhereItCan) {
  struct Case {
    const char16_t* base;
    const char16_t* path;
    char16_t separator;
    const char16_t* result;
  };
  const Case cases[] = {
      {u"\\\\m\\p\\a", u"..\\..\\x", u'\\', u"\\\\m\\x"},
      {u"\\\\", u"..\\..\\x", u'\\', u"\\\\x"},
      {u"\\\\.\\", u"..\\x", u'\\', u"\\\\.\\x"},
      {u"\\\\.\\p", u"x.y", u'\\', u"\\\\.\\p\\x.y"},
      {u"\\\\.\\p\\v", u"x", u'.', u"\\\\.\\p\\v.x"},
      {u"\\a", u"..\\..\\b", u'\\', u"\\..\\b"},
      {u"\\", u"..\\b", u'\\', u"\\..\\b"},
      {u"a", u"..\\..\\b", u'\\', u"..\\b"},
      {u"..\\a", u"..\\..\\", u'\\', u"..\\..\\"},
      {u"", u"..\\x", u'\\', u"..\\x"},
      {u"\\a\\b", u"..\\", u'\\', u"\\a"},
  };
  for (const Case& c : cases) {
    OrbelURL url(c.base);
    url.AppendPath(OrbelURL(c.path), c.separator);
    EXPECT_EQ(U16(url.GetString()), c.result);
    OrbelURL again(url.GetString());
    EXPECT_EQ(Elements(again), Elements(url));
  }
  OrbelURL self(u"a\\b");
  // Appending a URL to itself uses the path as it was before the call, giving "a\\b.a\\b" rather
  // than a growing result.
  self.AppendPath(self, u'.');
  EXPECT_EQ(U16(self.GetString()), u"a\\b.a\\b");
}

// The list climbs through kinds 1 to 4, then through elements. A parent sorts before a name
// ("\\..\\a" before "\\a", "..\\x" before "a"). Names compare without regard to case, and a
// shorter list comes first when it matches a prefix ("\\a" before "\\A\\b" before "\\b").
TEST(OrbelURL, OrdersByKindThenElements) {
  const char16_t* ordered[] = {
      u"\\\\zz\\p", u"\\\\.\\aa", u"\\..\\a", u"\\a", u"\\A\\b", u"\\b", u"..\\x", u"a", u"a.b",
  };
  for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
    OrbelURL a(ordered[i]), b(ordered[i + 1]);
    EXPECT_TRUE(a < b) << i;
    EXPECT_FALSE(b < a) << i;
  }
  // URLs that differ only in case are equivalent: neither is less than the other.
  OrbelURL upper(u"\\\\M\\P"), lower(u"\\\\m\\p");
  EXPECT_FALSE(upper < lower);
  EXPECT_FALSE(lower < upper);
  OrbelURL parent(u"..\\"), parent2(u"..\\");
  EXPECT_FALSE(parent < parent2);
}

// QuoteURLText doubles each apostrophe and wraps the text in apostrophes only when wrap is set.
// QuoteURLTextIfNeeded wraps only texts that hold a full stop, backslash or line feed, so "plain"
// and "" stay bare. A carriage return alone is not quoted when wrap is off.
TEST(OrbelURL, QuotingAndUnquoting) {
  struct Case {
    const char16_t* text;
    bool wrap;
    const char16_t* quoted;
    const char16_t* ifNeeded;
  };
  const Case cases[] = {
      {u"plain", true, u"'plain'", u"plain"},
      {u"it's", false, u"it''s", u"it''s"},
      {u"a.b", true, u"'a.b'", u"'a.b'"},
      {u"a\\b", true, u"'a\\b'", u"'a\\b'"},
      {u"line\n", true, u"'line\n'", u"'line\n'"},
      {u"cr\r", false, u"cr\r", u"cr\r"},
      {u"", true, u"''", u""},
  };
  for (const Case& c : cases) {
    WString text(c.text);
    EXPECT_EQ(U16(QuoteURLText(text, c.wrap)), c.quoted);
    EXPECT_EQ(U16(QuoteURLTextIfNeeded(text, c.wrap)), c.ifNeeded);
    WString quoted = QuoteURLText(text, true);
    // Unquoting the wrapped form must give back the original text, including the empty text.
    EXPECT_EQ(U16(UnquoteURLText(quoted.c_str(), quoted.c_str() + quoted.length())), c.text);
  }
  // Quoted and unquoted runs may alternate: 'x.y', z and 'a''b' join into x.yza'b.
  const char16_t mixed[] = u"'x.y'z'a''b'";
  EXPECT_EQ(U16(UnquoteURLText(mixed, mixed + std::char_traits<char16_t>::length(mixed))),
            u"x.yza'b");
}

TEST(OrbelURL, NetworkFormOfMachineURLs) {
  EXPECT_EQ(U16(GetNetworkURLString(OrbelURL(u"\\\\localhost\\Dravik\\v"))),
            u"ybx:\\\\localhost\\Dravik\\v");
  // A "\\\\." URL names no machine, so it has no network form and InvalidArgument is thrown.
  EXPECT_THROW(GetNetworkURLString(OrbelURL(u"\\\\.\\Dravik\\v")), exception::InvalidArgument);
}

}  // namespace
}  // namespace kv::hbq
