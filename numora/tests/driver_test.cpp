// ParseScript: which outputs are written, the codes and texts, failures of the host's memory,
// concurrent parses, and scripts far larger and deeper than the host's stack would allow.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "driver.h"
#include "hostfaults.h"
#include "largestack.h"
#include "memory/memory.h"
#include "nodetable.h"
#include "parse_support.h"
#include "parser.h"

namespace numora::testing {
namespace {

// Every output handle of one call, made and freed through FaultyMemory.
struct Outputs {
  // The handles start null, so the parse sees no earlier output unless a test puts one there, and
  // the destructor frees only what was actually made.
  LStrHandle script = nullptr;
  LStrHandle tree = nullptr;
  LStrHandle comment = nullptr;
  LStrHandle error = nullptr;
  DSHandle table = nullptr;
  // 77 is a value these tests never expect a call to write, so a test can tell an output the call
  // left alone from one it set, as EmptyOrMissingScriptWritesNothing does.
  int32 code = 77;
  int32 negated = 77;
  uint8 flag = 77;

  // FailRequest(-1) comes first so that no failure armed by an earlier test hits the copy of the
  // script; an empty text leaves script null.
  explicit Outputs(std::string_view text) {
    FailRequest(-1);
    if (!text.empty()) {
      EXPECT_EQ(CopyStringToHandle(FaultyMemory(), text, &script), kNoErr);
    }
  }
  // The records' own handles go before the table; the record count is read only from a handle that
  // checks as valid and is at least header-sized, so a short or invalid table is never walked as
  // records.
  ~Outputs() {
    if (table && DSCheckHandle(table) == kNoErr && DSHandleByteSize(table) >= kNodeTableHeader) {
      const int32 n = Get<int32>(*table);
      for (int32 i = 0; i < n; ++i) {
        // Record i starts right after the header, at i record sizes; its child-id and text handles
        // sit at fixed offsets in it.
        const uint8* r = *table + kNodeTableHeader + i * record::kSize;
        FaultyMemory().DisposeHandle(Get<DSHandle>(r + record::kChildIds));
        FaultyMemory().DisposeHandle(Get<DSHandle>(r + record::kText));
      }
    }
    // Null handles are skipped; the table is freed after its records' handles.
    for (DSHandle h : {reinterpret_cast<DSHandle>(script), reinterpret_cast<DSHandle>(tree),
                       reinterpret_cast<DSHandle>(comment), reinterpret_cast<DSHandle>(error),
                       table})
      if (h) FaultyMemory().DisposeHandle(h);
  }
  // Fills every member of ParseRequest in declaration order, so the parsegen path is taken with
  // all outputs.
  ParseRequest All() {
    return {&script, &tree, &comment, &code, &negated, &error, &flag, &table};
  }
  // Members not set stay null through value-initialization, so tree, comment and node table are
  // not requested, as with the parse export.
  ParseRequest ParseOnly() {
    ParseRequest r{};
    r.script = &script;
    r.code = &code;
    r.negatedCode = &negated;
    r.errorText = &error;
    r.functionFlag = &flag;
    return r;
  }
};

// The null case keeps script null and also nulls the request's pointer to it, so both a missing
// handle pointer and an empty text are covered; every output must keep its initial value.
TEST(Driver, EmptyOrMissingScriptWritesNothing) {
  for (const char* text : {static_cast<const char*>(""), static_cast<const char*>(nullptr)}) {
    Outputs out(text ? text : "");
    ParseRequest r = out.All();
    if (!text) r.script = nullptr;
    ParseScript(r, FaultyMemory());
    EXPECT_EQ(out.code, 77);
    EXPECT_EQ(out.negated, 77);
    EXPECT_EQ(out.flag, 77);
    EXPECT_EQ(out.error, nullptr);
    EXPECT_EQ(out.table, nullptr);
  }
}

TEST(Driver, ParsegenWritesEveryOutput) {
  Outputs out("% about\nx = 1");
  ParseScript(out.All(), FaultyMemory());
  EXPECT_EQ(out.code, 0);
  EXPECT_EQ(out.negated, 0);
  EXPECT_EQ(out.flag, 0);
  EXPECT_EQ(HandleText(out.error), "");
  EXPECT_EQ(HandleText(out.comment), "% about");
  EXPECT_EQ(HandleText(out.tree), " ( [STAT_LST] ( = x 1 ) )\n");
  ASSERT_NE(out.table, nullptr);
  // Four records for "x = 1": [STAT_LST], =, x and 1, one per node of the tree text above.
  EXPECT_EQ(Get<int32>(*out.table), 4);
}

TEST(Driver, ParseWritesOnlyCodesErrorAndFlag) {
  Outputs out("function f\n");
  ParseScript(out.ParseOnly(), FaultyMemory());
  EXPECT_EQ(out.code, 0);
  // The flag is 1 because the script begins with a function line.
  EXPECT_EQ(out.flag, 1);
  EXPECT_EQ(HandleText(out.error), "");
  EXPECT_EQ(out.tree, nullptr);
  EXPECT_EQ(out.comment, nullptr);
  EXPECT_EQ(out.table, nullptr);
  // Only the script and the error text are live afterwards, so the parse path allocates no other
  // handle.
  EXPECT_EQ(LiveHandles(), 2);  // the script and the error text
}

TEST(Driver, MissingCodePointersAreSkipped) {
  Outputs out("x = (");
  ParseRequest r = out.ParseOnly();
  r.code = nullptr;
  r.negatedCode = nullptr;
  ParseScript(r, FaultyMemory());
  // Column 6 is one past the last character of the five-character script, where the end of file is
  // met.
  EXPECT_EQ(HandleText(out.error), "line 1:6: unexpected end of file\n");
}

TEST(Driver, NoNodeTableMeansNoTreeText) {
  Outputs out("x = 1");
  ParseRequest r = out.All();
  r.nodeTable = nullptr;
  ParseScript(r, FaultyMemory());
  EXPECT_EQ(out.code, 0);
  // The tree handle is still written, but empty, when the node table is not requested.
  EXPECT_EQ(HandleText(out.tree), "");
}

TEST(Driver, FailedParseLeavesCommentAndTableAsTheyWere) {
  Outputs out("% c\nfunction f\nx = (");
  ASSERT_EQ(CopyStringToHandle(FaultyMemory(), "old", &out.comment), kNoErr);
  // A five-byte table holding 9 in its first byte, checked below as untouched; it is freed and
  // nulled here so the destructor does not read it as a record count.
  out.table = FaultyMemory().NewHandle(5);
  **out.table = 9;
  ParseScript(out.All(), FaultyMemory());
  // A failed parse still writes both codes, the second the negation of the first, and the flag
  // from the function line.
  EXPECT_EQ(out.code, 7);
  EXPECT_EQ(out.negated, -7);
  EXPECT_EQ(out.flag, 1);
  EXPECT_EQ(HandleText(out.error), "line 3:6: unexpected end of file\n");
  EXPECT_EQ(HandleText(out.tree), "");
  EXPECT_EQ(HandleText(out.comment), "old");
  EXPECT_EQ(**out.table, 9);
  FaultyMemory().DisposeHandle(out.table);
  out.table = nullptr;
}

TEST(Driver, OutputsReuseHostHandlesAndReplaceInvalidValues) {
  Outputs out("x = 1");
  // out.tree is pointed at stack memory that is not a host handle; the check below requires the
  // parse to put a new handle there instead of writing through the old value.
  int32 garbage[2] = {0, 0};
  ASSERT_EQ(CopyStringToHandle(FaultyMemory(), "a much longer text than needed", &out.error),
            kNoErr);
  const LStrHandle error = out.error;
  out.tree = reinterpret_cast<LStrHandle>(garbage);
  ParseScript(out.All(), FaultyMemory());
  // The same error handle comes back, its text shortened in place.
  EXPECT_EQ(out.error, error);
  EXPECT_EQ(HandleText(out.error), "");
  EXPECT_NE(out.tree, reinterpret_cast<LStrHandle>(garbage));
  EXPECT_EQ(HandleText(out.tree), " ( [STAT_LST] ( = x 1 ) )\n");
}

// Each host request in turn fails: the parse reports it (unless it was the error text's own
// request on a script that failed anyway), and nothing the parse made is left behind.
TEST(Driver, EveryFailedHostRequestIsReportedAndLeaksNothing) {
  // The first script parses cleanly and the second fails, so both branches of the code check below
  // are exercised.
  for (const char* script : {"% c\nx = [1 2; 3 4]", "y = (1"}) {
    Outputs probe(script);
    FailRequest(-1);
    // A run with no failures counts the host requests and the live handles, which include the
    // probe's own outputs and stay live through the loop.
    ParseScript(probe.All(), FaultyMemory());
    const int32 requests = RequestCount();
    const int32 base = LiveHandles();
    const int32 expectedCode = probe.code;
    // At least two requests are needed: the script copy and one made by the parse.
    ASSERT_GE(requests, 2);
    for (int32 fail = 0; fail < requests; ++fail) {
      SCOPED_TRACE(std::string(script) + " / request " + std::to_string(fail));
      {
        Outputs out(script);
        // Request number fail is the one that fails; FailRequest(-1) right after keeps the check's
        // own allocations from failing.
        FailRequest(fail);
        ParseScript(out.All(), FaultyMemory());
        FailRequest(-1);
        EXPECT_NE(out.code, 0);
        EXPECT_EQ(out.negated, -out.code);
        // On a clean script the failure becomes the standard-exception code, with "bad allocation"
        // as text whenever the error handle itself could still be made; a failing script keeps the
        // code of its own error.
        if (expectedCode == 0) {
          EXPECT_EQ(out.code, kStandardExceptionCode);
          if (out.error) {
            EXPECT_EQ(HandleText(out.error), "bad allocation\n");
          }
        } else {
          EXPECT_EQ(out.code, expectedCode);
        }
        if (out.table) {
          EXPECT_EQ(DSCheckHandle(out.table), kNoErr);
        }
      }
      // The inner block has destroyed out, so any handle beyond the probe's baseline is one the
      // failed call leaked.
      EXPECT_EQ(LiveHandles(), base);
    }
  }
}

TEST(Driver, EightThreadsAtOnce) {
  const char* scripts[] = {"x = [1 2; 3 4]'", "function y = f(x)\ny = x^2;", "if a, b, end",
                           "z = f(g(1), :)", "while 1, break, end", "q = (1"};
  // Expected outcomes come from single-threaded runs first; node tables are compared by size only.
  std::vector<ParseOutcome> expected;
  for (const char* s : scripts) expected.push_back(ParseAll(s));
  std::vector<std::thread> threads;
  // Each thread counts into its own slot, so the threads share no written counter.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 25; ++round) {
        for (size_t i = 0; i < std::size(scripts); ++i) {
          const ParseOutcome o = ParseAll(scripts[i]);
          if (o.tree != expected[i].tree || o.code != expected[i].code ||
              o.error != expected[i].error || o.table.size() != expected[i].table.size())
            ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
}

std::string Repeat(std::string_view piece, size_t count) {
  std::string s;
  s.reserve(piece.size() * count);
  for (size_t i = 0; i < count; ++i) s += piece;
  return s;
}

// Runs the check on a thread whose stack is 1 MB, as small as a host thread's.
template <class Check>
void OnOneMegabyteStack(Check check) {
  // The lambda captures nothing and can become a plain function pointer; the check travels through
  // the void* argument. 1 << 20 bytes is 1 MB.
  ASSERT_TRUE(RunOnLargeStack([](void* c) { (*static_cast<Check*>(c))(); }, &check, 1 << 20));
}

TEST(Driver, LargeScriptsOnASmallStack) {
  OnOneMegabyteStack([] {
    const ParseOutcome statements = ParseAll(Repeat("x = 1;\n", 10000));
    EXPECT_EQ(statements.code, 0);
    // One [STAT_LST] record plus three per "x = 1;" statement (=, x and 1): 1 + 3 * 10000 = 30001.
    EXPECT_EQ(Get<int32>(statements.table.data()), 1 + 3 * 10000);

    const ParseOutcome row = ParseAll("r = [" + Repeat("1 ", 10000) + "]");
    EXPECT_EQ(row.code, 0);
    // [STAT_LST], =, r, [MATRIX] and [M_ROW] make five records, plus one per element; each element
    // adds " 1", two bytes, to the tree text.
    EXPECT_EQ(Get<int32>(row.table.data()), 5 + 10000);
    EXPECT_EQ(row.tree.size(), std::string(" ( [STAT_LST] ( = r ( [MATRIX] ( [M_ROW] )"
                                           " ) ) )\n").size() + 2 * 10000);

    // Nesting as deep as the limit allows parses; one level more is an error, not a crash.
    const int32 deepest = kMaxNesting - 2;  // the statement and the outer expression count
    // Parentheses, call arguments, brackets and unary minus each count one level per opening.
    for (const char* open : {"(", "f(", "[", "-("}) {
      SCOPED_TRACE(open);
      const std::string close = open[0] == '[' ? "]" : ")";
      const ParseOutcome ok = ParseAll(Repeat(open, deepest) + "x" + Repeat(close, deepest));
      EXPECT_EQ(ok.code, 0) << ok.error;
      const ParseOutcome deep =
          ParseAll(Repeat(open, deepest + 1) + "x" + Repeat(close, deepest + 1));
      // Code 9 is the code a SemanticException becomes, as the exception table in the exports
      // tests shows.
      EXPECT_EQ(deep.code, 9);
      EXPECT_NE(deep.error.find(": nesting deeper than 2000 levels\n"), std::string::npos)
          << deep.error;
    }
    // 3000 nested if blocks pass the same limit and end with the same code.
    const ParseOutcome ifs = ParseAll(Repeat("if x\n", 3000) + Repeat("end\n", 3000));
    EXPECT_EQ(ifs.code, 9);
  });
}

// Through parse, which makes no tree: the lexer, filter and parser alone over 10 MB.
TEST(Driver, TenMegabyteScriptOnASmallStack) {
  const std::string piece = "y(k, :) = [a(1) -2.5e3, 'txt'; f(g(x))'] * 3; % note\n";
  // (10 << 20) / piece.size() + 1 copies make a script just over 10 MB; it is built before the
  // small-stack thread starts and captured by reference.
  const std::string script = Repeat(piece, (10u << 20) / piece.size() + 1);
  OnOneMegabyteStack([&] {
    Outputs out(script);
    ParseScript(out.ParseOnly(), FaultyMemory());
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(HandleText(out.error), "");
  });
}

}  // namespace
}  // namespace numora::testing
