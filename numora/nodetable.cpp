// WriteNodeTable: iterative pre-order numbering, then one record per node.
#include "nodetable.h"

#include <cstring>
#include <new>
#include <vector>

#include "qvonast.h"
#include "tokentypes.h"

namespace numora {
namespace {

template <class T>
void Put(uint8* at, T value) {
  std::memcpy(at, &value, sizeof value);
}

uint8* RecordAt(DSHandle table, size_t index) {
  return *table + kNodeTableHeader + index * record::kSize;
}

// Disposes the text and child handles of the first `count` records.
void DisposeRecordHandles(DSHandle table, size_t count, const HostMemory& host) {
  for (size_t i = 0; i < count; ++i) {
    for (size_t offset : {record::kText, record::kChildIds}) {
      DSHandle h;
      std::memcpy(&h, RecordAt(table, i) + offset, sizeof h);
      if (h) host.DisposeHandle(h);
    }
  }
}

// Calls visit(node) for the tree's nodes in depth-first pre-order: a node, its first child's
// subtree, then its next sibling's. Without recursion; the stack holds one entry per level.
template <class Visit>
void PreOrder(QvonAST* root, std::vector<QvonAST*>& stack, Visit&& visit) {
  stack.assign(1, root);
  while (!stack.empty()) {
    QvonAST* node = stack.back();
    stack.pop_back();
    visit(node);
    if (QvonAST* sibling = node->NextSibling()) stack.push_back(sibling);
    if (QvonAST* child = node->FirstChild()) stack.push_back(child);
  }
}

// Fills every record, making its text and child handles; *written counts the records whose
// handles were made. The nodes are visited in the order that numbered them.
MgErr WriteRecords(QvonAST* root, std::vector<QvonAST*>& stack, DSHandle t,
                   const HostMemory& host, size_t* written) {
  std::vector<int32> children;
  MgErr err = kNoErr;
  size_t i = 0;
  PreOrder(root, stack, [&](QvonAST* node) {
    if (err) return;
    children.clear();
    for (const QvonAST* c = node->FirstChild(); c; c = c->NextSibling())
      children.push_back(c->getNodeId());

    LStrHandle textHandle = nullptr;
    err = CopyStringToHandle(host, node->Text(), &textHandle);
    DSHandle childHandle = nullptr;
    if (!err) {
      err = ResizeOrMakeHandle(host, &childHandle, sizeof(int32) * (children.size() + 1));
      if (err) host.DisposeHandle(reinterpret_cast<DSHandle>(textHandle));
    }
    if (err) return;
    Put(*childHandle, static_cast<int32>(children.size()));
    if (!children.empty())
      host.MoveBlock(children.data(), *childHandle + sizeof(int32), children.size() * sizeof(int32));

    // Handles were made since the table's address was read: read it again.
    uint8* r = RecordAt(t, i);
    Put(r + record::kFlag, node->getDisplayFlag());
    Put(r + record::kLine, node->getLine());
    Put(r + record::kColumn, node->getColumn());
    Put(r + record::kSequence, static_cast<int32>(i));
    Put(r + record::kKind, NodeKind(node->getType()));
    Put(r + record::kParentId, node->getParentId());
    Put(r + record::kText, reinterpret_cast<DSHandle>(textHandle));
    Put(r + record::kChildIds, childHandle);
    *written = ++i;
  });
  return err;
}

}  // namespace

int16 NodeKind(int32 type) {
  return static_cast<int16>(IsOperatorToken(type) ? 9 : type - 4);
}

MgErr WriteNodeTable(const antlr::RefAST& root, DSHandle* table, const HostMemory& host) {
  // Numbering: ids in pre-order; a child's parent is the node, a sibling's the node's parent.
  std::vector<QvonAST*> stack;
  size_t count = 0;
  PreOrder(AsQvon(root), stack, [&count](QvonAST* node) {
    node->setNodeId(static_cast<int32>(count++));
    if (QvonAST* sibling = node->NextSibling()) sibling->setParentId(node->getParentId());
    if (QvonAST* child = node->FirstChild()) child->setParentId(node->getNodeId());
  });

  if (count > (INT32_MAX - kNodeTableHeader) / record::kSize) return kMemFullErr;
  if (MgErr err = ResizeOrMakeHandle(host, table, kNodeTableHeader + count * record::kSize))
    return err;
  const DSHandle t = *table;
  Put(*t, static_cast<int32>(count));

  // Only the heap can fail by exception here (a text or a list of children): that is memory
  // running short as well, and what was made for the table goes back.
  size_t written = 0;
  MgErr err = kMemFullErr;
  try {
    err = WriteRecords(AsQvon(root), stack, t, host, &written);
  } catch (const std::bad_alloc&) {
  }
  if (err) DisposeRecordHandles(t, written, host);
  return err;
}

}  // namespace numora
