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

// Severities 0 and 1 never reach the sink; 2 and 3 reach it as "file(line): text" without
// terminating.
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

// Severity 4 passes its line to the sink and then calls the terminate hook with exit code 1; under
// the capture the hook throws TerminateCalled instead of ending the process.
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
  // The reported line, its "f(1): " prefix included, is cut to 1023 of the 3000-odd characters.
  DebugOutputCore("f", 1, 2, text.c_str());
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0].size(), 1023u);
}

TEST(DebugStream, AppendsPiecesAndStopsAt255Characters) {
  CapturedDebugOutput captured;
  {
    // The stream's text is reported as one line when the stream is destroyed, with its file, line
    // and severity 2; the unit argument does not appear in the line.
    DebugStream s("f.cpp", 9, "unit", 2);
    // Signed and unsigned integers print in decimal, and a null pointer prints as 0x with eight
    // zeros.
    s << "n=" << int32{-5} << " u=" << uint32{7} << ' ' << DbgFmtPtr(nullptr);
    EXPECT_STREQ(s.Text(), "n=-5 u=7 0x00000000");
  }
  ASSERT_EQ(captured.lines.size(), 1u);
  EXPECT_EQ(captured.lines[0], "f.cpp(9): n=-5 u=7 0x00000000");

  // Severity 0 is dropped, so this stream reports nothing when it ends; its text is capped at 255
  // of the 300 characters.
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
  // A null PStr adds nothing, the unprintable 0x01 and 0x7f bytes of the four-character code show
  // as spaces, and a format DbgFmtNum refuses gives the bad-format text in place of a number.
  s << DbgFmtPStr(pstr) << '|' << DbgFmtPStr(nullptr) << DbgFmtQuadChar(code) << '|'
    << DbgFmtNum("%5.1f", 2.25) << '|' << DbgFmtNum("%d %d", int32{1}) << '|'
    << DbgFmtNum("100%% %d", int32{4});
  EXPECT_STREQ(s.Text(), "abc|R S |  2.2|__DbgFmtType: Bad Format__|100% 4");

  int target = 0;
  char expected[32];
  std::snprintf(expected, sizeof expected, "at %p", static_cast<void*>(&target));
  DebugStream t("f", 1, "", 0);
  // DbgFmtType needs exactly one %p: a second %p, or only a %%, is refused.
  t << DbgFmtType("at %p", &target) << '|' << DbgFmtType("%p %p", &target) << '|' << DbgFmtType("%%", &target);
  EXPECT_EQ(std::string(t.Text()), std::string(expected) + "|__DbgFmtType: Bad Format__|__DbgFmtType: Bad Format__");
}

// One number given to DbgFmtNum: an integer, a byte or a double.
struct NumCase {
  // kind picks the DbgFmtNum overload used by FormatWithDbgFmtNum; i serves both the integer and
  // byte kinds, d the double kind.
  const char* format;
  enum { kInt, kByte, kDouble } kind;
  int32 i;
  double d;
  const char* expected;
};

std::string FormatWithDbgFmtNum(const NumCase& c) {
  DebugStream s("f", 1, "", 0);
  if (c.kind == NumCase::kDouble) s << DbgFmtNum(c.format, c.d);
  else if (c.kind == NumCase::kByte) s << DbgFmtNum(c.format, static_cast<uint8>(c.i));
  else s << DbgFmtNum(c.format, c.i);
  return s.Text();
}

TEST(DbgFmtNum, OneConversionGivesWhatSnprintfGives) {
  const NumCase cases[] = {
      {"%d", NumCase::kInt, 42, 0, "42"},
      {"%+d", NumCase::kInt, 42, 0, "+42"},
      {"% d", NumCase::kInt, 42, 0, " 42"},
      {"%-5d|", NumCase::kInt, 7, 0, "7    |"},
      {"%.3i", NumCase::kInt, 5, 0, "005"},
      {"%u", NumCase::kInt, -1, 0, "4294967295"},
      {"%x", NumCase::kInt, 0xbeef, 0, "beef"},
      {"%X", NumCase::kInt, 0xbeef, 0, "BEEF"},
      {"%#x", NumCase::kInt, 0xbeef, 0, "0xbeef"},
      {"%08x", NumCase::kInt, 0xbeef, 0, "0000beef"},
      {"%#o", NumCase::kInt, 8, 0, "010"},
      {"%hd", NumCase::kInt, 65537, 0, "1"},
      {"%hhu", NumCase::kInt, 257, 0, "1"},
      {"[%c]", NumCase::kInt, 'A', 0, "[A]"},
      {"100%% %d", NumCase::kInt, 4, 0, "100% 4"},
      {"%u", NumCase::kByte, 200, 0, "200"},
      {"%02X", NumCase::kByte, 10, 0, "0A"},
      {"%e", NumCase::kDouble, 0, 12345.678, "1.234568e+04"},
      {"%E", NumCase::kDouble, 0, 12345.678, "1.234568E+04"},
      {"%g", NumCase::kDouble, 0, 0.0001234, "0.0001234"},
      {"%G", NumCase::kDouble, 0, 1e20, "1E+20"},
      {"%f", NumCase::kDouble, 0, 2.5, "2.500000"},
      {"%lf", NumCase::kDouble, 0, 0.5, "0.500000"},
      {"%5.1f", NumCase::kDouble, 0, 2.25, "  2.2"},
      {"%#.0f", NumCase::kDouble, 0, 3.0, "3."},
      {"%+.2e", NumCase::kDouble, 0, -0.0, "-0.00e+00"},
      {"%a", NumCase::kDouble, 0, 1.0, "0x1p+0"},
      // Cut to 31 characters.
      {"%40f", NumCase::kDouble, 0, 1.0, "                               "},
  };
  CapturedDebugOutput captured;  // a fatal report would throw here instead of ending the run
  for (const NumCase& c : cases) {
    SCOPED_TRACE(c.format);
    char direct[32];
    if (c.kind == NumCase::kDouble) std::snprintf(direct, sizeof direct, c.format, c.d);
    else std::snprintf(direct, sizeof direct, c.format, c.kind == NumCase::kByte ? c.i & 0xff : c.i);
    EXPECT_EQ(FormatWithDbgFmtNum(c), direct);
    EXPECT_EQ(FormatWithDbgFmtNum(c), c.expected);
  }
  // Whether a format is accepted or refused, nothing is reported to the debug output.
  EXPECT_TRUE(captured.lines.empty());
}

TEST(DbgFmtNum, FormatsThatDoNotReadOneValueOfItsKindAreRefused) {
  // Not one conversion, or one that would read something else than the value given.
  const NumCase cases[] = {
      {nullptr, NumCase::kInt, 1, 0, nullptr},     {"", NumCase::kInt, 1, 0, nullptr},
      {"abc", NumCase::kInt, 1, 0, nullptr},       {"%%", NumCase::kInt, 1, 0, nullptr},
      {"%", NumCase::kInt, 1, 0, nullptr},         {"%d%", NumCase::kInt, 1, 0, nullptr},
      {"%d %d", NumCase::kInt, 1, 0, nullptr},     {"%5%%d", NumCase::kInt, 1, 0, nullptr},
      {"%s", NumCase::kInt, 1, 0, nullptr},        {"%n", NumCase::kInt, 1, 0, nullptr},
      {"%p", NumCase::kInt, 1, 0, nullptr},        {"%f", NumCase::kInt, 1, 0, nullptr},
      {"%*d", NumCase::kInt, 1, 0, nullptr},       {"%.*d", NumCase::kInt, 1, 0, nullptr},
      {"%1$d", NumCase::kInt, 1, 0, nullptr},      {"%ld", NumCase::kInt, 1, 0, nullptr},
      {"%lld", NumCase::kInt, 1, 0, nullptr},      {"%jd", NumCase::kInt, 1, 0, nullptr},
      {"%lc", NumCase::kInt, 1, 0, nullptr},       {"%s", NumCase::kByte, 1, 0, nullptr},
      {"%d", NumCase::kDouble, 0, 1.0, nullptr},   {"%x", NumCase::kDouble, 0, 1.0, nullptr},
      {"%Lf", NumCase::kDouble, 0, 1.0, nullptr},  {"%hf", NumCase::kDouble, 0, 1.0, nullptr},
      {"%.*f", NumCase::kDouble, 0, 1.0, nullptr}, {"%e %e", NumCase::kDouble, 0, 1.0, nullptr},
  };
  CapturedDebugOutput captured;
  for (const NumCase& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "(null)");
    // Every refusal gives the same marker text, whatever the kind of value.
    EXPECT_EQ(FormatWithDbgFmtNum(c), "__DbgFmtType: Bad Format__");
  }
  EXPECT_TRUE(captured.lines.empty());
}

TEST(DKExcept, KeepsTheTailOfLongFileNamesAndFormatsItsMessage) {
  const char* file = "0123456789012345678901234567890123456789";  // 40 characters
  DKExcept e(7, "Path too long", file, 128);
  // Only the last 31 characters of the 40-character name are kept.
  EXPECT_STREQ(e.File(), "9012345678901234567890123456789");
  EXPECT_EQ(e.Code(), 7);
  EXPECT_EQ(e.Line(), 128);
  // what() combines the code, the kept file name, the line and the detail.
  EXPECT_STREQ(e.what(),
               "DKExcept. Err=7, File=9012345678901234567890123456789, Line=128, Detail='Path too long'");
}

TEST(DKExcept, GetExceptionInCatchConvertsStandardExceptions) {
  auto convert = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      // GetExceptionInCatch examines the exception being handled: bad_alloc becomes kMemFullErr,
      // another standard exception kBugErr, and a DKExcept keeps its own code.
      return GetExceptionInCatch("x.cpp", 5).Code();
    }
    // Reached only if the thrower returns without throwing.
    return -1;
  };
  EXPECT_EQ(convert([] { throw std::bad_alloc(); }), kMemFullErr);
  EXPECT_EQ(convert([] { throw std::runtime_error("r"); }), kBugErr);
  EXPECT_EQ(convert([] { throw DKExcept(74, "Corrupt Path", "p.cpp", 1); }), 74);
}
