// NumoraParser: the LL(2) recursive-descent parser that builds the Numora syntax tree.
#pragma once

#include <antlr/ASTPair.hpp>
#include <antlr/BitSet.hpp>
#include <antlr/LLkParser.hpp>
#include <antlr/SemanticException.hpp>
#include <antlr/TokenBuffer.hpp>
#include <cstdint>
#include <deque>
#include <memory>
#include <ostream>
#include <type_traits>
#include <vector>

#include "base/dktypes.h"
#include "qvonast.h"
#include "tokentypes.h"

namespace numora {

// The deepest nesting of expressions, matrices and statements a parse accepts; deeper input
// ends the parse with a semantic error instead of exhausting the stack.
constexpr int32 kMaxNesting = 2000;

// The parser's numbered lookahead sets.
enum LookaheadSet : int32 {
  programStart,
  anyButRparen,
  statementStart,
  outputFollow,
  headerFollow,
  operandStart,
  statementSecond,
  bracketContinue,
  argumentStart,
  targetFollow,
  rowContinue,
  wordTokens,
  statementEndOrWord,
  statementEnd,
  anyButAssign,
  expressionFollow,
  anyToken,
  powerStart,
  matrixStart,
  kLookaheadSetCount
};

const antlr::BitSet& TokenSet(LookaheadSet set);
// The sets as words of bits for the parser's own tests: type t of a set is bit t mod 64 of
// its word t div 64.
constexpr size_t kSetWords = (kNumTokenTypes + 63) / 64;
extern const uint64_t* const gLookaheadBits;  // kSetWords words per set, in set order

// Whether the type is in the set (as TokenSet(set).member(type), without the runtime's set).
inline bool InSet(LookaheadSet set, int type) {
  if (type < 0 || type >= kNumTokenTypes) return false;
  const size_t t = static_cast<size_t>(type);
  return (gLookaheadBits[set * kSetWords + t / 64] >> (t % 64)) & 1;
}

// The parser's window on the token stream: the tokens from the oldest that a mark may rewind
// to up to the furthest the parser has looked at. As the runtime's buffer (its base, which it
// leaves empty) it reads from the stream only as far as the parser looks, and keeps every
// token from a mark on until the mark is rewound; unlike it, it hands out its tokens without
// counted copies, and it can move forward over tokens it already holds, so that a guess can
// skip an expression whose extent it has already measured.
class NumoraTokenBuffer : public antlr::TokenBuffer {
 public:
  explicit NumoraTokenBuffer(antlr::TokenStream& input)
      : antlr::TokenBuffer(input), source_(input) {}

  // The i-th token ahead (1: the next one).
  const antlr::RefToken& Ahead(unsigned i) {
    const size_t at = head_ + i - 1;
    if (at >= window_.size()) Read(at);
    return window_[at];
  }
  void Consume() {
    ++head_;
    // Without a mark nothing goes back behind the head: the tokens there are let go now and
    // then, so that the window stays as short as the lookahead.
    if (marks_ == 0 && head_ >= kLetGoAt) LetGo();
  }
  void Skip(unsigned count) { head_ += count; }
  unsigned Mark() {
    ++marks_;
    return static_cast<unsigned>(head_);
  }
  void Rewind(unsigned mark) {
    head_ = mark;
    --marks_;
  }

 private:
  static constexpr size_t kLetGoAt = 64;
  // Reads from the stream up to the token at window_[at]; kept out of the parser's rules, whose
  // frames stay small for deep nesting.
  void Read(size_t at);
  void LetGo() {
    const size_t gone = head_ < window_.size() ? head_ : window_.size();
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(gone));
    head_ -= gone;
  }

  antlr::TokenStream& source_;
  std::vector<antlr::RefToken> window_;
  size_t head_ = 0;  // the next token's index in window_
  unsigned marks_ = 0;
};

class NumoraParser : public antlr::LLkParser {
 public:
  explicit NumoraParser(NumoraTokenBuffer& tokens);
  ~NumoraParser() override;

  void initializeASTFactory(antlr::ASTFactory& factory);
  antlr::RefAST getAST() override { return returnAST; }
  void reportError(const std::string& s) override;
  void reportError(const antlr::RecognitionException& ex) override;
  const char* getTokenName(int num) const override;
  const char* const* getTokenNames() const override;
  int getNumTokens() const override;

  void consume() override {
    tokens_.Consume();
    ++position_;
  }
  antlr::RefToken LT(unsigned int i) override { return tokens_.Ahead(i); }
  unsigned int mark() override { return tokens_.Mark(); }
  void rewind(unsigned int marker) override { tokens_.Rewind(marker); }

  // The types of the next two tokens are asked for many times at one position: they are
  // kept per position instead of going through the token buffer each time. A position names
  // one token for the whole parse (rewinding and skipping set position_ to match).
  int LA(unsigned int i) override {
    if (i > 2) return tokens_.Ahead(i)->getType();
    if (lookaheadAt_ != position_) {
      lookaheadAt_ = position_;
      lookahead_[0] = lookahead_[1] = kUnknownType;
    }
    int& type = lookahead_[i - 1];
    if (type == kUnknownType) type = tokens_.Ahead(i)->getType();
    return type;
  }

  std::ostream* errorStream = nullptr;

  // Grammar rules; each leaves its tree in returnAST.
  void start();
  void program();
  void functionDefinition();
  void singleOutputFunction();
  void multiOutputFunction();
  void noOutputFunction();
  void singleOutput();
  void singleParameter();
  void headerEnd();
  void statementList();
  void statement();
  void forStatement();
  void whileStatement();
  void ifStatement();
  void switchStatement();
  void jumpStatement();
  void jumpKeyword();
  void assignmentTarget();
  void assignment();
  void bracketedAssignment();
  void multiAssignment();
  void expressionStatement();

  void expression();
  void orExpression();
  void andExpression();
  void elementOrExpression();
  void elementAndExpression();
  void relationalExpression();
  void rangeExpression();
  void additiveExpression();
  void multiplicativeExpression();
  void unaryExpression();
  void powerExpression();
  void postfixExpression();
  void primaryExpression();
  void constant();
  void functionReference();
  void multiOutputReference();
  void singleArgument();
  void argumentList();
  void colonArgument();
  void matrix();
  void matrixRow();
  void rowSeparator();

  void word();
  void commandWord();
  void commandString();
  void commandWordList();
  void commandStringWordList();
  void parameterList();
  void outputList();

  void emptyRule();
  void openBracket();
  void closeBracket();
  void elementSeparator();
  void terminator();

 private:
  // The decisions settled by a guess; a guess's outcome is remembered per decision and token.
  enum Decision : int32 {
    kCallSingleArgument,
    kCallArgumentList,
    kMultiCallSingleArgument,
    kMultiCallArgumentList,
    kEmptyMatrix,
    kHeaderBracketedOutput,
    kHeaderOutputList,
    kStatementAssign,
    kStatementAssignList,
    kStatementBracketed,
    kStatementMulti,
    kTargetSingleArgument,
    kTargetArgumentList,
    kDecisionCount
  };
  static_assert(kDecisionCount <= 32, "two bits per decision in a 64-bit word");

  // What is remembered about one token position.
  struct Memo {
    uint64 decisions = 0;   // two bits per decision: 0 unknown, 1 failed, 2 succeeded
    int32 expressionEnd = 0;  // guessing an expression here: 0 unknown, -1 failed, end + 1
  };

  template <class Trial>
  bool Guess(Decision decision, Trial&& trial);
  Memo& MemoAt(uint32 position);
  void ForgetBehind();

  bool guessing() const { return inputState->guessing > 0; }
  bool In(LookaheadSet set, int type) const { return InSet(set, type); }
  [[noreturn]] void NoViable();
  // A node from a token, or from a type and a text; none while guessing.
  antlr::RefAST Node(const antlr::RefToken& token);
  antlr::RefAST Node(int type, const std::string& text);
  void Add(antlr::ASTPair& tree, const antlr::RefAST& node);
  void MakeRoot(antlr::ASTPair& tree, const antlr::RefAST& node);
  // Makes `root` the root of the tree built so far (its former root and siblings as children).
  void Wrap(antlr::ASTPair& tree, const antlr::RefAST& root);
  // #(nodes...) into the tree under construction.
  void Link(antlr::ASTPair& tree, std::initializer_list<antlr::RefAST> nodes);

  // An operand of one token followed by a token that ends every level of an expression (a
  // separator, a closing bracket or the end): the expression's tree, made without descending
  // through the levels, which would only hand the operand's tree up. False, with nothing
  // consumed, for any other input.
  bool SingleTokenOperand();
  void Argument();
  void BinaryLevel(void (NumoraParser::*operand)(), bool (*isOperator)(int, int));
  void CallReference(bool multiOutput);
  void FunctionHeader(int32 outputs);
  void Terminators();
  // The guess "( argument closing": false when the argument is not followed by `closing`.
  bool ArgumentTrial(int closing);
  // "( argument , argument ... )" with each argument added to `tree`; false, before the
  // closing parenthesis, when the first argument is not followed by a comma.
  bool Arguments(antlr::ASTPair& tree);
  // closeBracket's separators; whether the "]" follows them (not yet matched).
  bool SeparatorsBeforeClose();
  // openBracket and closeBracket for a caller that drops their tree: the same tokens, without
  // the node.
  void MatchOpenBracket();
  void MatchCloseBracket();
  void KeywordBody(antlr::ASTPair& tree);
  void BranchingStatement(int32 keyword, bool headBody, int32 branch, int32 fallback);
  void CommandInputs(bool leadingString);
  // Takes the target by value: the rules it runs replace returnAST.
  void AssignExpressionTo(antlr::RefAST target);
  void TargetList(antlr::ASTPair& tree);

  struct NestingGuard {
    explicit NestingGuard(NumoraParser& parser);
    ~NestingGuard() { --parser.nesting_; }
    NumoraParser& parser;
  };

  NumoraTokenBuffer& tokens_;
  int32 functionColumn = 0;
  std::unique_ptr<std::deque<bool>> loopStack;
  antlr::RefAST returnAST;

  uint32 position_ = 0;  // tokens consumed since the start
  static constexpr int kUnknownType = -1;
  uint32 lookaheadAt_ = UINT32_MAX;  // the position lookahead_ holds the types of
  int lookahead_[2] = {kUnknownType, kUnknownType};
  int32 nesting_ = 0;
  uint32 memoBase_ = 0;  // token position of memo_[0]
  std::vector<Memo> memo_;
};

// A guess: the trial runs in guessing mode from a mark and the input is rewound after it; a
// recognition error makes it fail. Its outcome is remembered for the decision at this token.
template <class Trial>
bool NumoraParser::Guess(Decision decision, Trial&& trial) {
  if (!guessing()) ForgetBehind();
  const uint32 at = position_;
  const int shift = 2 * decision;
  const uint64 known = (MemoAt(at).decisions >> shift) & 3;
  if (known) return known == 2;
  const unsigned marker = mark();
  ++inputState->guessing;
  bool succeeded = true;
  try {
    // A trial may also answer false itself where its last test fails, which spares the
    // exception that a mismatch would raise.
    if constexpr (std::is_same_v<decltype(trial()), bool>) {
      succeeded = trial();
    } else {
      trial();
    }
  } catch (antlr::SemanticException&) {
    throw;
  } catch (antlr::RecognitionException&) {
    succeeded = false;
  }
  rewind(marker);
  position_ = at;
  --inputState->guessing;
  MemoAt(at).decisions |= uint64{succeeded ? 2u : 1u} << shift;
  return succeeded;
}

}  // namespace numora
