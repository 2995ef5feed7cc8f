/*
 * Tests for XmlDocument: each case hands raw bytes to parse and checks only whether it succeeds,
 * or reads the resulting node tree through root, node, firstChildElement, nextSiblingElement,
 * textOf and elementsBelow. A table of short inputs sets well-formed documents against malformed
 * ones. A nested document checks attribute order, entity and CDATA resolution and navigation by
 * name. UTF-16 inputs are built in both byte orders, with and without a byte-order mark. Nesting
 * at kMaxDepth and one past it checks the depth limit.
 */
#include "xmlreader.h"

#include <gtest/gtest.h>

#include <string>

namespace dk::gridedit {
namespace {

bool Parses(const std::string& text) {
  XmlDocument doc;
  // parse takes bytes and a length, so the string's characters are passed as uint8_t with their
  // byte count; no terminator is needed.
  return doc.parse(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(XmlReaderTest, AcceptsWellFormedAndRefusesMalformed) {
  struct Case {
    const char* text;
    bool wellFormed;
  };
  // Among the refusals: a space before the XML declaration, a declaration without a version, an
  // encoding other than UTF-8, and cut, overlong or surrogate UTF-8 sequences. The DOCTYPE case
  // holds a comment with a "]" that must not end the internal subset.
  const Case cases[] = {
      {"<a/>", true},
      {"<?xml version=\"1.0\"?>\n<a>x</a>", true},
      {"<?xml version='1.0' encoding='utf-8' standalone='yes'?><a/>", true},
      {"\xEF\xBB\xBF<a/>", true},
      {"<!DOCTYPE a [<!ELEMENT a (#PCDATA)> <!-- ] -->]><a/>", true},
      {"<!-- c --><?pi data?><a><!-- x --><![CDATA[<&]]></a>\n<!-- end -->", true},
      {"<a b='1' c=\"&lt;&#65;&#x42;\"/>", true},
      {"<a:b xmlns:a='u'><a:c/></a:b>", true},
      {"", false},
      {"text", false},
      {"<a>", false},
      {"<a></b>", false},
      {"<a/><b/>", false},
      {"<a b='1' b='2'/>", false},
      {"<a b=1/>", false},
      {"<a b='<'/>", false},
      {"<a b='1'c='2'/>", false},
      {"<a>&nbsp;</a>", false},
      {"<a>&#0;</a>", false},
      {"<a>&#xD800;</a>", false},
      {"<a>]]></a>", false},
      {"<a><!-- x -- y --></a>", false},
      {"<a><?xml version='1.0'?></a>", false},
      {" <?xml version='1.0'?><a/>", false},
      {"<?xml encoding='utf-8'?><a/>", false},
      {"<?xml version='1.0' encoding='latin1'?><a/>", false},
      {"<1a/>", false},
      {"<a>\x01</a>", false},
      {"<a>\xC3</a>", false},          // cut sequence
      {"<a>\xC0\xAF</a>", false},      // overlong
      {"<a>\xED\xA0\x80</a>", false},  // surrogate
  };
  // Streaming the input text after the check names the failing case in the test output.
  for (const auto& c : cases) EXPECT_EQ(Parses(c.text), c.wellFormed) << c.text;
}

TEST(XmlReaderTest, KeepsAttributesInOrderAndResolvesText) {
  std::string text =
      "<r>\r\n <p z='1' a=\"t&amp;\tu\"><q>A<![CDATA[&b]]></q>&#x20AC;<q>C</q></p><p/></r>";
  XmlDocument doc;
  ASSERT_TRUE(doc.parse(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  int32_t root = doc.root();
  EXPECT_EQ(doc.node(root).name, u"r");
  std::u16string p = u"p", q = u"q";
  // Passing a name pointer keeps only elements with that name; calls without one accept any
  // element.
  int32_t first = doc.firstChildElement(root, &p);
  ASSERT_GE(first, 0);
  const auto& attributes = doc.node(first).attributes;
  ASSERT_EQ(attributes.size(), 2u);
  EXPECT_EQ(attributes[0], (std::pair<std::u16string, std::u16string>(u"z", u"1")));
  // The expected value shows the entity resolved and the tab read as a single space.
  EXPECT_EQ(attributes[1], (std::pair<std::u16string, std::u16string>(u"a", u"t& u")));
  EXPECT_EQ(doc.textOf(first), u"A&b\u20acC");
  // The root's text joins the text of all its descendants in document order, and the CR LF after
  // <r> is expected as a single LF.
  EXPECT_EQ(doc.textOf(root), u"\n A&b\u20acC");
  EXPECT_EQ(doc.elementsBelow(root, q).size(), 2u);
  int32_t second = doc.nextSiblingElement(first, &p);
  ASSERT_GE(second, 0);
  // -1 stands for no such element.
  EXPECT_EQ(doc.nextSiblingElement(second), -1);
  EXPECT_EQ(doc.firstChildElement(second), -1);
  // Stepping from the first q to the next sibling named q must reach the same node as the second
  // element that elementsBelow lists.
  EXPECT_EQ(doc.nextSiblingElement(doc.firstChildElement(first, &q), &q),
            doc.elementsBelow(first, q)[1]);
}

TEST(XmlReaderTest, ReadsUtf16BothWays) {
  // U+1F600 takes two char16_t units, a surrogate pair, so the loop below writes it as two code
  // units.
  const std::u16string text = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\u00e9\U0001F600\"/>";
  for (bool bigEndian : {false, true}) {
    for (bool mark : {false, true}) {
      std::string bytes;
      auto put = [&](char16_t u) {
        // For 0xFEFF the bytes are FE FF big-endian and FF FE little-endian.
        char hi = char(u >> 8), lo = char(u & 0xFF);
        bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
      };
      if (mark) put(0xFEFF);
      for (char16_t u : text) put(u);
      XmlDocument doc;
      ASSERT_TRUE(doc.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
          << bigEndian << mark << doc.error();
      EXPECT_EQ(doc.node(doc.root()).attributes[0].second, u"\u00e9\U0001F600");
      // A UTF-16 document that claims UTF-8 is refused.
      std::u16string wrong = text;
      // The six characters of "UTF-16" become "UTF-8"; the bytes stay UTF-16.
      wrong.replace(wrong.find(u"UTF-16"), 6, u"UTF-8");
      bytes.clear();
      if (mark) put(0xFEFF);
      for (char16_t u : wrong) put(u);
      // The same doc object is parsed again, this time expecting a refusal.
      EXPECT_FALSE(doc.parse(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }
  }
}

TEST(XmlReaderTest, RefusesNestingPastTheLimit) {
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    return text;
  };
  // Exactly kMaxDepth nested elements parse, and one more level is refused.
  EXPECT_TRUE(Parses(nested(XmlDocument::kMaxDepth)));
  EXPECT_FALSE(Parses(nested(XmlDocument::kMaxDepth + 1)));
}

}  // namespace
}  // namespace dk::gridedit
