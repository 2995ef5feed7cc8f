// WriteNodeTable: record layout, numbering, kinds, handles reused or made, failures freed.
#include <gtest/gtest.h>

#include <antlr/ASTFactory.hpp>
#include <cstring>

#include "driver.h"
#include "hostfaults.h"
#include "memory/memory.h"
#include "nodetable.h"
#include "parse_support.h"
#include "qvonast.h"
#include "tokentypes.h"

namespace numora::testing {
namespace {

// One decoded record. The children and the text come from the two handles each record owns.
struct Record {
  int32 parent;
  std::vector<int32> children;
  std::string text;
  int16 kind;
  int32 line;
  uint8 flag;
  int32 column;
  int32 sequence;
};

// Reads the int32 count at the table's start and checks that the size is the header plus count
// fixed-size records. It then follows each record's child-id handle (an int32 count, then int32
// ids) and its string handle. For example, two children make a 12-byte child handle.
std::vector<Record> Decode(DSHandle table) {
  std::vector<Record> records;
  const int32 n = Get<int32>(*table);
  EXPECT_EQ(DSHandleByteSize(table), kNodeTableHeader + n * record::kSize);
  for (int32 i = 0; i < n; ++i) {
    const uint8* r = *table + kNodeTableHeader + i * record::kSize;
    Record rec{};
    rec.parent = Get<int32>(r + record::kParentId);
    DSHandle children = Get<DSHandle>(r + record::kChildIds);
    const int32 m = Get<int32>(*children);
    EXPECT_EQ(DSHandleByteSize(children), 4u + 4u * m);
    for (int32 c = 0; c < m; ++c) rec.children.push_back(Get<int32>(*children + 4 + 4 * c));
    rec.text = HandleText(Get<LStrHandle>(r + record::kText));
    rec.kind = Get<int16>(r + record::kKind);
    rec.line = Get<int32>(r + record::kLine);
    rec.flag = Get<uint8>(r + record::kFlag);
    rec.column = Get<int32>(r + record::kColumn);
    rec.sequence = Get<int32>(r + record::kSequence);
    records.push_back(rec);
  }
  return records;
}

// Frees each record's two handles before the table itself, through FaultyMemory, so LiveHandles
// drops to match. A null table is skipped.
void DisposeTable(DSHandle table) {
  if (!table) return;
  const int32 n = Get<int32>(*table);
  for (int32 i = 0; i < n; ++i) {
    const uint8* r = *table + kNodeTableHeader + i * record::kSize;
    FaultyMemory().DisposeHandle(Get<DSHandle>(r + record::kChildIds));
    FaultyMemory().DisposeHandle(Get<DSHandle>(r + record::kText));
  }
  FaultyMemory().DisposeHandle(table);
}

// The factory is a function-local static. setMaxNodeType is applied again on every call.
antlr::ASTFactory& Factory() {
  static antlr::ASTFactory factory("QvonAST", CreateQvonAST);
  factory.setMaxNodeType(kNumTokenTypes - 1);
  return factory;
}

TEST(NodeTable, OneNodeIsThirtyOneBytesOnTheHost) {
  antlr::RefAST root = Factory().create(CONSTANT, "42");
  DSHandle table = nullptr;
  FailRequest(-1);
  ASSERT_EQ(WriteNodeTable(root, &table, FaultyMemory()), kNoErr);
  // A 4-byte count header plus one record. With 4-byte handles a record is 19 + 2 × 4 = 27 bytes,
  // so the table is 31.
  EXPECT_EQ(DSHandleByteSize(table), 4 + record::kSize);
  if (sizeof(DSHandle) == 4) {
    EXPECT_EQ(DSHandleByteSize(table), 31u);
  }
  const std::vector<Record> r = Decode(table);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].parent, 0);
  EXPECT_TRUE(r[0].children.empty());
  EXPECT_EQ(r[0].text, "42");
  EXPECT_EQ(r[0].kind, 18);
  DisposeTable(table);
  // Zero shows that the table and both record handles were all made through FaultyMemory and all
  // freed again.
  EXPECT_EQ(LiveHandles(), 0);
}

TEST(NodeTable, PreOrderIdsAndParents) {
  // root(a(c), b): ids root 0, a 1, c 2, b 3.
  antlr::RefAST root = Factory().create(STATEMENT_LIST, "root");
  antlr::RefAST a = Factory().create(PLUS, "a");
  antlr::RefAST b = Factory().create(IDENTIFIER_LIST, "b");
  antlr::RefAST c = Factory().create(IDENTIFIER, "c");
  root->setFirstChild(a);
  a->setNextSibling(b);
  a->setFirstChild(c);
  DSHandle table = nullptr;
  FailRequest(-1);
  ASSERT_EQ(WriteNodeTable(root, &table, FaultyMemory()), kNoErr);
  const std::vector<Record> r = Decode(table);
  ASSERT_EQ(r.size(), 4u);
  // Children lists hold ids, so the root lists a (1) and b (3) but not c (2), which lies under a.
  EXPECT_EQ(r[0].children, (std::vector<int32>{1, 3}));
  EXPECT_EQ(r[1].children, (std::vector<int32>{2}));
  EXPECT_EQ(r[1].parent, 0);
  EXPECT_EQ(r[2].parent, 1);
  EXPECT_EQ(r[3].parent, 0);
  // Each kind is NodeKind of the node's type, so STATEMENT_LIST gives 0.
  const int16 kinds[] = {0, 9, 17, 1020};
  const char* texts[] = {"root", "a", "c", "b"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r[i].sequence, i);
    EXPECT_EQ(r[i].kind, kinds[i]);
    EXPECT_EQ(r[i].text, texts[i]);
  }
  // WriteNodeTable also stores the id and the parent id in the nodes themselves.
  EXPECT_EQ(AsQvon(c)->getNodeId(), 2);
  EXPECT_EQ(AsQvon(c)->getParentId(), 1);
  DisposeTable(table);
}

TEST(NodeTable, KindsOfEveryNodeType) {
  for (int32 type : {4, 13, 14, 19, 21, 22, 31, 32, 33, 1046, 1057, 1069, 1070, 1088}) {
    // Types 1046 through 1069 map to kind 9, and every other listed type maps to itself minus 4.
    // For example, 13 gives 9 and 1088 gives 1084.
    const int16 expected = type >= 1046 && type <= 1069 ? 9 : static_cast<int16>(type - 4);
    EXPECT_EQ(NodeKind(type), expected) << type;
  }
  EXPECT_EQ(NodeKind(STATEMENT_LIST), 0);
  EXPECT_EQ(NodeKind(FUNCTION_0_N), 29);
  EXPECT_EQ(NodeKind(SEMICOLON), 1066);
}

// The script's records: positions, flags and texts as the parser left them.
TEST(NodeTable, RecordsOfAParsedScript) {
  LStrHandle script = nullptr;
  // The script handle is made through FaultyMemory, so it counts in LiveHandles until it is freed
  // at the end.
  ASSERT_EQ(CopyStringToHandle(FaultyMemory(), "x = 'it''s'\n  f(end)", &script), kNoErr);
  int32 code = -1, negated = -1;
  DSHandle table = nullptr;
  FailRequest(-1);
  ParseRequest request;
  request.script = &script;
  request.code = &code;
  request.negatedCode = &negated;
  request.nodeTable = &table;
  ParseScript(request, FaultyMemory());
  ASSERT_EQ(code, 0);
  const std::vector<Record> r = Decode(table);
  // [STAT_LST] (= x 'it''s') (= <> (f 1end))
  ASSERT_EQ(r.size(), 8u);
  const struct {
    const char* text;
    int16 kind;
    int32 parent, line, column;
    uint8 flag;
  } kExpected[] = {
      {"[STAT_LST]", 0, 0, 0, 0, 0}, {"=", 10, 0, 1, 3, 1},  {"x", 17, 1, 1, 1, 0},
      {"'it''s'", 18, 1, 1, 0, 0},   {"=", 10, 0, 2, 0, 1},  {"", 17, 4, 0, 0, 0},
      {"f", 5, 4, 2, 0, 0},          {"1end", 28, 6, 2, 0, 0},
  };
  for (size_t i = 0; i < r.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(r[i].text, kExpected[i].text);
    EXPECT_EQ(r[i].kind, kExpected[i].kind);
    EXPECT_EQ(r[i].parent, kExpected[i].parent);
    EXPECT_EQ(r[i].line, kExpected[i].line);
    EXPECT_EQ(r[i].column, kExpected[i].column);
    EXPECT_EQ(r[i].flag, kExpected[i].flag);
  }
  // The first statement's subtree takes ids 2 and 3, so the second statement gets id 4.
  EXPECT_EQ(r[0].children, (std::vector<int32>{1, 4}));
  DisposeTable(table);
  FaultyMemory().DisposeHandle(reinterpret_cast<DSHandle>(script));
  EXPECT_EQ(LiveHandles(), 0);
}

TEST(NodeTable, ReusesAHandleTheHostMadeAndReplacesAnInvalidOne) {
  antlr::RefAST root = Factory().create(CONSTANT, "1");
  FailRequest(-1);
  // This NewHandle is request 0 after the reset, so the count of 4 checked next includes it plus
  // three requests made by WriteNodeTable.
  DSHandle table = FaultyMemory().NewHandle(3);
  ASSERT_EQ(WriteNodeTable(root, &table, FaultyMemory()), kNoErr);
  EXPECT_EQ(RequestCount(), 4);  // the resize, then the two handles of the record
  DSHandle kept = table;
  EXPECT_EQ(Decode(table).size(), 1u);
  DisposeTable(kept);

  int32 notAHandle = 0;
  // The address of a local int is not a handle. WriteNodeTable replaces it with a fresh table
  // instead of writing through it.
  table = reinterpret_cast<DSHandle>(&notAHandle);
  ASSERT_EQ(WriteNodeTable(root, &table, FaultyMemory()), kNoErr);
  EXPECT_NE(table, reinterpret_cast<DSHandle>(&notAHandle));
  DisposeTable(table);
  EXPECT_EQ(LiveHandles(), 0);
}

// Whichever request fails, the error comes back and no record handle is left behind.
TEST(NodeTable, FailedRequestsFreeWhatWasMade) {
  antlr::RefAST root = Factory().create(STATEMENT_LIST, "r");
  root->setFirstChild(Factory().create(CONSTANT, "1"));
  root->getFirstChild()->setNextSibling(Factory().create(CONSTANT, "2"));
  // A successful write of this three-node tree makes 7 requests: the table, then two handles for
  // each of the three records. Failing request 0 leaves nothing. Any later failure leaves only the
  // table in *table, which the caller must dispose. FailRequest(7) then lets the whole write
  // through.
  for (int32 fail = 0; fail < 7; ++fail) {
    SCOPED_TRACE(fail);
    DSHandle table = nullptr;
    FailRequest(fail);
    EXPECT_EQ(WriteNodeTable(root, &table, FaultyMemory()), kMemFullErr);
    EXPECT_EQ(LiveHandles(), fail == 0 ? 0 : 1);  // only the table itself
    if (table) FaultyMemory().DisposeHandle(table);
  }
  FailRequest(7);
  DSHandle table = nullptr;
  EXPECT_EQ(WriteNodeTable(root, &table, FaultyMemory()), kNoErr);
  DisposeTable(table);
  EXPECT_EQ(LiveHandles(), 0);
}

}  // namespace
}  // namespace numora::testing
