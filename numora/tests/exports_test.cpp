// The exports of the NumoraFront library, called with their exact prototypes against the
// stand-in engine as host, and the exception table behind their codes.
#include <gtest/gtest.h>

#include <antlr/CharStreamIOException.hpp>
#include <antlr/MismatchedCharException.hpp>
#include <antlr/NoViableAltForCharException.hpp>
#include <antlr/SemanticException.hpp>
#include <antlr/TokenStreamIOException.hpp>
#include <antlr/TokenStreamRecognitionException.hpp>
#include <antlr/TokenStreamRetryException.hpp>
#include <cstring>
#include <new>
#include <stdexcept>

#include "base/dktypes.h"
#include "driver.h"
#include "libraryload.h"
#include "qvonexception.h"

namespace numora::testing {
namespace {

using ParseFn = void(LStrHandle*, int32*, int32*, LStrHandle*, uint8*);
using ParsegenFn = void(LStrHandle*, LStrHandle*, LStrHandle*, int32*, int32*, LStrHandle*,
                        uint8*, DSHandle*);
using GetVersionFn = void(uint32*);
using EmptyFunctionFn = void();
using SetDKRTModuleFn = void(void*);

template <class F>
F* Find(void* library, const char* name) {
  // A missing symbol yields null and a recorded failure instead of stopping the lookup of the
  // other exports.
  F* f = reinterpret_cast<F*>(LibrarySymbol(library, name));
  if (!f) ADD_FAILURE() << name << " is not exported";
  return f;
}

// The front end loaded beside the stand-in engine, which it is told is its host.
struct Library {
  // Members initialize in declaration order: both libraries are loaded before any symbol is looked
  // up in them.
  void* engine = LoadLibraryAt(DKRT_FILE);
  void* front = LoadLibraryAt(NUMORAFRONT_FILE);
  ParseFn* parse = Find<ParseFn>(front, "parse");
  ParsegenFn* parsegen = Find<ParsegenFn>(front, "parsegen");
  GetVersionFn* getVersion = Find<GetVersionFn>(front, "getVersion");
  EmptyFunctionFn* emptyFunction = Find<EmptyFunctionFn>(front, "emptyFunction");
  SetDKRTModuleFn* setModule = Find<SetDKRTModuleFn>(front, "SetDKRTModule");
  UHandle (*newHandle)(uint32) = Find<UHandle(uint32)>(engine, "DSNewHandle");
  MgErr (*disposeHandle)(UHandle) = Find<MgErr(UHandle)>(engine, "DSDisposeHandle");

  // The front end is given the engine library as its host before any test calls an export.
  Library() { setModule(engine); }
};

Library& Front() {
  // A function-local static: the libraries are loaded once, on first use, and shared by every
  // test.
  static Library library;
  return library;
}

// One call's handles, made and freed through the engine.
struct Call {
  LStrHandle script = nullptr, tree = nullptr, comment = nullptr, error = nullptr;
  DSHandle table = nullptr;
  int32 code = 77, negated = 77;
  uint8 flag = 77;

  explicit Call(std::string_view text) {
    // Four bytes for the int32 count cnt, then the text with no terminator.
    script = reinterpret_cast<LStrHandle>(Front().newHandle(static_cast<uint32>(text.size() + 4)));
    (*script)->cnt = static_cast<int32>(text.size());
    std::memcpy((*script)->str, text.data(), text.size());
  }
  std::string Text(LStrHandle h) const {
    return h ? std::string(reinterpret_cast<char*>((*h)->str), (*h)->cnt) : "<none>";
  }
  int32 RecordCount() const {
    int32 n = 0;
    // The first four bytes of the table hold the record count; memcpy avoids an unaligned read.
    if (table) std::memcpy(&n, *table, 4);
    return n;
  }
  // Frees every output, the node table's record handles included; answers how many of them
  // the engine did not accept as live handles.
  int32 DisposeAndCountRejected() {
    int32 rejected = 0;
    // Each record is 19 bytes plus two handles; its handles lie at offsets 4 and 4 +
    // sizeof(DSHandle), after the table's 4-byte count.
    const size_t recordSize = 19 + 2 * sizeof(DSHandle);
    for (int32 i = 0; i < RecordCount(); ++i) {
      for (size_t offset : {size_t{4}, 4 + sizeof(DSHandle)}) {
        DSHandle h;
        std::memcpy(&h, *table + 4 + i * recordSize + offset, sizeof h);
        // A result other than kNoErr means the engine did not know the handle as a live one.
        rejected += Front().disposeHandle(h) != kNoErr;
      }
    }
    for (DSHandle h : {reinterpret_cast<DSHandle>(script), reinterpret_cast<DSHandle>(tree),
                       reinterpret_cast<DSHandle>(comment), reinterpret_cast<DSHandle>(error),
                       table})
      if (h) rejected += Front().disposeHandle(h) != kNoErr;
    return rejected;
  }
};

TEST(Exports, VersionAndEmptyFunction) {
  uint32 version = 0;
  Front().getVersion(&version);
  // The version is compared as a whole number.
  EXPECT_EQ(version, 22052864u);
  Front().emptyFunction();
}

TEST(Exports, ParsegenThroughTheHost) {
  Call call("% About x\nx = [1 2]';");
  Front().parsegen(&call.script, &call.tree, &call.comment, &call.code, &call.negated,
                   &call.error, &call.flag, &call.table);
  EXPECT_EQ(call.code, 0);
  EXPECT_EQ(call.negated, 0);
  EXPECT_EQ(call.flag, 0);
  EXPECT_EQ(call.Text(call.error), "");
  EXPECT_EQ(call.Text(call.comment), "% About x");
  // The trailing ' becomes a ctranspose node wrapping the matrix.
  EXPECT_EQ(call.Text(call.tree),
            " ( [STAT_LST] ( = x ( ctranspose ( [MATRIX] ( [M_ROW] 1 2 ) ) ) ) )\n");
  // Eight records: [STAT_LST], =, x, ctranspose, [MATRIX], [M_ROW], 1 and 2, one per node of the
  // tree text.
  EXPECT_EQ(call.RecordCount(), 8);
  EXPECT_EQ(call.DisposeAndCountRejected(), 0);
}

// The texts of common mistakes, byte for byte, through parse.
TEST(Exports, ErrorTextsOfCommonMistakes) {
  const struct {
    const char* script;
    int32 code;
    const char* text;
  } kMistakes[] = {
      {"x = (1 + 2", 6, "line 1:11: expecting RPAREN, found ''\n"},
      {"y = [1 2; 3 4", 6, "line 1:14: expecting RBRACKET, found ''\n"},
      {"if x > 1\n  y = 2\n", 7, "line 3:1: unexpected end of file\n"},
      {"z = 3 +* 4", 7, "line 1:7: unexpected token: +\n"},
      {"f(a,)", 7, "line 1:5: unexpected token: )\n"},
      {"for = 1:3, end", 7, "line 1:1: unexpected token: for\n"},
      {"for k 1:3, end", 6, "line 1:7: expecting ASSIGN, found '1'\n"},
      {"x = 1\nbreak", 15, "line 2:1: break used without a loop\n"},
      {"a b = 1", 7, "line 1:3: unexpected token: b\n"},
      {"function f\nx = 1\nend", 6, "line 3:1: expecting EOF, found 'end'\n"},
  };
  for (const auto& m : kMistakes) {
    SCOPED_TRACE(m.script);
    Call call(m.script);
    Front().parse(&call.script, &call.code, &call.negated, &call.error, &call.flag);
    EXPECT_EQ(call.code, m.code);
    // The second code is always the negation of the first, as in the driver tests.
    EXPECT_EQ(call.negated, -m.code);
    EXPECT_EQ(call.Text(call.error), m.text);
    // Zero rejected means every output the parse handed back was a live engine handle.
    EXPECT_EQ(call.DisposeAndCountRejected(), 0);
  }
}

// Each exception the parse can end with, and the code and text it becomes.
TEST(ExceptionTable, CodesAndTexts) {
  // CurrentParseFailure is asked inside the catch, while the exception is still current; {-1, ""}
  // marks a thrower that returned normally.
  const auto outcome = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return CurrentParseFailure();
    }
    return ParseFailure{-1, ""};
  };
  // The two IO exceptions wrap this object, so their texts are the message it reports.
  std::exception io;
  const struct {
    ParseFailure got;
    int32 code;
    const char* text;
  } kTable[] = {
      {outcome([&] { throw antlr::CharStreamIOException(io); }), 3, "std::exception"},
      {outcome([] { throw antlr::NoViableAltForCharException('#', "", 2, 5); }), 8,
       "line 2:5: unexpected char: '#'"},
      {outcome([] { throw antlr::SemanticException("deep", "", 1, 9); }), 9, "line 1:9: deep"},
      {outcome([&] { throw antlr::TokenStreamIOException(io); }), 11, "std::exception"},
      {outcome([] { throw antlr::TokenStreamRetryException(); }), 13, ""},
      {outcome([] { throw antlr::CharStreamException("stream"); }), 2, "stream"},
      {outcome([] { throw antlr::RecognitionException("other", "", 4, 1); }), 4,
       "line 4:1: other"},
      {outcome([] { throw antlr::TokenStreamException("tokens"); }), 10, "tokens"},
      {outcome([] { throw antlr::ANTLRException("runtime"); }), 1, "runtime"},
      {outcome([] { throw QvonException("continue used without a loop", 3, 4, 15); }), 15,
       "line 3:4: continue used without a loop"},
      {outcome([] { throw std::bad_alloc(); }), 14, "bad allocation"},
      {outcome([] { throw std::runtime_error("standard"); }), 14, "standard"},
      {outcome([] { throw 42; }), 14, "unknown exception"},
  };
  // Each row compares both the code and the text, and the text is printed when the code differs.
  for (const auto& row : kTable) {
    EXPECT_EQ(row.got.code, row.code) << row.text;
    EXPECT_EQ(row.got.text, row.text);
  }
}

}  // namespace
}  // namespace numora::testing
