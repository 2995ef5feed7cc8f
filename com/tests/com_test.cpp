// The COM base: GUID literals, BSTR blocks and global memory on both targets.
#include <gtest/gtest.h>

#include <cstring>

#include "com/bstr.h"
#include "com/globalmem.h"
#include "com/guid.h"

namespace dk::com {
namespace {

TEST(GuidText, LiteralFieldsAndByteOrder) {
  // Lowercase hex in the second field shows that both cases are accepted.
  constexpr GUID g = MakeGuid("{09B3C222-b1c1-452C-A71B-1E3CF589623D}");
  static_assert(g.Data1 == 0x09B3C222 && g.Data2 == 0xB1C1 && g.Data3 == 0x452C);
  // The expected memory holds each integer field in little-endian order and Data4 as written, so
  // the check assumes a little-endian target.
  const std::uint8_t bytes[16] = {0x22, 0xC2, 0xB3, 0x09, 0xC1, 0xB1, 0x2C, 0x45,
                                  0xA7, 0x1B, 0x1E, 0x3C, 0xF5, 0x89, 0x62, 0x3D};
  EXPECT_EQ(0, std::memcmp(&g, bytes, 16));
}

TEST(GuidText, ErrorsByKind) {
  // One character short or long fails on length before any character is read. A non-hex character
  // inside a field gives kDigit, and a wrong brace or dash gives kSeparator. The last case puts a
  // non-ASCII character where a digit belongs, and HexValue rejects it as a full char32_t.
  struct Case {
    const char16_t* text;
    GuidTextError error;
  } cases[] = {
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623D}", GuidTextError::kNone},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623}", GuidTextError::kLength},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623DD}", GuidTextError::kLength},
      {u"{09B3C22G-B1C1-452C-A71B-1E3CF589623D}", GuidTextError::kDigit},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623D)", GuidTextError::kSeparator},
      {u"(09B3C222-B1C1-452C-A71B-1E3CF589623D}", GuidTextError::kSeparator},
      {u"{09B3C222-B1C1+452C-A71B-1E3CF589623D}", GuidTextError::kSeparator},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623\u0130}", GuidTextError::kDigit},
  };
  for (const Case& c : cases) {
    // All-F output makes any partial write visible, since a failed parse must leave *out
    // untouched.
    GUID out = MakeGuid("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    GUID before = out;
    std::size_t length = std::char_traits<char16_t>::length(c.text);
    EXPECT_EQ(c.error, ParseGuidText(c.text, length, &out)) << length;
    if (c.error != GuidTextError::kNone) {
      EXPECT_TRUE(out == before);
    }
  }
}

TEST(Bstr, LengthPrefixTerminatorAndEmbeddedZeros) {
  const char16_t text[] = {u'a', u'\0', u'b'};
  BSTR b = SysAllocStringLen(text, 3);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ(3u, SysStringLen(b));
  std::uint32_t prefix;
  // The four bytes before the characters count bytes, not characters, so 3 characters give 6.
  std::memcpy(&prefix, reinterpret_cast<char*>(b) - 4, 4);
  EXPECT_EQ(6u, prefix);
  // The embedded zero does not end the string: the prefix sets the length, and a terminator still
  // follows.
  EXPECT_EQ(u'b', b[2]);
  EXPECT_EQ(u'\0', b[3]);
  SysFreeString(b);

  BSTR s = SysAllocString(u"KvPraxo");
  EXPECT_EQ(7u, SysStringLen(s));
  // 16 bytes covers the 7 characters and the terminator.
  EXPECT_EQ(0, std::memcmp(s, u"KvPraxo", 16));
  SysFreeString(s);

  EXPECT_EQ(nullptr, SysAllocString(nullptr));
  EXPECT_EQ(0u, SysStringLen(nullptr));
  SysFreeString(nullptr);
  BSTR zeros = SysAllocStringLen(nullptr, 2);
  EXPECT_EQ(2u, SysStringLen(zeros));
  EXPECT_EQ(u'\0', zeros[0]);
  SysFreeString(zeros);
}

TEST(GlobalMemory, ZeroFilledBlockKnowsItsSize) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, 37);
  ASSERT_NE(nullptr, block);
  // Checked as a lower bound, so a target that rounds the block up still passes.
  EXPECT_GE(GlobalSize(block), 37u);
  auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
  for (int i = 0; i < 37; ++i) ASSERT_EQ(0, bytes[i]) << i;
  GlobalUnlock(block);
  EXPECT_EQ(nullptr, GlobalFree(block));
  EXPECT_EQ(0u, GlobalSize(nullptr));
}

}  // namespace
}  // namespace dk::com
