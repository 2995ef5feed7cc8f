// The TR_ exports against the stand-in configuration library and engine: opening by name,
// the ids answered by the exports, the codes of every expected failure, batch commits and
// concurrent use.
#include "exports/trexports.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "binding/hoststrings.h"
#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "exceptions/report.h"
#include "properties/vocabulary.h"
#include "references/tests/standin_fixture.h"
#include "zevurov_testing.h"

namespace kv::dkhbq::refnum {
namespace {

namespace ex = kv::hbq::exception;
namespace tagbind = kv::hbq::dk::tagbind;

// Counts calls of the report hook installed in SetUp; tests compare it with the number of failures
// that should be reported.
std::atomic<int> gReports{0};

class TRExportsTest : public ::testing::Test {
 protected:
  // The store is reset and the binding pointed at the runtime module before the engine reset. The
  // report calls are replaced last, and the previous pair is kept for TearDown.
  void SetUp() override {
    testing::TheStandin();
    KVTAGDK_API(KvtagdkTest_Reset)();
    ASSERT_NE(kv::hbq::dk::testing::Dkrt(), nullptr);
    tagbind::gBinding.SetModule(kv::hbq::dk::testing::Dkrt());
    kv::hbq::dk::testing::Engine().Reset();
    // Both replacement calls answer 1; only the second counts, which lets a test tell how many
    // reports were made.
    previous_ = ex::SetReportCalls({[] { return int32_t{1}; },
                                    [](void*, const char*, const char*, uint32_t) {
                                      ++gReports;
                                      return int32_t{1};
                                    }});
    // Cleared after the swap so that nothing from earlier tests or from the setup steps is
    // counted.
    gReports = 0;
  }
  void TearDown() override {
    // Resetting the store and restoring the previous report calls keep one test from leaking into
    // the next; every handle made by Text is disposed of here.
    KVTAGDK_API(KvtagdkTest_Reset)();
    ex::SetReportCalls(previous_);
    for (LStrHandle h : made_) tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  LStrHandle* Text(const std::string& text) {
    // A cleared 4-byte handle is allocated first and then filled; its address is what the exports
    // read from or write into.
    made_.push_back(reinterpret_cast<LStrHandle>(tagbind::DSNewHClr(4)));
    kv::hbq::dk::StringToLStr(kv::hbq::String(text.c_str()), &made_.back());
    return &made_.back();
  }
  // Reads cnt bytes from the handle, so the text needs no terminator.
  static std::string Read(LStrHandle* text) {
    return std::string(reinterpret_cast<const char*>((**text)->str), (**text)->cnt);
  }
  // A version of 0 stores the dictionary without a version key, which the old-version cases rely
  // on.
  void Put(const char16_t* url, double version = 2) {
    VarData d = VarData::NewDictionary();
    if (version != 0) d[Key(kVersionKey)] = Number(version);
    d[Key(kPrototypeKey)] = PrototypeForDataTypeIndex(kDoubleType);
    KVTAGDK_API(KvtagdkTest_PutItem)(nullptr, url, u"Tag", &d);
  }
  int32_t Open(const std::string& name) {
    // Starts at -1 so that a failed open which writes nothing yields a refnum no test accepts;
    // EXPECT lets the test go on after a failure.
    int32_t refnum = -1;
    int32_t context = 0;
    EXPECT_EQ(TR_Open(Text(name), &refnum, &context), 0) << name;
    return refnum;
  }
  ex::ReportCalls previous_;
  std::deque<LStrHandle> made_;  // handed out by address: never moved
};

TEST_F(TRExportsTest, BareNamesOpenInTheDefaultProcess) {
  int32_t refnum = -1;
  // An empty name succeeds and opens refnum 0.
  EXPECT_EQ(TR_Open(Text(""), &refnum, nullptr), 0);
  EXPECT_EQ(refnum, 0);
  int32_t ref = Open("Pressure");
  ASSERT_GT(ref, 0);
  struct Case {
    int32_t id;
    const char* text;
  } cases[] = {
      {kMachineURLId, "\\\\localhost\\Dravik\\Pressure"},
      {kNetworkURLId, "ybx:\\\\localhost\\Dravik\\Pressure"},
      {kVariableNameId, "Pressure"},
      {kProcessNameId, "Dravik"},
  };
  // Each id answers its own form of the same reference; the bare name is placed on localhost in
  // the process "Dravik".
  for (const Case& c : cases) {
    LStrHandle* out = Text("");
    EXPECT_EQ(TR_GetProp(ref, c.id, out), 0);
    EXPECT_EQ(Read(out), c.text);
  }
  LStrHandle* resolved = Text("unchanged");
  // A bare name cannot be resolved, so the export answers the syntax-error code and leaves its
  // output as it was. The local machine "." resolves to localhost.
  EXPECT_EQ(TR_ResolveURL(Text("Pressure"), nullptr, resolved), ex::kSyntaxErrorCode);
  EXPECT_EQ(Read(resolved), "unchanged");
  EXPECT_EQ(TR_ResolveURL(Text("\\\\.\\Plant\\Pressure"), nullptr, resolved), 0);
  EXPECT_EQ(Read(resolved), "\\\\localhost\\Plant\\Pressure");
  EXPECT_EQ(TR_Close(ref), 0);
}

TEST_F(TRExportsTest, PropertiesThroughTheExports) {
  Put(u"\\\\.\\Plant\\Pressure");
  int32_t ref = Open("\\\\.\\Plant\\Pressure");
  uint8_t on = 1;
  // Property 11 is written and read back only after property 32 is set to 1.
  EXPECT_EQ(TR_SetProp(ref, 32, &on), 0);
  double rawMin = 5;
  EXPECT_EQ(TR_SetProp(ref, 11, &rawMin), 0);
  double read = 0;
  EXPECT_EQ(TR_GetProp(ref, 11, &read), 0);
  EXPECT_DOUBLE_EQ(read, 5);
  uint32_t index = 0;
  EXPECT_EQ(TR_SetProp(ref, 48, &index), 0);
  KVTAGDK_API(KvtagdkTest_SetProcessFlags)(u"Plant", true, false);
  // Seeded with 7 so that a read which writes nothing would fail the check.
  uint8_t flag = 7;
  EXPECT_EQ(TR_GetProp(ref, kProcessFlagAId, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(TR_GetProp(ref, kProcessFlagBId, &flag), 0);
  EXPECT_EQ(flag, 0);
  TR_Close(ref);
}

TEST_F(TRExportsTest, ExpectedFailuresGiveTheirCodesWithoutReports) {
  Put(u"\\\\.\\Plant\\Pressure");
  Put(u"\\\\.\\Plant\\Old", 0);
  int32_t ref = Open("\\\\.\\Plant\\Pressure");
  int32_t old = Open("\\\\.\\Plant\\Old");
  double value = 5;
  uint32_t index = 9;
  uint8_t flag = 1;
  struct Case {
    const char* what;
    int32_t code;
    std::function<int32_t()> call;
  } cases[] = {
      {"set refnum 0", ex::kNullRefnumCode, [&] { return TR_SetProp(0, 4, &flag); }},
      {"get refnum 0", ex::kNullRefnumCode, [&] { return TR_GetProp(0, 4, &flag); }},
      {"set stale refnum", ex::kInvalidRefnumCode, [&] { return TR_SetProp(99, 4, &flag); }},
      {"get no row", ex::kNotImplementedCode, [&] { return TR_GetProp(ref, 6, &flag); }},
      {"set no row", ex::kNotImplementedCode, [&] { return TR_SetProp(ref, 408, &flag); }},
      {"get old version", kv::dkhbq::exception::kVariableVersionMismatchCode,
       [&] { return TR_GetProp(old, 4, &flag); }},
      {"set old version", kv::dkhbq::exception::kVariableVersionMismatchCode,
       [&] { return TR_SetProp(old, 4, &flag); }},
      {"not enabled", kv::dkhbq::exception::kRequestWholePropEnabledCode,
       [&] { return TR_SetProp(ref, 39, &value); }},
      {"bad type", ex::kBadTypeCode, [&] { return TR_SetProp(ref, 43, &flag); }},
      {"bad index", ex::kInvalidArgumentCode, [&] { return TR_SetProp(ref, 9, &index); }},
      {"refused value", kBadAttributeCode,
       [&] {
         // The next store call fails with the library's bad-attribute code, which the export
         // answers as kBadAttributeCode.
         KVTAGDK_API(KvtagdkTest_FailNext)(kKvtagdkBadAttribute);
         return TR_SetProp(ref, 4, &flag);
       }},
      {"read failure", ex::kNoValueCode,
       [&] {
         // Dictionary reads fail only between these two calls, so later cases read normally.
         ZevurovFailDictionaryReads(1);
         int32_t code = TR_GetProp(ref, 4, &flag);
         ZevurovFailDictionaryReads(0);
         return code;
       }},
  };
  // Every case runs in order against the same open references, and none of these failures reaches
  // the report hook.
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.code) << c.what;
  EXPECT_EQ(gReports, 0);
}

TEST_F(TRExportsTest, UnexpectedFailuresAreReported) {
  // Closing refnum 0 answers the null-refnum code and, unlike the expected failures, is reported.
  EXPECT_EQ(TR_Close(0), ex::kNullRefnumCode);
  EXPECT_EQ(gReports, 1);
  int32_t ref = Open("Pressure");
  // Id 7 answers 1 without a report; the count stays at 1 until the lookup of the closed
  // reference.
  EXPECT_EQ(TR_Meth_NewVariable(ref, 7), 1);
  TR_Close(ref);
  EXPECT_EQ(TR_Meth_NewVariable(ref, 0), ex::kInvalidRefnumCode);
  EXPECT_EQ(gReports, 2);  // closing refnum 0 and the stale lookup
}

TEST_F(TRExportsTest, CheckNVLoaded) {
  Put(u"\\\\.\\Dravik\\Pressure");
  Put(u"\\\\.\\Plant\\Flow");
  // The bare name finds the entry stored under process "Dravik"; stored names are matched in the
  // localhost form.
  EXPECT_EQ(TR_CheckNVLoaded(Text("Pressure")), 1);
  EXPECT_EQ(TR_CheckNVLoaded(Text("\\\\localhost\\Plant\\Flow")), 1);
  EXPECT_EQ(TR_CheckNVLoaded(Text("\\\\.\\Plant\\Flow")), 0);  // the local form is no key
  EXPECT_EQ(TR_CheckNVLoaded(Text("Missing")), 0);
  EXPECT_EQ(gReports, 0);
}

TEST_F(TRExportsTest, CommitMultipleWritesEditedReferencesToTheirOwnMachines) {
  // A null array pointer commits nothing and succeeds.
  EXPECT_EQ(TR_CommitMultiple(nullptr), 0);
  KVTAGDK_API(KvtagdkTest_AddMachine)(u"rig7");
  Put(u"\\\\.\\Plant\\Kept");
  int32_t a = Open("\\\\.\\Plant\\A");
  int32_t b = Open("\\\\.\\Plant\\B");
  int32_t kept = Open("\\\\.\\Plant\\Kept");
  int32_t remote = Open("\\\\rig7\\Plant\\R");
  for (int32_t ref : {a, b, remote}) EXPECT_EQ(TR_Meth_NewVariable(ref, 2), 0);

  // A count of zero or less is an empty array.
  TRRefnumArray empty{-3, {a}};
  // The array holds a refnum, but with a negative count CreateItems is never called.
  TRRefnumArray* emptyPointer = &empty;
  EXPECT_EQ(TR_CommitMultiple(&emptyPointer), 0);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("CreateItems"), 0);

  struct {
    int32_t count;
    int32_t refnums[4];
  } array{4, {a, kept, b, remote}};
  // The local struct is passed as a TRRefnumArray holding four refnums after its count.
  auto* arrayPointer = reinterpret_cast<TRRefnumArray*>(&array);
  EXPECT_EQ(TR_CommitMultiple(&arrayPointer), 0);
  // There are two CreateItems calls because the edited references are written per machine: one for
  // localhost (A and B) and one for rig7 (R). Kept is left out.
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("CreateItems"), 2);
  VarData stored;
  EXPECT_TRUE(KVTAGDK_API(KvtagdkTest_GetItem)(nullptr, u"\\\\.\\Plant\\B", &stored));
  EXPECT_TRUE(KVTAGDK_API(KvtagdkTest_GetItem)(u"rig7", u"\\\\.\\Plant\\R", &stored));
  // R exists only on rig7.
  EXPECT_FALSE(KVTAGDK_API(KvtagdkTest_GetItem)(nullptr, u"\\\\.\\Plant\\R", &stored));
  // The reference that was not edited keeps its stored dictionary.
  ASSERT_TRUE(KVTAGDK_API(KvtagdkTest_GetItem)(nullptr, u"\\\\.\\Plant\\Kept", &stored));
  EXPECT_EQ(GetDictionaryVersion(stored), 2);
  for (int32_t ref : {a, b, kept, remote}) TR_Close(ref);
}

TEST_F(TRExportsTest, LocalEditThroughTheSwitchId) {
  Put(u"\\\\.\\Plant\\Pressure");
  int32_t ref = Open("\\\\.\\Plant\\Pressure");
  int16_t on = 1;
  // Value 1 turns local editing on, and while it is on the write of property 26 makes no WriteItem
  // call. Value 2 turns it off and makes one WriteItem.
  EXPECT_EQ(TR_SetProp(ref, kLocalEditId, &on), 0);
  uint8_t enabled = 1;
  EXPECT_EQ(TR_SetProp(ref, 26, &enabled), 0);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("WriteItem"), 0);
  int16_t off = 2;
  EXPECT_EQ(TR_SetProp(ref, kLocalEditId, &off), 0);
  EXPECT_EQ(KVTAGDK_API(KvtagdkTest_CallCount)("WriteItem"), 1);
  TR_Close(ref);
}

TEST_F(TRExportsTest, ManyThreadsAtOnce) {
  Put(u"\\\\.\\Plant\\Pressure");
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  // Eight threads each open, write, read and close the same stored variable 50 times; failures are
  // tallied in an atomic and checked once after the joins.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        int32_t ref = 0;
        LStrHandle name = nullptr;
        (void)name;
        int32_t context = 0;
        // Each round allocates and disposes of its own handle, so the threads share no name text.
        LStrHandle text = reinterpret_cast<LStrHandle>(tagbind::DSNewHClr(4));
        kv::hbq::dk::StringToLStr(kv::hbq::String("\\\\.\\Plant\\Pressure"), &text);
        if (TR_Open(&text, &ref, &context) != 0) ++failures;
        tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(text));
        double level = i;
        uint8_t on = 1;
        if (TR_SetProp(ref, 33, &on) != 0) ++failures;
        if (TR_SetProp(ref, 22, &level) != 0) ++failures;
        double read = -1;
        // read starts at -1 and the levels written are never negative, so a read that leaves it
        // alone counts as a failure.
        if (TR_GetProp(ref, 22, &read) != 0 || read < 0) ++failures;
        if (TR_Close(ref) != 0) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace kv::dkhbq::refnum
