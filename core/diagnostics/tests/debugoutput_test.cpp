// Severity rules of the debug output, the sink and the terminate hook, and DKExcept.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnostics/debugstream.h"
#include "diagnostics/dkexcept.h"
#include "diagnostics_testing.h"

TEST(DebugOutput, DropsLowSeveritiesAndFormatsTheRest) {
  CapturedDebugOutput captured;
  DebugOutputCore("a.cpp", 7, 0, "dropped");
  DebugOutputCore("a.cpp", 7, 1, "dropped");
  DebugOutputCore("a.cpp", 7, 2, "warn");
  DebugOutputCore("b.cpp", 12, 3, "error");
  ASSERT_EQ(captured.lines.size(), 2u);
  EXPECT_EQ(captured.lines[0], "a.cpp(7): warn");
  EXPECT_EQ(captured.lines[1], "b.cpp(12): error");
  EXPECT_EQ(captured.terminations, 0);
}

TEST(DebugOutput, FatalSeverityReportsThenTerminatesWithCodeOne) {
  CapturedDebugOutput captured;
  EXPECT_THROW(DebugOutputCore("m.cpp", 3, 4, "boom"), TerminateCalled);
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0], "m.cpp(3): boom");
  EXPECT_EQ(captured.lastExitCode, 1);
}

TEST(DebugOutput, LongLinesAreCutTo1023Characters) {
  CapturedDebugOutput captured;
  std::string text(3000, 'x');
  DebugOutputCore("f", 1, 2, text.c_str());
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0].size(), 1023u);
}

TEST(DebugStream, AppendsPiecesAndStopsAt255Characters) {
  CapturedDebugOutput captured;
  {
    DebugStream s("f.cpp", 9, "unit", 2);
    s << "n=" << int32{-5} << " u=" << uint32{7} << ' ' << DbgFmtPtr(nullptr);
    EXPECT_STREQ(s.Text(), "n=-5 u=7 0x00000000");
  }
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0], "f.cpp(9): n=-5 u=7 0x00000000");

  DebugStream full("f", 1, "", 0);
  full << std::string(300, 'y').c_str();
  EXPECT_EQ(std::string(full.Text()).size(), 255u);
}

TEST(DebugStream, Formatters) {
  const uint8 pstr[] = {3, 'a', 'b', 'c'};
  const char quad[4] = {'R', '\x01', 'S', '\x7f'};
  uint32 code;
  memcpy(&code, quad, 4);
  DebugStream s("f", 1, "", 0);
  s << DbgFmtPStr(pstr) << '|' << DbgFmtPStr(nullptr) << DbgFmtQuadChar(code) << '|'
    << DbgFmtNum("%5.1f", 2.25) << '|' << DbgFmtNum("%d %d", int32{1}) << '|'
    << DbgFmtNum("100%% %d", int32{4});
  EXPECT_STREQ(s.Text(), "abc|R S |  2.2|__DbgFmtType: Bad Format__|100% 4");

  int target = 0;
  char expected[32];
  std::snprintf(expected, sizeof expected, "at %p", static_cast<void*>(&target));
  DebugStream t("f", 1, "", 0);
  t << DbgFmtType("at %p", &target) << '|' << DbgFmtType("%p %p", &target) << '|' << DbgFmtType("%%", &target);
  EXPECT_EQ(std::string(t.Text()), std::string(expected) + "|__DbgFmtType: Bad Format__|__DbgFmtType: Bad Format__");
}

TEST(DKExcept, KeepsTheTailOfLongFileNamesAndFormatsItsMessage) {
  const char* file = "0123456789012345678901234567890123456789";  // 40 characters
  DKExcept e(7, "Path too long", file, 128);
  EXPECT_STREQ(e.File(), "9012345678901234567890123456789");
  EXPECT_EQ(e.Code(), 7);
  EXPECT_EQ(e.Line(), 128);
  EXPECT_STREQ(e.what(),
               "DKExcept. Err=7, File=9012345678901234567890123456789, Line=128, Detail='Path too long'");
}

TEST(DKExcept, GetExceptionInCatchConvertsStandardExceptions) {
  auto convert = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return GetExceptionInCatch("x.cpp", 5).Code();
    }
    return -1;
  };
  EXPECT_EQ(convert([] { throw std::bad_alloc(); }), kMemFullErr);
  EXPECT_EQ(convert([] { throw std::runtime_error("r"); }), kBugErr);
  EXPECT_EQ(convert([] { throw DKExcept(74, "Corrupt Path", "p.cpp", 1); }), 74);
}
