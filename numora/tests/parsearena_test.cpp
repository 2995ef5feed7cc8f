// ParseArena: reuse by size, blocks that never overlap, the thread's current arena, and the
// tokens and nodes made in it.
#include <gtest/gtest.h>

#include <antlr/ASTFactory.hpp>
#include <cstring>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "lexer.h"
#include "parse_support.h"
#include "parsearena.h"
#include "qvonast.h"
#include "tokentypes.h"

namespace numora::testing {
namespace {

TEST(ParseArena, ObjectsOverManyBlocksKeepTheirOwnBytes) {
  // Enough objects to fill several growing blocks; each keeps a pattern of its own.
  ParseArena arena;
  constexpr size_t kSize = 104;
  constexpr int kCount = 60000;
  std::vector<unsigned char*> objects;
  for (int i = 0; i < kCount; ++i) {
    auto* p = static_cast<unsigned char*>(arena.Allocate(kSize));
    ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(void*), 0u);
    std::memset(p, i & 0xff, kSize);
    objects.push_back(p);
  }
  EXPECT_EQ(std::set<unsigned char*>(objects.begin(), objects.end()).size(), objects.size());
  for (int i = 0; i < kCount; ++i) {
    const unsigned char expected = static_cast<unsigned char>(i & 0xff);
    ASSERT_EQ(objects[i][0], expected) << i;
    ASSERT_EQ(objects[i][kSize - 1], expected) << i;
  }
}

TEST(ParseArena, RequestsLargerThanABlockGetBlocksOfTheirOwn) {
  ParseArena arena;
  std::vector<std::pair<unsigned char*, size_t>> spans;
  for (size_t size : {size_t{100}, size_t{3} << 20, size_t{40}, size_t{20} << 20, size_t{8}}) {
    auto* p = static_cast<unsigned char*>(arena.Allocate(size));
    std::memset(p, static_cast<int>(spans.size()), size);
    spans.emplace_back(p, size);
  }
  for (size_t i = 0; i < spans.size(); ++i) {
    const auto [p, size] = spans[i];
    EXPECT_EQ(p[0], i);
    EXPECT_EQ(p[size - 1], i);
  }
}

TEST(ParseArena, ScopesNestPerThread) {
  EXPECT_EQ(ParseArena::Current(), nullptr);
  ParseArena outer;
  ParseArena inner;
  {
    ParseArena::Scope s1(outer);
    EXPECT_EQ(ParseArena::Current(), &outer);
    {
      ParseArena::Scope s2(inner);
      EXPECT_EQ(ParseArena::Current(), &inner);
      ParseArena* seenByOtherThread = &outer;
      std::thread([&] { seenByOtherThread = ParseArena::Current(); }).join();
      EXPECT_EQ(seenByOtherThread, nullptr);
    }
    EXPECT_EQ(ParseArena::Current(), &outer);
  }
  EXPECT_EQ(ParseArena::Current(), nullptr);
}

// The runtime's references count on the record the pool made beside each object, and never
// release a pooled object: the pool keeps it, and its links, until the arena ends.
TEST(ParseArena, PooledNodesOutliveTheirReferences) {
  antlr::RefAST heapNode = CreateQvonAST();  // no arena yet: from the heap, freed by reference
  ParseArena arena;
  ParseArena::Scope scope(arena);
  antlr::RefAST node = CreateQvonAST();
  const antlr::AST* address = node.get();
  antlr::ASTRef* record = antlr::ASTRef::getRef(address);
  EXPECT_EQ(record->count, 3u);  // the pool's, `node`'s and the one just asked for
  record->decrement();
  node->setText("kept");
  node->addChild(CreateQvonAST());
  node = antlr::RefAST();
  EXPECT_EQ(record->count, 1u);
  EXPECT_EQ(record->ptr, address);
  EXPECT_EQ(address->getText(), "kept");
  EXPECT_NE(CreateQvonAST().get(), address);  // a node is not made again in the same parse
  heapNode = antlr::RefAST();
}

// A token is made anew only once nothing but the pool refers to it; the tokens still held keep
// their own type and text.
TEST(ParseArena, TokensAreTakenAgainOnlyWhenUnreferenced) {
  ParseArena arena;
  NumoraTokenPool& pool = arena.Pool<NumoraTokenPool>();
  EXPECT_EQ(&arena.Pool<NumoraTokenPool>(), &pool);
  EXPECT_EQ(pool.Unreferenced(), nullptr);
  std::vector<antlr::RefToken> held;
  for (int i = 0; i < 1000; ++i) {
    NumoraToken* token = pool.Unreferenced();
    if (token) {
      token->Reset(NUMBER, std::to_string(i), i, 1);
    } else {
      token = pool.Make(NUMBER, std::to_string(i), i, 1);
    }
    antlr::RefToken ref(token);
    if (i % 3 == 0) held.push_back(ref);
  }
  for (size_t k = 0; k < held.size(); ++k) {
    EXPECT_EQ(held[k]->getText(), std::to_string(3 * k));
    EXPECT_EQ(held[k]->getLine(), static_cast<int>(3 * k));
  }
  held.clear();
  // Once released, every token is free again.
  std::set<const NumoraToken*> taken;
  for (int i = 0; i < 1000; ++i)
    if (NumoraToken* token = pool.Unreferenced()) taken.insert(token);
  EXPECT_GE(taken.size(), 334u);  // at least the tokens that were held
}

TEST(ParseArena, TreeReleasedInTheArenaIsWhole) {
  ParseArena arena;
  ParseArena::Scope scope(arena);
  antlr::ASTFactory factory("QvonAST", CreateQvonAST);
  factory.setMaxNodeType(kNumTokenTypes - 1);
  antlr::RefAST root = factory.create(MATRIX, "[MATRIX]");
  for (int row = 0; row < 3; ++row) {
    antlr::RefAST r = factory.create(MATRIX_ROW, "[M_ROW]");
    for (int e = 0; e < 4; ++e) r->addChild(factory.create(CONSTANT, std::to_string(e)));
    root->addChild(r);
  }
  EXPECT_EQ(TreeText(root), " ( [MATRIX] ( [M_ROW] 0 1 2 3 ) ( [M_ROW] 0 1 2 3 ) ( [M_ROW] 0 1 2 3 ) )");
  // A node left unreleased would leave its runtime reference record to the leak checker.
  root = antlr::RefAST();
}

// The lexer gives the same tokens with its tokens in an arena as on the heap: tokens released
// and reused while later ones are still held keep their own type and text.
TEST(ParseArena, LexerTokensAreTheSameInAnArena) {
  const char* const kScripts[] = {
      "x = [1 2.5 -3; y' 4e-2 z(2, :)];  % comment\n",
      "for k = 1:numel(a)\n  a(k) = sin(k) * 2 + 1;\nend\n",
      "s = 'it''s a much longer string than the short one';\nt = 'x';\n",
      "a ... % continued\n + b # c\r\n",
  };
  for (const char* script : kScripts) {
    const std::vector<Lexeme> lexedOnHeap = LexerTokens(script);
    const std::vector<Lexeme> filteredOnHeap = FilteredTokens(script);
    ParseArena arena;
    ParseArena::Scope scope(arena);
    EXPECT_EQ(LexerTokens(script), lexedOnHeap) << script;
    EXPECT_EQ(FilteredTokens(script), filteredOnHeap) << script;
  }
}

}  // namespace
}  // namespace numora::testing
