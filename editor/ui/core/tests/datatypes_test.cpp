/*
 * Tests the data-type helpers: Base64 encoding with lenient and strict decoding, splitting a byte
 * block into named types by a list of length texts, and the two-way map between type names and
 * descriptors.
 */
#include "datatypes.h"

#include <gtest/gtest.h>

namespace dk::gridedit {
namespace {

TEST(DataTypesTest, Base64KnownVectorsAndRoundTrip) {
  // The standard's own test vectors.
  const std::pair<const char*, const char16_t*> vectors[] = {
      {"", u""},         {"f", u"Zg=="},         {"fo", u"Zm8="},         {"foo", u"Zm9v"},
      {"foob", u"Zm9vYg=="}, {"fooba", u"Zm9vYmE="}, {"foobar", u"Zm9vYmFy"},
  };
  for (const auto& [bytes, code] : vectors) {
    EXPECT_EQ(EncodeBase64(bytes), code);
    EXPECT_EQ(DecodeBase64Lenient(code), bytes);
  }
  Bytes all;
  // Every byte value from 0 to 255 is included, and the prefixes of 0, 37, 74, 111, 148, 185 and
  // 222 bytes have lengths whose remainders mod 3 are 0, 1, 2, 0, 1, 2, 0, so each padding case is
  // round-tripped.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  for (std::size_t n = 0; n <= all.size(); n += 37) {
    EXPECT_EQ(DecodeBase64Lenient(EncodeBase64(all.substr(0, n))), all.substr(0, n));
  }
  // Characters outside the alphabet are skipped.
  EXPECT_EQ(DecodeBase64Lenient(u"Zm 9v\n!Yg=="), "foob");
}

TEST(DataTypesTest, StrictBase64) {
  // Strict decoding accepts "Zg" without padding, but it rejects empty text, a lone character, a
  // wrong padding count, a space, characters after the padding, padding alone and a character
  // outside the alphabet.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"Zg==", true}, {u"Zg", true},     {u"Zm8=", true},  {u"Zm9v", true},  {u"", false},
      {u"Z", false},   {u"Zg=", false},   {u"Zg===", false}, {u"Zm 9v", false}, {u"Zg==A", false},
      {u"====", false}, {u"Zm9v!", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(IsStrictBase64(text), valid) << std::string(text, text + std::char_traits<char16_t>::length(text));
  }
}

TEST(DataTypesTest, SplitsTheTypeList) {
  // Twelve letters followed by seven bytes 0 to 6, so the lengths 12 and 7 use up the block
  // exactly.
  const Bytes block = "ABCDEFGHIJKL" + std::string("\0\1\2\3\4\5\6", 7);
  struct Case {
    std::vector<std::u16string> names;
    Bytes block;
    std::vector<std::u16string> lengths;
    std::vector<NamedType> kept;
    bool whole;
  };
  // A negative first length keeps nothing; an entry whose length is no number is dropped without
  // using any bytes, while an entry with an empty name still uses its length: with lengths 1 and 2
  // on "ABC", Cluster gets "BC".
  const Case cases[] = {
      {{u"Cluster", u"Bytes"}, block, {u"12", u"7"},
       {{u"Cluster", "ABCDEFGHIJKL"}, {u"Bytes", std::string("\0\1\2\3\4\5\6", 7)}}, true},
      // A length past the block ends the split; what came before stays.
      {{u"Cluster", u"Bytes"}, block, {u"12", u"8"}, {{u"Cluster", "ABCDEFGHIJKL"}}, false},
      {{u"Cluster", u"Bytes"}, block, {u"-1", u"7"}, {}, false},
      // Bytes left over, a name too many, a length that is no number, empty entries.
      {{u"Cluster"}, block, {u"12"}, {{u"Cluster", "ABCDEFGHIJKL"}}, false},
      {{u"Cluster", u"Bytes", u"More"}, block, {u"12", u"7"},
       {{u"Cluster", "ABCDEFGHIJKL"}, {u"Bytes", std::string("\0\1\2\3\4\5\6", 7)}}, false},
      {{u"Zero", u"Cluster"}, "ABC", {u"x", u"3"}, {{u"Cluster", "ABC"}}, false},
      {{u"", u"Cluster"}, "ABC", {u"1", u"2"}, {{u"Cluster", "BC"}}, false},
  };
  for (const auto& c : cases) {
    // whole starts as the opposite of the expected value, so the check proves that SplitTypeList
    // writes it.
    bool whole = !c.whole;
    std::vector<NamedType> kept = SplitTypeList(c.names, c.block, c.lengths, &whole);
    ASSERT_EQ(kept.size(), c.kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].name, c.kept[i].name);
      EXPECT_EQ(kept[i].descriptor, c.kept[i].descriptor);
    }
    EXPECT_EQ(whole, c.whole);
  }
}

// nameOf tries exact descriptor entries first and calls the comparison only when none matches; a
// descriptor that matches no name is shown as "Custom: " followed by its Base64.
TEST(DataTypesTest, NamesOfDescriptors) {
  DataTypeMaps maps;
  // The name Old is loaded twice: each of its descriptors leads to it, but Old maps back only to
  // the later one.
  maps.load({{u"Double", "\x0A"}, {u"Int32", "\x03"}, {u"Old", "\x07"}, {u"Old", "\x08"}});
  int calls = 0;
  auto never = [&](const Bytes&, const Bytes&) { ++calls; return 1; };
  auto sameAsInt = [&](const Bytes& named, const Bytes&) { ++calls; return named == "\x03" ? 0 : 1; };
  EXPECT_EQ(maps.nameOf("\x0A", never), u"Double");
  EXPECT_EQ(calls, 0);  // an exact entry runs no comparison
  EXPECT_EQ(maps.nameOf("\x07", never), u"Old");
  EXPECT_EQ(maps.descriptorOf(u"Old"), "\x08");  // the later entry wins
  // This descriptor has no exact entry, so it is matched through the comparison callback, which
  // accepts the Int32 descriptor.
  EXPECT_EQ(maps.nameOf("\x43\x03", sameAsInt), u"Int32");
  EXPECT_EQ(maps.nameOf(Bytes("\0\xFF", 2), never), u"Custom: AP8=");

  // descriptorFromText accepts a known name only in its exact case, or the Custom prefix followed
  // by strict Base64, and leaves descriptor empty when it fails.
  Bytes descriptor;
  const std::tuple<const char16_t*, bool, Bytes> texts[] = {
      {u"Double", true, "\x0A"},
      {u"Custom: AP8=", true, Bytes("\0\xFF", 2)},
      {u"double", false, ""},
      {u"Custom: ", false, ""},
      {u"Custom: A?P8=", false, ""},
      {u"custom: AP8=", false, ""},
  };
  for (const auto& [text, known, bytes] : texts) {
    descriptor.clear();
    EXPECT_EQ(maps.descriptorFromText(text, descriptor), known);
    EXPECT_EQ(descriptor, bytes);
  }
}

}  // namespace
}  // namespace dk::gridedit
