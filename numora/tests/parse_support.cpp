// Test helpers over the lexer, the filter and the driver.
#include "parse_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "driver.h"
#include "lexer.h"
#include "memory/memory.h"
#include "services/services.h"
#include "tokenfilter.h"
#include "tokentypes.h"

namespace numora::testing {
namespace {

// Starts the memory manager service once before any test runs. The ASSERT fails the environment's
// set-up if Start returns an error.
class MemoryManagerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_EQ(gMemoryManagerService.Start(), kNoErr); }
};

[[maybe_unused]] ::testing::Environment* const gMemoryEnvironment =
    ::testing::AddGlobalTestEnvironment(new MemoryManagerEnvironment);

// Pulls tokens up to and including EOF. The cap of 10000 ends a stream that never reaches EOF, so
// the test fails on its comparison instead of hanging.
std::vector<Lexeme> Collect(antlr::TokenStream& stream) {
  std::vector<Lexeme> out;
  for (;;) {
    antlr::RefToken t = stream.nextToken();
    out.push_back({t->getType(), t->getText()});
    if (t->getType() == EOF_ || out.size() > 10000) return out;
  }
}

}  // namespace

std::vector<Lexeme> LexerTokens(std::string_view script) {
  std::ostringstream errors;
  NumoraLexer lexer(new ScriptInput(reinterpret_cast<const uint8*>(script.data()), script.size()),
                    errors);
  return Collect(lexer);
}

std::vector<Lexeme> FilteredTokens(std::string_view script) {
  std::ostringstream errors;
  NumoraLexer lexer(new ScriptInput(reinterpret_cast<const uint8*>(script.data()), script.size()),
                    errors);
  NumoraTokenFilter filter(lexer);
  return Collect(filter);
}

// The core's functions used directly, with no counting and no failing, unlike FaultyMemory.
const HostMemory& CoreMemory() {
  static const HostMemory memory{DSNewHandle, DSSetHandleSize, DSCheckHandle, DSDisposeHandle,
                                 MoveBlock};
  return memory;
}

std::string HandleText(LStrHandle h) {
  if (!h) return {};
  // The length comes from cnt, not from a terminator, so text containing zero bytes is kept whole.
  return std::string(reinterpret_cast<const char*>((*h)->str), static_cast<size_t>((*h)->cnt));
}

ParseOutcome ParseAll(std::string_view script) {
  LStrHandle source = nullptr;
  EXPECT_EQ(CopyStringToHandle(CoreMemory(), script, &source), kNoErr);
  ParseOutcome out;
  LStrHandle tree = nullptr, comment = nullptr, error = nullptr;
  DSHandle table = nullptr;
  ParseRequest request{&source, &tree, &comment, &out.code, &out.negatedCode,
                       &error,  &out.functionFlag, &table};
  ParseScript(request, CoreMemory());
  out.tree = HandleText(tree);
  out.comment = HandleText(comment);
  out.error = HandleText(error);
  if (table) {
    out.table.assign(*table, *table + DSHandleByteSize(table));
    // The records' own handles.
    int32 count = 0;
    // count stays 0 when the table is shorter than its 4-byte header, so no record handle is read.
    if (out.table.size() >= 4) std::memcpy(&count, *table, 4);
    for (int32 i = 0; i < count; ++i) {
      for (size_t offset : {size_t{4}, size_t{4} + sizeof(DSHandle)}) {
        DSHandle h;
        // Records start after the 4-byte count and are 19 + 2 × sizeof(DSHandle) bytes long. Their
        // child-id and text handles sit at offsets 4 and 4 + sizeof(DSHandle). With 8-byte
        // handles, record 2's text handle is at 4 + 2 × 35 + 12 = 86.
        std::memcpy(&h, *table + 4 + i * (19 + 2 * sizeof(DSHandle)) + offset, sizeof h);
        DSDisposeHandle(h);
      }
    }
  }
  for (DSHandle h : {reinterpret_cast<DSHandle>(source), reinterpret_cast<DSHandle>(tree),
                     reinterpret_cast<DSHandle>(comment), reinterpret_cast<DSHandle>(error), table})
    DSDisposeHandle(h);
  return out;
}

}  // namespace numora::testing
