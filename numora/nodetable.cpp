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

// Fills every record, making its text and child handles; *written counts the records whose
// handles were made.
MgErr WriteRecords(const std::vector<QvonAST*>& order, DSHandle t, const HostMemory& host,
                   size_t* written) {
  const size_t count = order.size();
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
    if (err) return err;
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
    *written = i + 1;
  }
  return kNoErr;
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

  // Only the heap can fail by exception here (a text or a list of children): that is memory
  // running short as well, and what was made for the table goes back.
  size_t written = 0;
  MgErr err = kMemFullErr;
  try {
    err = WriteRecords(order, t, host, &written);
  } catch (const std::bad_alloc&) {
  }
  if (err) DisposeRecordHandles(t, written, host);
  return err;
}

}  // namespace numora
