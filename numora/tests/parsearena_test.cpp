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

TEST(ParseArena, ReleasedMemoryIsReusedForTheSameSizeOnly) {
  ParseArena arena;
  void* a = arena.Allocate(96);
  void* b = arena.Allocate(40);
  arena.Release(a, 96);
  EXPECT_NE(arena.Allocate(40), a);  // another size class
  EXPECT_EQ(arena.Allocate(96), a);
  arena.Release(b, 40);
  EXPECT_EQ(arena.Allocate(40), b);
}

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

TEST(ParseArena, LargeObjectsComeFromTheHeap) {
  ParseArena arena;
  const size_t large = ParseArena::kLargestObject + 1;
  void* p = arena.Allocate(large);
  std::memset(p, 1, large);
  arena.Release(p, large);  // the address sanitizer sees a mismatched or double free
  void* q = arena.Allocate(large);
  arena.Release(q, large);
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

TEST(ParseArena, NodesGoBackWhereTheyCameFrom) {
  antlr::RefAST heapNode = CreateQvonAST();  // no arena yet: from the heap
  const antlr::AST* heapAddress = heapNode.get();
  ParseArena arena;
  ParseArena::Scope scope(arena);
  antlr::RefAST first = CreateQvonAST();
  const antlr::AST* arenaAddress = first.get();
  first = antlr::RefAST();
  // Released in the arena, the node's memory serves the next node.
  antlr::RefAST second = CreateQvonAST();
  EXPECT_EQ(second.get(), arenaAddress);
  // A heap node released while the arena is current goes back to the heap, not to the arena.
  heapNode = antlr::RefAST();
  antlr::RefAST third = CreateQvonAST();
  EXPECT_NE(third.get(), heapAddress);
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
