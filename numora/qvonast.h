// QvonAST: the Numora syntax tree node, its creator, and the tree's text form.
#pragma once

#include <antlr/CommonAST.hpp>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "base/dktypes.h"
#include "parsearena.h"

namespace numora {

class QvonAST;
using RefQvonAST = antlr::ASTRefCount<QvonAST>;

class QvonAST : public antlr::CommonAST {
 public:
  QvonAST() = default;
  // A node of a parse arena's pool, which keeps it until the arena ends (pooled: true).
  explicit QvonAST(bool pooled) : pooled_(pooled) {}
  // Releases the children and the following siblings without recursing once per node, so a
  // tree of any width or depth is freed on a bounded stack.
  ~QvonAST() override;

  void initialize(antlr::RefToken t) override;
  void initialize(int t, const std::string& txt) override;
  using antlr::CommonAST::initialize;
  std::string toString() const override { return getText(); }

  virtual int32 getLine() const { return line_; }
  virtual void setLine(int32 line) { line_ = line; }
  virtual int32 getColumn() const { return column_; }
  virtual void setColumn(int32 column) { column_ = column; }
  virtual int32 getNodeId() const { return nodeId_; }
  virtual void setNodeId(int32 id) { nodeId_ = id; }
  virtual int32 getParentId() const { return parentId_; }
  virtual void setParentId(int32 id) { parentId_ = id; }
  virtual uint8 getDisplayFlag() const { return displayFlag_; }
  virtual void setDisplayFlag(int32 flag) { displayFlag_ = static_cast<uint8>(flag); }

  // The links and the text without the reference counting and copying of the runtime's
  // accessors (every node of a tree is a QvonAST).
  QvonAST* FirstChild() const { return static_cast<QvonAST*>(down.get()); }
  QvonAST* NextSibling() const { return static_cast<QvonAST*>(right.get()); }
  const std::string& Text() const { return text; }

  // #(nodes...) as the runtime's factory builds it: a first node, when given, becomes the root
  // with the sibling lists of the others, in turn, as its only children; null nodes are
  // skipped; without a first node the others make one sibling list, headed by the first of
  // them. *lastChild receives the end of the children given to the root, or null when the
  // root was not given or got none.
  static QvonAST* MakeTree(std::initializer_list<antlr::RefAST> nodes, QvonAST** lastChild);

 private:
  void ResetFields() {
    line_ = 0;
    column_ = 0;
    nodeId_ = -1;
    parentId_ = 0;
    displayFlag_ = 0;
  }

  int32 line_ = 0;
  int32 column_ = 0;
  int32 nodeId_ = -1;
  int32 parentId_ = 0;
  uint8 displayFlag_ = 0;
  bool pooled_ = false;
};

// The tree nodes of a parse arena.
using QvonASTPool = CountedPool<QvonAST, antlr::ASTRef>;

// The node creator that the parser's factory uses for every node type: from the pool of the
// thread's current parse arena when there is one, else from the heap.
antlr::RefAST CreateQvonAST();

// The node behind a tree reference (every node the parser makes is a QvonAST).
inline QvonAST* AsQvon(const antlr::RefAST& ast) { return static_cast<QvonAST*>(ast.get()); }

// The tree's text form: " ( text child... )" for a node with children, " text" for a leaf;
// the root's siblings are not written. Built without recursion.
std::string TreeText(const antlr::RefAST& root);

// The tree's text form written straight into memory of its exact size: construction walks the
// tree once to measure it (the only step that allocates), Write walks it again to fill
// size() bytes. The tree must not change in between.
class TreeTextWriter {
 public:
  explicit TreeTextWriter(const antlr::RefAST& root);
  size_t size() const { return size_; }
  void Write(char* out);

 private:
  antlr::RefAST root_;  // held, so that the tree lasts until it is written
  std::vector<const QvonAST*> stack_;  // sized by the measuring walk for the writing one
  size_t size_ = 0;
};

}  // namespace numora
