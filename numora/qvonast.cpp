// QvonAST: position and numbering fields, the bounded-stack release and the tree text.
#include "qvonast.h"

#include <cstring>
#include <utility>
#include <vector>

#include "parsearena.h"

namespace numora {
namespace {

// Whether the reference held by the caller is the node's only one. The runtime's count is
// read through its public record: asking for the record counts one more reference.
bool OnlyReference(const antlr::AST* node) {
  antlr::ASTRef* record = antlr::ASTRef::getRef(node);
  const bool only = record->count == 2;
  record->decrement();
  return only;
}

}  // namespace

// Releasing a node releases its first child and next sibling, whose destructors would
// release theirs in turn: one nested call per node of a sibling chain. Instead the references
// go into a list; before the list drops a node's last reference it takes the node's own
// children and sibling into the list, so that the node's destructor finds nothing to release.
// Every node of a tree is a QvonAST (the parser's factory makes no other kind).
//
// GCC follows the inlined reference counts into a path where the list's copy frees the node
// that `ref` still counts, which cannot happen: `ref` holds a count of its own until the end
// of its iteration.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
QvonAST::~QvonAST() {
  // A pooled node's links only count: its pool, not the last reference, ends every node.
  if (pooled_ || (!down && !right)) return;
  std::vector<antlr::RefBaseAST> pending;
  // When the list cannot grow, the members are released by the ordinary recursion: correct,
  // only not bounded.
  try {
    pending.reserve(16);
    pending.push_back(down);
    down = antlr::RefBaseAST();
    pending.push_back(right);
    right = antlr::RefBaseAST();
    while (!pending.empty()) {
      antlr::RefBaseAST ref = pending.back();
      pending.pop_back();
      if (!ref || !OnlyReference(ref.get())) continue;
      QvonAST* node = static_cast<QvonAST*>(ref.get());
      if (node->down) {
        pending.push_back(node->down);
        node->down = antlr::RefBaseAST();
      }
      if (node->right) {
        pending.push_back(node->right);
        node->right = antlr::RefBaseAST();
      }
    }
  } catch (...) {
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

void QvonAST::initialize(antlr::RefToken t) {
  antlr::CommonAST::initialize(t);
  ResetFields();
  line_ = t->getLine();
  column_ = t->getColumn();
}

void QvonAST::initialize(int t, const std::string& txt) {
  antlr::CommonAST::initialize(t, txt);
  ResetFields();
}

QvonAST* QvonAST::MakeTree(std::initializer_list<antlr::RefAST> nodes, QvonAST** lastChild) {
  *lastChild = nullptr;
  auto it = nodes.begin();
  if (it == nodes.end()) return nullptr;
  QvonAST* root = AsQvon(*it);
  QvonAST* tail = nullptr;
  const bool rootGiven = root != nullptr;
  if (root) root->down = antlr::RefBaseAST();  // the root's earlier children are dropped
  for (++it; it != nodes.end(); ++it) {
    QvonAST* node = AsQvon(*it);
    if (!node) continue;
    if (!root) {
      root = node;
    } else if (!tail) {
      root->down = node;
    } else {
      tail->right = node;
    }
    tail = node;
    while (QvonAST* next = tail->NextSibling()) tail = next;
  }
  if (rootGiven) *lastChild = tail;
  return root;
}

antlr::RefAST CreateQvonAST() {
  if (ParseArena* arena = ParseArena::Current())
    return antlr::RefAST(arena->Pool<QvonASTPool>().Make(true));
  return antlr::RefAST(new QvonAST());
}

namespace {

// Walks the tree in the order of its text form: emit(node, true) opens a node with children,
// emit(node, false) writes a leaf, emit(nullptr, false) closes the children of a node. The
// root's siblings are not visited.
template <class Emit>
void WalkTreeText(const QvonAST* root, std::vector<const QvonAST*>& stack, Emit&& emit) {
  // Each entry is a node still to be written, or (null) the closing of a node's children.
  stack.assign(1, root);
  bool atRoot = true;
  while (!stack.empty()) {
    const QvonAST* node = stack.back();
    stack.pop_back();
    if (!node) {
      emit(nullptr, false);
      continue;
    }
    if (!atRoot) {
      if (const QvonAST* sibling = node->NextSibling()) stack.push_back(sibling);
    }
    atRoot = false;
    if (const QvonAST* child = node->FirstChild()) {
      emit(node, true);
      stack.push_back(nullptr);
      stack.push_back(child);
    } else {
      emit(node, false);
    }
  }
}

}  // namespace

TreeTextWriter::TreeTextWriter(const antlr::RefAST& root) : root_(root) {
  if (!root_) return;
  WalkTreeText(AsQvon(root_), stack_, [this](const QvonAST* node, bool opens) {
    size_ += node ? (opens ? 3 : 1) + node->Text().size() : 2;
  });
}

void TreeTextWriter::Write(char* at) {
  if (!root_) return;
  const auto put = [&at](const char* text, size_t n) {
    std::memcpy(at, text, n);
    at += n;
  };
  // The stack never grows past its depth in the measuring walk: no allocation here.
  WalkTreeText(AsQvon(root_), stack_, [&put](const QvonAST* node, bool opens) {
    if (!node) {
      put(" )", 2);
      return;
    }
    if (opens) {
      put(" ( ", 3);
    } else {
      put(" ", 1);
    }
    put(node->Text().data(), node->Text().size());
  });
}

std::string TreeText(const antlr::RefAST& root) {
  TreeTextWriter writer(root);
  std::string out(writer.size(), '\0');
  writer.Write(out.data());
  return out;
}

}  // namespace numora
