// The node table: the syntax tree flattened into one host handle of fixed-size records.
#pragma once

#include <antlr/AST.hpp>
#include <cstddef>

#include "base/dktypes.h"
#include "hostmemory.h"

namespace numora {

// Byte layout of one record, without padding; the two handles are host pointers.
namespace record {
constexpr size_t kParentId = 0;
constexpr size_t kChildIds = 4;
constexpr size_t kText = kChildIds + sizeof(DSHandle);
constexpr size_t kKind = kText + sizeof(DSHandle);
constexpr size_t kLine = kKind + 2;
constexpr size_t kFlag = kLine + 4;
constexpr size_t kColumn = kFlag + 1;
constexpr size_t kSequence = kColumn + 4;
constexpr size_t kSize = kSequence + 4;
}  // namespace record
static_assert(sizeof(DSHandle) != 4 || record::kSize == 27, "the host's record is 27 bytes");

constexpr size_t kNodeTableHeader = 4;

// The kind the table gives a node type.
int16 NodeKind(int32 type);

// Numbers the nodes depth-first from the root and writes the table into *table (made, or
// resized when the host accepts it). 0, 2 when the host has no memory, or a failed resize's
// code; on failure the handles already made for records are disposed again.
MgErr WriteNodeTable(const antlr::RefAST& root, DSHandle* table, const HostMemory& host);

}  // namespace numora
