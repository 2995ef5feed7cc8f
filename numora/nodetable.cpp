// WriteNodeTable: iterative pre-order numbering, then one record per node.
#include "nodetable.h"

#include <cstring>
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

}  // namespace

int16 NodeKind(int32 type) {
  return static_cast<int16>(IsOperatorToken(type) ? 9 : type - 4);
}

MgErr WriteNodeTable(const antlr::RefAST& root, DSHandle* table, const HostMemory& host) {
  std::vector<QvonAST*> order;
  std::vector<QvonAST*> stack{AsQvon(root)};
  while (!stack.empty()) {
    QvonAST* node = stack.back();
    stack.pop_back();
    node->setNodeId(static_cast<int32>(order.size()));
    if (QvonAST* sibling = AsQvon(node->getNextSibling())) {
      sibling->setParentId(node->getParentId());
      stack.push_back(sibling);
    }
    if (QvonAST* child = AsQvon(node->getFirstChild())) {
      child->setParentId(node->getNodeId());
      stack.push_back(child);
    }
    order.push_back(node);
  }

  const size_t count = order.size();
  if (count > (INT32_MAX - kNodeTableHeader) / record::kSize) return kMemFullErr;
  if (MgErr err = ResizeOrMakeHandle(host, table, kNodeTableHeader + count * record::kSize))
    return err;
  const DSHandle t = *table;
  std::memset(*t, 0, kNodeTableHeader + count * record::kSize);
  Put(*t, static_cast<int32>(count));

  std::vector<int32> children;
  for (size_t i = 0; i < count; ++i) {
    QvonAST* node = order[i];
    children.clear();
    for (antlr::RefAST c = node->getFirstChild(); c; c = c->getNextSibling())
      children.push_back(AsQvon(c)->getNodeId());

    const std::string text = node->getText();
    LStrHandle textHandle = nullptr;
    MgErr err = CopyStringToHandle(host, text, &textHandle);
    DSHandle childHandle = nullptr;
    if (!err) {
      err = ResizeOrMakeHandle(host, &childHandle, sizeof(int32) * (children.size() + 1));
      if (err) host.DisposeHandle(reinterpret_cast<DSHandle>(textHandle));
    }
    if (err) {
      DisposeRecordHandles(t, i, host);
      return err;
    }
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
  }
  return kNoErr;
}

}  // namespace numora
