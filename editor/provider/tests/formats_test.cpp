// Host formats: Guid text, moniker text and copies, menu item records and their masks,
// guarded allocation and the module exports.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "com/bstr.h"
#include "provider/guidtext.h"
#include "provider/menuentry.h"
#include "provider/moduleinfo.h"
#include "provider/moniker.h"
#include "provider/taskmemory.h"

namespace pz {
namespace {

// Two fixed GUIDs used throughout as a sample provider and class, both as values and as their text
// in the moniker cases.
constexpr GUID kProvider = MakeGuid("{09B3C222-B1C1-452C-A71B-1E3CF589623D}");
constexpr GUID kClass = MakeGuid("{9BA597C5-4996-4622-B9BB-444431834D0D}");

// Copies length characters rather than reading to a terminator, so the comparison sees the whole
// text.
std::u16string Text(const kv::hbq::WString& text) { return std::u16string(text.c_str(), text.length()); }

// Parsing accepts lower- and upper-case hex, while formatting always writes upper case inside
// braces.
TEST(GuidUnit, ParseAndFormat) {
  EXPECT_TRUE(Guid::parse(kv::hbq::WString(u"{09b3c222-b1c1-452c-a71b-1e3cf589623d}")) == kProvider);
  EXPECT_TRUE(Guid::parse(kv::hbq::WString(u"{09B3C222-B1C1-452C-A71B-1E3CF589623D}")) == kProvider);
  EXPECT_EQ(u"{09B3C222-B1C1-452C-A71B-1E3CF589623D}", Text(Guid::format(kProvider)));
  EXPECT_EQ(u"{00000000-0000-0000-0000-000000000000}", Text(Guid::format(GUID_NULL)));
}

// The reported line tells which check rejected the text: the three wrong-length texts (one short,
// one long, empty) share one value, a non-hex digit gives another, and a wrong closing brace and a
// wrong separator share a third.
TEST(GuidUnit, BadTextThrowsWithItsLine) {
  struct Case {
    const char16_t* text;
    std::uint32_t line;
  } cases[] = {
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623}", 304},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623DD}", 304},
      {u"", 304},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF58962G3}", 59},
      {u"{09B3C222-B1C1-452C-A71B-1E3CF589623D)", 83},
      {u"{09B3C222:B1C1-452C-A71B-1E3CF589623D}", 83},
  };
  for (const Case& c : cases) {
    try {
      Guid::parse(kv::hbq::WString(c.text));
      ADD_FAILURE() << "accepted";
    } catch (const kv::hbq::exception::BadGuidString& e) {
      EXPECT_EQ(c.line, e.line());
      EXPECT_EQ(static_cast<std::int32_t>(0x8ABC7032), e.code());
      EXPECT_STREQ("Badly formatted Guid string.", e.what());
    }
  }
}

// The moniker text starts with KVIM:: and the struct's size in decimal, so the expected text is
// built from sizeof at run time; on a 32-bit build this gives KVIM::52.
std::u16string SizeText() {
  std::string digits = std::to_string(sizeof(CKVIM));
  return std::u16string(digits.begin(), digits.end());
}

// Fields follow one another, each after ~~: name, provider, number, item class, then each further
// class; a null name, GUID_NULL or zero number leaves its field empty, so the second case gives
// ~~~~~~~~ followed by the class.
TEST(Moniker, TextForms) {
  static_assert(sizeof(void*) != 4 || sizeof(CKVIM) == 52);
  const std::u16string g = u"{09B3C222-B1C1-452C-A71B-1E3CF589623D}";
  const std::u16string c = u"{9BA597C5-4996-4622-B9BB-444431834D0D}";
  GUID further[2] = {kProvider, kClass};
  struct Case {
    const char16_t* name;
    GUID provider;
    std::int32_t number;
    GUID itemClass;
    GUID* classes;
    std::int32_t count;
    std::u16string text;
  } cases[] = {
      {u"N", kProvider, 0, kClass, nullptr, 0, u"~~N~~" + g + u"~~~~" + c},
      {nullptr, GUID_NULL, 0, kClass, nullptr, 0, u"~~~~~~~~" + c},
      {u"Tank", GUID_NULL, -7, GUID_NULL, further, 2, u"~~Tank~~~~-7~~~~" + g + u"~~" + c},
      // A negative count, or a count without an array, means no further classes.
      {nullptr, GUID_NULL, 5, GUID_NULL, further, -1, u"~~~~~~5~~"},
      {nullptr, GUID_NULL, 5, GUID_NULL, nullptr, 3, u"~~~~~~5~~"},
  };
  for (const Case& k : cases) {
    CKVIM moniker;
    MonikerInit(&moniker);
    // The source's name is owned by this loop and freed at its end; the copy in ScopedMoniker must
    // hold its own.
    moniker.name = k.name ? dk::com::SysAllocString(k.name) : nullptr;
    moniker.provider = k.provider;
    moniker.itemNumber = k.number;
    moniker.itemClass = k.itemClass;
    moniker.furtherClasses = k.classes;
    moniker.furtherClassCount = k.count;
    EXPECT_EQ(u"KVIM::" + SizeText() + k.text, Text(MonikerText(moniker)));
    // A copy reads the same and owns its own blocks.
    ScopedMoniker copy;
    EXPECT_EQ(S_OK, MonikerCopy(copy.get(), moniker));
    EXPECT_EQ(Text(MonikerText(moniker)), Text(MonikerText(*copy)));
    // When further classes are present the copy holds its own array, not the source's pointer.
    if (copy.get()->furtherClasses) {
      EXPECT_NE(k.classes, copy.get()->furtherClasses);
    }
    dk::com::SysFreeString(moniker.name);
  }
}

// An empty source name becomes a null name in the target, and the target's size field stays at 99
// instead of taking the source's.
TEST(Moniker, CopyDropsEmptyNameAndKeepsDestinationSize) {
  CKVIM source;
  MonikerInit(&source);
  source.name = dk::com::SysAllocString(u"");
  ScopedMoniker target;
  target.get()->name = dk::com::SysAllocString(u"old");
  target.get()->size = 99;
  MonikerCopy(target.get(), source);
  EXPECT_EQ(nullptr, target.get()->name);
  EXPECT_EQ(99u, target.get()->size);
  MonikerClear(&source);
}

// Reads the record's bytes at a win32 offset from the 32-bit layout, or by field natively.
TEST(MenuRecord, MasksByEntry) {
  constexpr GUID kCommand = kClass;
  struct Case {
    const char* what;
    CpzMenuEntry entry;
    std::uint32_t flags;
    bool built;
    std::uint32_t mask;
    std::uint32_t state;
    std::int32_t position;
    int counterAfter;
  };
  // Builds a default entry and applies one change, so each case differs from the defaults only in
  // the fields it sets.
  auto entry = [](auto change) {
    CpzMenuEntry e;
    change(e);
    return e;
  };
  // Every built record here has 0x4C; a command GUID or number adds 0x1 and sets state 2, text
  // adds 0x2, an icon 0x10, a parent 0x20, status text 0x80 and the extra words 0x100 (only when
  // extra1 is set); the counter, starting at 5, becomes the position and advances, except for an
  // entry with its own position and in the left-out case.
  Case cases[] = {
      {"separator", entry([](CpzMenuEntry& e) { e.kind = 1; }), 0, true, 0x4C, 0, 5, 6},
      {"command with text", entry([&](CpzMenuEntry& e) {
         e.command = kCommand;
         e.text = u"Go";
       }), 0, true, 0x4F, 2, 5, 6},
      {"number only is a command", entry([](CpzMenuEntry& e) { e.commandNumber = 3; }), 0, true,
       0x4D, 2, 5, 6},
      {"parent keeps its position", entry([&](CpzMenuEntry& e) {
         e.parent = kCommand;
         e.position = 2;
       }), 0, true, 0x6C, 0, 2, 5},
      {"status text and extra words", entry([](CpzMenuEntry& e) {
         e.statusText = u"S";
         e.extra1 = 3;
         e.extra2 = 60001;
       }), 0, true, 0x1CC, 0, 5, 6},
      {"second extra word alone is not given", entry([](CpzMenuEntry& e) { e.extra2 = 9; }), 0,
       true, 0x4C, 0, 5, 6},
      {"icon handle", entry([](CpzMenuEntry& e) { e.icon = reinterpret_cast<HICON>(8); }), 0,
       true, 0x5C, 0, 5, 6},
      {"left out of flagged builds", entry([](CpzMenuEntry& e) {
         e.options = kLeaveOutOfFlaggedBuilds;
       }), kFlaggedBuild, false, 0, 0, 0, 5},
      {"kept in unflagged builds", entry([](CpzMenuEntry& e) {
         e.options = kLeaveOutOfFlaggedBuilds;
       }), 0, true, 0x4C, 0, 5, 6},
  };
  for (Case& c : cases) {
    int counter = 5;
    PzMenuItemRecord record;
    // Filling with 0xCC makes any field the builder leaves unwritten show a wrong value instead of
    // a zero that might pass.
    std::memset(&record, 0xCC, sizeof record);
    EXPECT_EQ(c.built, BuildMenuItemRecord(c.flags, c.entry, &counter, nullptr, &record)) << c.what;
    EXPECT_EQ(c.counterAfter, counter) << c.what;
    if (!c.built) continue;
    EXPECT_EQ(c.mask, record.mask) << c.what;
    EXPECT_EQ(c.state, record.state) << c.what;
    EXPECT_EQ(c.position, record.position) << c.what;
    EXPECT_EQ(c.entry.kind, record.kind) << c.what;
    FreeMenuItemRecord(&record);
  }
}

// The mask 0x16D is 0x4C plus 0x1 for the command, 0x20 for the parent and 0x100 for the extra
// words; with no text there is no 0x2, and with no status text no 0x80.
TEST(MenuRecord, GoldenBytesOfACommandEntry) {
  CpzMenuEntry entry;
  entry.command = kClass;
  entry.commandNumber = 0x11223344;
  entry.parent = kProvider;
  entry.parentNumber = 7;
  entry.position = 3;
  entry.extra1 = 3;
  entry.extra2 = 60002;
  int counter = 0;
  PzMenuItemRecord record;
  ASSERT_TRUE(BuildMenuItemRecord(0, entry, &counter, nullptr, &record));
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
  auto word = [&](std::size_t offset) {
    std::uint32_t value;
    std::memcpy(&value, bytes + offset, 4);
    return value;
  };
  EXPECT_EQ(0x16Du, word(0));
  EXPECT_EQ(0, std::memcmp(bytes + offsetof(PzMenuItemRecord, command), &kClass, 16));
  EXPECT_EQ(0x11223344u, word(offsetof(PzMenuItemRecord, commandNumber)));
  EXPECT_EQ(2u, word(offsetof(PzMenuItemRecord, state)));
  EXPECT_EQ(0, std::memcmp(bytes + offsetof(PzMenuItemRecord, parent), &kProvider, 16));
  EXPECT_EQ(7u, word(offsetof(PzMenuItemRecord, parentNumber)));
  EXPECT_EQ(3u, word(offsetof(PzMenuItemRecord, position)));
  EXPECT_EQ(60002u, word(offsetof(PzMenuItemRecord, extra2)));
  // The fixed offsets hold only for the 32-bit layout, where the record is 76 bytes, so they are
  // checked only there.
  if (sizeof(void*) == 4) {
    EXPECT_EQ(76u, sizeof record);
    EXPECT_EQ(0x11223344u, word(20));
    EXPECT_EQ(7u, word(56));
    EXPECT_EQ(3u, word(68));
    EXPECT_EQ(60002u, word(72));
  }
}

// 0x10000001 * 16 is 0x100000010, which wraps to 0x10 in 32 bits; the guard rejects it because
// 0x10000001 exceeds 0xFFFFFFFE / 16. The second product overflows size_t itself, while 3 * 16 =
// 48 bytes is allocated.
TEST(TaskMemory, GuardsAgainstOverflowedSizes) {
  EXPECT_EQ(nullptr, GuardedTaskMemAlloc(0xFFFFFFFFu));
  EXPECT_EQ(nullptr, GuardedTaskMemAllocArray(0x10000001u, 16));  // wraps in 32 bits
  EXPECT_EQ(nullptr, GuardedTaskMemAllocArray(static_cast<std::size_t>(-1) / 8, 16));
  void* block = GuardedTaskMemAllocArray(3, 16);
  EXPECT_NE(nullptr, block);
  PlainTaskMemFree(block);
}

// Kind 1 gives 0 and kind 2 gives 100; any other kind returns E_FAIL and leaves the value at its
// start of -5.
TEST(ModuleInfo, KindsAndNullPointer) {
  struct Case {
    std::int32_t kind;
    HRESULT result;
    std::int32_t value;
  } cases[] = {{1, S_OK, 0}, {2, S_OK, 100}, {3, E_FAIL, -5}, {0, E_FAIL, -5}};
  for (const Case& c : cases) {
    std::int32_t value = -5;
    EXPECT_EQ(c.result, KVGetModuleInfo(c.kind, &value));
    EXPECT_EQ(c.value, value);
  }
  EXPECT_EQ(E_POINTER, KVGetModuleInfo(2, nullptr));
  EXPECT_EQ(S_OK, KVSetDKClassCreator(reinterpret_cast<void*>(0x10)));
}

}  // namespace
}  // namespace pz
