// QvonAST: position and numbering fields, the bounded-stack release and the tree text.
#include "qvonast.h"

#include <utility>
#include <vector>

namespace numora {
namespace {

// Releasing a node releases its first child and next sibling, whose destructors would
// release theirs in turn: one nested call per node of a sibling chain. Instead, the outermost
// destructor on a thread keeps a list of pending references on its own stack and drops them
// one at a time; the destructors this triggers only add their references to that list.
thread_local std::vector<antlr::RefBaseAST>* tPending = nullptr;

}  // namespace

// GCC follows the inlined reference counts of the loop below into a path where the vector's
// copy frees the node that `ref` still counts, which cannot happen: `ref` holds a count of its
// own until the end of its iteration.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#endif
QvonAST::~QvonAST() {
  if (!down && !right) return;
  std::vector<antlr::RefBaseAST> own;
  std::vector<antlr::RefBaseAST>* pending = tPending ? tPending : &own;
  // A failed push leaves the reference in the member, released by the ordinary recursion:
  // correct, only not bounded.
  try {
    if (down) {
      pending->push_back(down);
      down = antlr::RefBaseAST();
    }
    if (right) {
      pending->push_back(right);
      right = antlr::RefBaseAST();
    }
  } catch (...) {
    return;
  }
  if (pending != &own) return;
  tPending = &own;
  while (!own.empty()) {
    antlr::RefBaseAST ref = std::move(own.back());
    own.pop_back();
  }
  tPending = nullptr;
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

antlr::RefAST CreateQvonAST() { return antlr::RefAST(new QvonAST); }

std::string TreeText(const antlr::RefAST& root) {
  std::string out;
  if (!root) return out;
  // Each entry is a node still to be written, or (node null) the closing of a node's children.
  std::vector<antlr::AST*> stack;
  stack.push_back(root.get());
  bool atRoot = true;
  while (!stack.empty()) {
    antlr::AST* node = stack.back();
    stack.pop_back();
    if (!node) {
      out += " )";
      continue;
    }
    if (!atRoot) {
      antlr::AST* sibling = node->getNextSibling().get();
      if (sibling) stack.push_back(sibling);
    }
    atRoot = false;
    antlr::AST* child = node->getFirstChild().get();
    if (child) {
      out += " ( ";
      out += node->toString();
      stack.push_back(nullptr);
      stack.push_back(child);
    } else {
      out += ' ';
      out += node->toString();
    }
  }
  return out;
}

}  // namespace numora
