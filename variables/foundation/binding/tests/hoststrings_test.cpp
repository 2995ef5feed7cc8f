// Host strings and host error codes through Tagbind's bound functions, against the stand-in
// engine, and the engine calls that Tagbind relies on.
#include "binding/hoststrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "binding/tagbindhost.h"
#include "binding/tests/engine_fixture.h"
#include "exceptions/exceptions.h"

namespace kv::hbq::dk {
namespace {

using testing::Engine;

// The same code FlexDataToDkVar raises for kFlexDataNoValueType.
constexpr std::int32_t kNoValue = static_cast<std::int32_t>(0x8ABC7023);

class HostStringsTest : public ::testing::Test {
 protected:
  // Each test points Tagbind at dkrt and resets the engine, so call counts, planned failures and
  // error texts start fresh.
  void SetUp() override {
    ASSERT_NE(testing::Dkrt(), nullptr);
    tagbind::gBinding.SetModule(testing::Dkrt());
    Engine().Reset();
  }
  void TearDown() override {
    // Every string made by Make is freed here, including those used only inside case tables.
    for (LStrHandle h : made_) tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(h));
  }
  // A host string holding bytes, whose count field says count.
  LStrHandle Make(std::int32_t count, std::string_view bytes = {}) {
    // 4 bytes hold the int32 count and the bytes follow it. The count is set apart from the bytes,
    // so zero and negative counts can be tried.
    UHandle h = tagbind::DSNewHClr(static_cast<uint32>(4 + bytes.size()));
    LStrHandle s = reinterpret_cast<LStrHandle>(h);
    (*s)->cnt = count;
    if (!bytes.empty()) std::memcpy((*s)->str, bytes.data(), bytes.size());
    made_.push_back(s);
    return s;
  }

 private:
  std::vector<LStrHandle> made_;
};

TEST_F(HostStringsTest, HostStringsBecomeFoundationStrings) {
  LStrHandle none = nullptr;
  // A count of 0 with no bytes after it.
  LStrHandle emptyMaster = Make(0);
  struct Case {
    LStrHandle text;
    std::string narrow;
  };
  // The cases in order: null, count 0 with stored bytes ignored, a negative count, an embedded
  // zero kept, and a byte above 0x7F surviving the widen-and-narrow round trip.
  const Case cases[] = {
      {none, ""},
      {Make(0, "ab"), ""},
      {Make(-5, "abcdef"), ""},
      {Make(3, "abc"), "abc"},
      {Make(3, std::string_view("a\0b", 3)), std::string("a\0b", 3)},
      {Make(2, "\xe9x"), "\xe9x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::string(StringFromLStr(c.text).view()), c.narrow);
    EXPECT_EQ(std::string(ErrorTextFromLStr(c.text).view()), c.narrow);
  }
  EXPECT_TRUE(StringFromLStr(emptyMaster).empty());
  // Under the code page used here, byte 0xE9 widens to U+00E9.
  EXPECT_EQ(WideStringFromLStr(Make(2, "\xe9x")).view(), std::u16string_view(u"\u00e9x"));
  EXPECT_TRUE(WideStringFromLStr(Make(-1, "x")).empty());
}

TEST_F(HostStringsTest, FoundationStringsBecomeHostStrings) {
  LStrHandle text = nullptr;
  EXPECT_EQ(StringToLStr(String("hello"), &text), 5);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ((*text)->cnt, 5);
  EXPECT_EQ(std::memcmp((*text)->str, "hello", 5), 0);
  // The same handle is reused; the host resizes or replaces it, and an empty text leaves count 0
  // rather than a null handle.
  EXPECT_EQ(StringToLStr(String(), &text), 0);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ((*text)->cnt, 0);
  // Three UTF-16 units narrow to three bytes, so the answer is 3.
  EXPECT_EQ(WideStringToLStr(WString(u"\u00e9t\u00e9"), &text), 3);
  EXPECT_EQ(std::memcmp((*text)->str, "\xe9t\xe9", 3), 0);
  // Each of the three conversions makes exactly one resize call.
  EXPECT_EQ(Engine().CallCount("NumericArrayResize"), 3);
  tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(HostStringsTest, HostFailuresBecomeDKErrorExceptionsWithTheHostsText) {
  Engine().SetErrorText(2, "out of host memory");
  // Only the next NumericArrayResize fails, with code 2, whose text was set just before.
  Engine().FailNext("NumericArrayResize", 2);
  LStrHandle text = nullptr;
  try {
    StringToLStr(String("x"), &text);
    ADD_FAILURE() << "no exception";
  } catch (const DKErrorException& e) {
    EXPECT_EQ(e.code(), 2);
    // The message format is "Error Code: <decimal> (<8 hex digits>): <host text>"; 2 shows as
    // 00000002.
    EXPECT_STREQ(e.what(), "Error Code: 2 (00000002): out of host memory");
    ASSERT_NE(e.file(), nullptr);
    // The file recorded is the one where KV_THROW ran, inside ThrowIfDKError in the header, not
    // the caller's.
    EXPECT_NE(std::string(e.file()).find("hoststrings.h"), std::string::npos) << e.file();
  }
  // The failed resize left the null handle untouched.
  EXPECT_EQ(text, nullptr);
  EXPECT_NO_THROW(ThrowIfDKError(0));
}

TEST_F(HostStringsTest, ErrorTextsComeFromTheHostAndItsHandleIsFreed) {
  // No text has been set for 1234 yet, so the fallback text comes back.
  EXPECT_STREQ(GetHostErrorText(1234).c_str(), "Unknown error code or error text unavailable.");
  Engine().SetErrorText(1234, "the host's text");
  EXPECT_STREQ(GetHostErrorText(1234).c_str(), "the host's text");
  LStrHandle filled = Engine().LastErrorTextHandle();
  ASSERT_NE(filled, nullptr);
  HostFunction<host::DSCheckHandleFn> check(tagbind::gBinding, "DSCheckHandle");
  // DSCheckHandle answers nonzero here, which shows GetHostErrorText disposed the handle the host
  // filled.
  EXPECT_NE(check(reinterpret_cast<UHandle>(filled)), 0);  // no longer a handle
  // With the next lookup made to fail, the fallback text returns even though the host holds text
  // for 1234.
  Engine().FailNext("GGetOneErrorCode", 0);
  EXPECT_STREQ(GetHostErrorText(1234).c_str(), "Unknown error code or error text unavailable.");
  // The exception asks the host again and this time gets the text; 1234 shows as 000004d2.
  EXPECT_STREQ(DKErrorException(1234).what(), "Error Code: 1234 (000004d2): the host's text");
}

TEST_F(HostStringsTest, FlexDataOfNoValueNeverReachesTheHost) {
  // Three int32s, 12 bytes in all, matching the totalSize of 12 passed below.
  const std::int32_t block[3] = {12, 0, 0};
  host::DkVariant* variant = nullptr;
  try {
    FlexDataToDkVar(block, 12, kFlexDataNoValueType, &variant);
    ADD_FAILURE() << "no exception";
  } catch (const DKErrorException& e) {
    EXPECT_EQ(e.code(), kNoValue);
  }
  // The engine's count of 0 shows the no-value block never reached the host, and variant stays
  // null.
  EXPECT_EQ(Engine().CallCount("HBQFlexToDkVar"), 0);
  EXPECT_EQ(variant, nullptr);

  FlexDataToDkVar(block, 12, 2, &variant);
  ASSERT_NE(variant, nullptr);
  // The engine's variant records the total size it was given.
  EXPECT_EQ(Engine().VariantSize(variant), 12);
  // Destroying answers 0 and leaves no live variants behind.
  EXPECT_EQ(tagbind::DkVariantDestroy(variant), 0);
  EXPECT_EQ(Engine().LiveVariants(), 0);

  variant = nullptr;
  Engine().FailNext("HBQFlexToDkVar", 42);
  EXPECT_THROW(FlexDataToDkVar(block, 12, 2, &variant), DKErrorException);
  // FailNext covered only the previous call, so this throw comes from the engine's own answer to a
  // size of 8.
  EXPECT_THROW(FlexDataToDkVar(block, 8, 2, &variant), DKErrorException);  // size is not its length
  EXPECT_EQ(variant, nullptr);
}

// What Tagbind relies on of the engine calls it makes elsewhere.
std::int32_t CountCleanup(void* data) {
  // Counts each run in the int that data points to and answers 0.
  ++*static_cast<int*>(data);
  return 0;
}

TEST_F(HostStringsTest, TheEngineCopiesEventsAndRunsCleanupProcedures) {
  // Creates an event whose data is 8 bytes: the two int32s posted below.
  host::UserEventRef event = Engine().NewUserEvent(8);
  std::int32_t data[2] = {7, 9};
  EXPECT_EQ(tagbind::PostDKUserEvent(event, data), 0);
  data[0] = 0;  // the host copied the data during the call
  std::int32_t taken[2] = {};
  // Taking answers 1 with the posted data, then 0 once nothing is queued.
  EXPECT_EQ(Engine().TakeUserEvent(event, taken), 1);
  EXPECT_EQ(taken[0], 7);
  EXPECT_EQ(taken[1], 9);
  EXPECT_EQ(Engine().TakeUserEvent(event, taken), 0);
  // An event reference the engine never made is refused with a nonzero code.
  EXPECT_NE(tagbind::PostDKUserEvent(event + 100, data), 0);

  int ran = 0;
  tagbind::RTSetCleanupProc(&CountCleanup, &ran, host::kCleanupInstall);
  // Installing the same procedure with the same data a second time leaves one registration.
  tagbind::RTSetCleanupProc(&CountCleanup, &ran, host::kCleanupInstall);
  EXPECT_EQ(Engine().CleanupProcCount(), 1);
  // RunCleanupProcs answers how many procedures it ran.
  EXPECT_EQ(Engine().RunCleanupProcs(), 1);
  EXPECT_EQ(ran, 1);
  tagbind::RTSetCleanupProc(&CountCleanup, &ran, host::kCleanupRemove);
  EXPECT_EQ(Engine().CleanupProcCount(), 0);

  int object = 0;
  // Until an instance is registered for class 9, creating one answers null.
  EXPECT_EQ(tagbind::CreateDKClassInstance(9), nullptr);
  Engine().SetClassInstance(9, &object);
  EXPECT_EQ(tagbind::CreateDKClassInstance(9), &object);

  LStrHandle alias = Make(5, "alias");
  LStrHandle resolved = nullptr;
  // An unknown alias fails and leaves resolved null.
  EXPECT_NE(tagbind::ResolveMachineAliasProgrammatic(nullptr, alias, &resolved), 0);
  EXPECT_EQ(resolved, nullptr);
  Engine().SetMachineAlias("alias", "machine7");
  EXPECT_EQ(tagbind::ResolveMachineAliasProgrammatic(nullptr, alias, &resolved), 0);
  // The resolved name is a host string the caller owns and must dispose, which the next line does.
  EXPECT_EQ(std::string(StringFromLStr(resolved).view()), "machine7");
  tagbind::DSDisposeHandle(reinterpret_cast<UHandle>(resolved));
}

}  // namespace
}  // namespace kv::hbq::dk
