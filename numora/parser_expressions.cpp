// NumoraParser: expressions by precedence, constants, calls and their arguments, matrices.
#include <antlr/ASTFactory.hpp>
#include <antlr/RecognitionException.hpp>

#include "parser.h"
#include "tokentypes.h"

namespace numora {
namespace {

// Each operator test receives the operator token and the token after it; only the additive test
// looks at the second.
bool OrOperator(int t, int) { return t == OR; }
bool AndOperator(int t, int) { return t == AND; }
bool ElementOrOperator(int t, int) { return t == EOR; }
bool ElementAndOperator(int t, int) { return t == EAND; }
bool RelationalOperator(int t, int) {
  return t == LESS || t == LEQ || t == GREATER || t == GEQ || t == EQUALS || t == NEQ;
}
// A plus or minus counts as a binary operator only when a token from operandStart follows it;
// otherwise the level ends and leaves the sign unconsumed.
bool AdditiveOperator(int t, int after) {
  return (t == PLUS || t == MINUS) && InSet(operandStart, after);
}
bool MultiplicativeOperator(int t, int) {
  return t == MULT || t == DIV || t == EMULT || t == EDIV || t == LEFTDIV || t == ELEFTDIV;
}
bool PowerOperator(int t, int) { return t == POWER || t == EPOWER; }

// These are the tokens allowed after a row or element separator when no new element follows:
// another separator or the closing bracket.
bool RowEnd(int t) { return t == SEMICOLON || t == COMMA || t == NEWLINE || t == RBRACKET; }

}  // namespace

// Shortcut for a single identifier, number or string followed by a token that ends an expression:
// it is parsed directly rather than through every precedence level. Otherwise it returns false
// having consumed nothing. A leading minus always takes the full path.
bool NumoraParser::SingleTokenOperand() {
  const int la1 = LA(1);
  if (la1 != IDENTIFIER && la1 != NUMBER && la1 != STRING) return false;
  switch (LA(2)) {
    case EOF_:
    case SEMICOLON:
    case COMMA:
    case NEWLINE:
    case RPAREN:
    case RBRACKET: break;
    default: return false;
  }
  if (la1 == IDENTIFIER) {
    functionReference();
  } else {
    constant();
  }
  // The levels look two tokens past their operand: so the lexer reads as far as it would.
  LA(2);
  return true;
}

void NumoraParser::expression() {
  NestingGuard nested(*this);
  if (SingleTokenOperand()) return;
  if (!guessing()) {
    orExpression();
    return;
  }
  // While guessing an expression only moves the input, so its extent at a position, once
  // measured, stands for every later guess that reaches the same position.
  const uint32 at = position_;
  const int32 known = MemoAt(at).expressionEnd;
  if (known > 0) {
    tokens_.Skip(static_cast<uint32>(known - 1) - at);
    position_ = static_cast<uint32>(known - 1);
    returnAST = antlr::RefAST();
    return;
  }
  // A failure already recorded is raised again at once, without reparsing.
  if (known < 0) throw antlr::RecognitionException("expression");
  try {
    orExpression();
  } catch (antlr::SemanticException&) {
    throw;
  } catch (antlr::RecognitionException&) {
    MemoAt(at).expressionEnd = -1;
    throw;
  }
  MemoAt(at).expressionEnd = static_cast<int32>(position_ + 1);
}

// Builds a left-associative chain: each operator becomes the new root over the tree built so far.
// Example: a - b - c gives "-" over ("-" over a and b) and c.
void NumoraParser::BinaryLevel(void (NumoraParser::*operand)(), bool (*isOperator)(int, int)) {
  returnAST = antlr::RefAST();
  (this->*operand)();
  // Without an operator the level's tree is its operand's, already in returnAST.
  if (!isOperator(LA(1), LA(2))) return;
  antlr::ASTPair tree;
  Add(tree, returnAST);
  do {
    MakeRoot(tree, Node(LT(1)));
    match(LA(1));
    (this->*operand)();
    Add(tree, returnAST);
  } while (isOperator(LA(1), LA(2)));
  returnAST = tree.root;
}

// Precedence runs from loosest to tightest: or, and, element or, element and, relational, range,
// additive, multiplicative, unary, power, postfix.
void NumoraParser::orExpression() { BinaryLevel(&NumoraParser::andExpression, OrOperator); }
void NumoraParser::andExpression() {
  BinaryLevel(&NumoraParser::elementOrExpression, AndOperator);
}
void NumoraParser::elementOrExpression() {
  BinaryLevel(&NumoraParser::elementAndExpression, ElementOrOperator);
}
void NumoraParser::elementAndExpression() {
  BinaryLevel(&NumoraParser::relationalExpression, ElementAndOperator);
}
void NumoraParser::relationalExpression() {
  BinaryLevel(&NumoraParser::rangeExpression, RelationalOperator);
}
void NumoraParser::additiveExpression() {
  BinaryLevel(&NumoraParser::multiplicativeExpression, AdditiveOperator);
}
void NumoraParser::multiplicativeExpression() {
  BinaryLevel(&NumoraParser::unaryExpression, MultiplicativeOperator);
}
void NumoraParser::powerExpression() {
  BinaryLevel(&NumoraParser::postfixExpression, PowerOperator);
}

// a:b and a:b:c become a RANGE node with two or three children in source order. Without a colon,
// the next token must be in expressionFollow.
void NumoraParser::rangeExpression() {
  returnAST = antlr::RefAST();
  additiveExpression();
  if (LA(1) != COLON) {
    if (!In(expressionFollow, LA(1))) NoViable();
    return;  // the operand's tree, already in returnAST
  }
  antlr::ASTPair tree;
  Add(tree, returnAST);
  antlr::RefToken colon = LT(1);
  match(COLON);
  antlr::RefAST range = Node(RANGE, "[RANGE]");
  additiveExpression();
  Add(tree, returnAST);
  if (LA(1) == COLON) {
    match(COLON);
    additiveExpression();
    Add(tree, returnAST);
  } else if (!In(expressionFollow, LA(1))) {
    NoViable();
  }
  if (!guessing()) {
    // The RANGE node takes the line of the first colon.
    AsQvon(range)->setLine(colon->getLine());
    Wrap(tree, range);
  }
  returnAST = tree.root;
}

void NumoraParser::unaryExpression() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  const int la1 = LA(1);
  const int la2 = LA(2);
  // The guesses here look at two tokens only, which LA(1) and LA(2) answer exactly. Where the
  // power expression is all, its tree is the result, already in returnAST.
  if (In(powerStart, la1) && In(anyButAssign, la2) && la1 == MINUS && la2 == NUMBER) {
    powerExpression();
    return;
  } else if (la1 == MINUS && In(powerStart, la2) && la2 != NUMBER) {
    // Any other negation becomes a product: -x gives "*" over a new CONSTANT -1 and x, both new
    // nodes carrying the minus's line.
    antlr::RefAST times = Node(OPERATOR, "*");
    antlr::RefAST minusOne = Node(CONSTANT, "-1");
    antlr::RefToken minus = LT(1);
    match(MINUS);
    powerExpression();
    Add(tree, returnAST);
    if (!guessing()) {
      AsQvon(times)->setLine(minus->getLine());
      AsQvon(minusOne)->setLine(minus->getLine());
      Link(tree, {times, minusOne, tree.root});
    }
  } else if (la1 == PLUS || la1 == NOT) {
    // A unary plus is dropped, leaving the operand alone, while NOT becomes the root over its
    // operand.
    if (la1 == NOT) MakeRoot(tree, Node(LT(1)));
    match(la1);
    powerExpression();
    Add(tree, returnAST);
  } else if (In(powerStart, la1) && In(anyButAssign, la2)) {
    powerExpression();
    return;
  } else {
    NoViable();
  }
  returnAST = tree.root;
}

void NumoraParser::postfixExpression() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  switch (LA(1)) {
    case IDENTIFIER:
    case MINUS:
    case LPAREN:
    case STRING:
    case NUMBER: primaryExpression(); break;
    case LBRACKET: matrix(); break;
    default: NoViable();
  }
  // Without a transpose the operand's tree is the result, already in returnAST.
  if (LA(1) != TRANS && LA(1) != CONJTRANS) return;
  Add(tree, returnAST);
  // Each transpose wraps everything before it in a new FUNCTION_1_1 node, so x'' becomes transpose
  // over transpose over x. TRANS maps to transpose and CONJTRANS to ctranspose.
  while (LA(1) == TRANS || LA(1) == CONJTRANS) {
    antlr::RefToken op = LT(1);
    match(op->getType());
    if (!guessing()) {
      antlr::RefAST call =
          Node(FUNCTION_1_1, op->getType() == TRANS ? "transpose" : "ctranspose");
      AsQvon(call)->setLine(op->getLine());
      Wrap(tree, call);
    }
  }
  returnAST = tree.root;
}

void NumoraParser::primaryExpression() {
  returnAST = antlr::RefAST();
  switch (LA(1)) {
    case IDENTIFIER: functionReference(); break;
    // Parentheses add no node; the inner expression's tree is returned as it is.
    case LPAREN: {
      match(LPAREN);
      expression();
      antlr::RefAST inner = returnAST;
      match(RPAREN);
      returnAST = inner;
      break;
    }
    case MINUS:
    case STRING:
    case NUMBER: constant(); break;
    default: NoViable();
  }
}

void NumoraParser::constant() {
  returnAST = antlr::RefAST();
  std::string prefix;
  switch (LA(1)) {
    case NUMBER:
    case STRING: break;
    case MINUS:
      match(MINUS);
      // When the minus is not followed by a number, match(NUMBER) raises the mismatch.
      if (LA(1) != NUMBER) match(NUMBER);
      prefix = "-";
      break;
    default: NoViable();
  }
  antlr::RefToken token = LT(1);
  match(token->getType());
  if (guessing()) return;
  // The sign and the digits form one CONSTANT whose line is the number's, so "- 5" gives -5.
  antlr::RefAST node = Node(CONSTANT, prefix + token->getText());
  AsQvon(node)->setLine(token->getLine());
  returnAST = node;
}

void NumoraParser::Argument() {
  // A lone colon argument becomes a RANGE node with no children.
  if (LA(1) == COLON) {
    colonArgument();
  } else if (In(operandStart, LA(1))) {
    expression();
  } else {
    NoViable();
  }
}

// Used only inside guesses: after "(" and one argument, a closing token of RPAREN means a single
// argument and COMMA means an argument list.
bool NumoraParser::ArgumentTrial(int closing) {
  match(LPAREN);
  Argument();
  return LA(1) == closing;
}

// Chooses the call's node type from the form of its inputs and from multi. f(a) gives
// FUNCTION_1_1, f(a, b) or the command form f a b gives FUNCTION_N_1, and a bare f gives
// FUNCTION_0_1. With multi, the _N variants are used instead.
void NumoraParser::CallReference(bool multi) {
  returnAST = antlr::RefAST();
  antlr::RefToken name = LT(1);
  match(IDENTIFIER);
  const int la1 = LA(1);
  const int la2 = LA(2);
  const bool parenthesised = la1 == LPAREN && In(argumentStart, la2);
  // For a multi-output call, the call is a statement's whole right side, so only a statement end
  // may follow it; inside an expression, expressionFollow applies.
  const LookaheadSet afterWord = multi ? statementEndOrWord : anyButAssign;
  const LookaheadSet follow = multi ? statementEnd : expressionFollow;
  int32 type = 0;
  antlr::RefAST inputs;
  if (parenthesised && Guess(multi ? kMultiCallSingleArgument : kCallSingleArgument,
                             [this] { return ArgumentTrial(RPAREN); })) {
    singleArgument();
    type = multi ? FUNCTION_1_N : FUNCTION_1_1;
  } else if (parenthesised && Guess(multi ? kMultiCallArgumentList : kCallArgumentList,
                                    [this] { return ArgumentTrial(COMMA); })) {
    argumentList();
    type = multi ? FUNCTION_N_N : FUNCTION_N_1;
  } else if (In(wordTokens, la1) && In(afterWord, la2) && In(wordTokens, la2)) {
    // The guess "word word" holds exactly when both tokens are words.
    commandWordList();
    type = multi ? FUNCTION_N_N : FUNCTION_N_1;
  } else if (la1 == STRING && In(wordTokens, la2)) {
    commandStringWordList();
    type = multi ? FUNCTION_N_N : FUNCTION_N_1;
  } else if (In(wordTokens, la1) && In(follow, la2)) {
    commandWord();
    type = multi ? FUNCTION_1_N : FUNCTION_1_1;
  } else if (la1 == STRING && In(follow, la2)) {
    commandString();
    type = multi ? FUNCTION_1_N : FUNCTION_1_1;
  } else if (In(follow, la1)) {
    type = multi ? FUNCTION_0_N : FUNCTION_0_1;
    returnAST = antlr::RefAST();
  } else {
    NoViable();
  }
  // While guessing, only the input position matters, so no call node is built.
  if (guessing()) {
    returnAST = antlr::RefAST();
    return;
  }
  // With no inputs, inputs stays an empty RefAST.
  inputs = returnAST;
  antlr::RefAST call = Node(type, name->getText());
  AsQvon(call)->setLine(name->getLine());
  antlr::ASTPair tree;
  Link(tree, {call, inputs});
  returnAST = tree.root;
}

void NumoraParser::functionReference() { CallReference(false); }
void NumoraParser::multiOutputReference() { CallReference(true); }

void NumoraParser::singleArgument() {
  returnAST = antlr::RefAST();
  match(LPAREN);
  Argument();
  antlr::RefAST argument = returnAST;
  match(RPAREN);
  returnAST = argument;
}

bool NumoraParser::Arguments(antlr::ASTPair& tree) {
  match(LPAREN);
  Argument();
  Add(tree, returnAST);
  // Returns false after the first argument when no comma follows, with the ")" still unconsumed;
  // argumentList treats that as a failure.
  if (LA(1) != COMMA) return false;
  while (LA(1) == COMMA) {
    match(COMMA);
    Argument();
    Add(tree, returnAST);
  }
  match(RPAREN);
  return true;
}

void NumoraParser::argumentList() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  antlr::RefToken open = LT(1);
  antlr::RefAST list = Node(EXPR_LIST, "[EXPR_LST]");
  if (!Arguments(tree)) NoViable();
  if (!guessing()) {
    AsQvon(list)->setLine(open->getLine());
    Wrap(tree, list);
  }
  returnAST = tree.root;
}

void NumoraParser::colonArgument() {
  returnAST = antlr::RefAST();
  antlr::RefToken colon = LT(1);
  match(COLON);
  if (guessing()) return;
  antlr::RefAST range = Node(RANGE, "[RANGE]");
  AsQvon(range)->setLine(colon->getLine());
  returnAST = range;
}

void NumoraParser::matrix() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  antlr::RefToken open = LT(1);
  const int la2 = LA(2);
  // The empty form is tried only when the token after "[" is a comma, a newline or "]"; it yields
  // a MATRIX node with no rows.
  if (LA(1) == LBRACKET && (la2 == COMMA || la2 == NEWLINE || la2 == RBRACKET) &&
      Guess(kEmptyMatrix, [this] {
        MatchOpenBracket();
        MatchCloseBracket();
      })) {
    MatchOpenBracket();
    MatchCloseBracket();
    if (!guessing()) {
      antlr::RefAST m = Node(MATRIX, "[MATRIX]");
      AsQvon(m)->setLine(open->getLine());
      tree.root = m;
    }
  } else if (LA(1) == LBRACKET && In(matrixStart, la2)) {
    antlr::RefAST m = Node(MATRIX, "[MATRIX]");
    MatchOpenBracket();
    matrixRow();
    Add(tree, returnAST);
    // Another row is read only when a semicolon or newline is followed by a token in rowContinue.
    // After the separators, a token from RowEnd is accepted in place of a row, which lets a
    // trailing separator pass.
    while ((LA(1) == SEMICOLON || LA(1) == NEWLINE) && In(rowContinue, LA(2))) {
      rowSeparator();
      if (In(operandStart, LA(1))) {
        matrixRow();
        Add(tree, returnAST);
      } else if (!RowEnd(LA(1))) {
        NoViable();
      }
    }
    MatchCloseBracket();
    if (!guessing()) {
      AsQvon(m)->setLine(open->getLine());
      Wrap(tree, m);
    }
  } else {
    NoViable();
  }
  returnAST = tree.root;
}

void NumoraParser::matrixRow() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  expression();
  antlr::RefAST first = returnAST;
  Add(tree, returnAST);
  while (LA(1) == COMMA && In(rowContinue, LA(2))) {
    elementSeparator();
    if (In(operandStart, LA(1))) {
      expression();
      Add(tree, returnAST);
    } else if (!RowEnd(LA(1))) {
      NoViable();
    }
  }
  if (!guessing()) {
    antlr::RefAST row = Node(MATRIX_ROW, "[M_ROW]");
    // The row node takes the line of its first element.
    AsQvon(row)->setLine(AsQvon(first)->getLine());
    Wrap(tree, row);
  }
  returnAST = tree.root;
}

void NumoraParser::rowSeparator() {
  returnAST = antlr::RefAST();
  // After a row break, either a comma followed by a token in rowContinue is consumed, or the next
  // token must already be in rowContinue with a non-assign token after it.
  const auto optionalComma = [this] {
    if (LA(1) == COMMA && In(rowContinue, LA(2))) {
      match(COMMA);
    } else if (!(In(rowContinue, LA(1)) && In(anyButAssign, LA(2)))) {
      NoViable();
    }
  };
  int steps = 0;
  for (;; ++steps) {
    if (LA(1) == SEMICOLON && In(rowContinue, LA(2))) {
      match(SEMICOLON);
      optionalComma();
      if (LA(1) == NEWLINE && In(rowContinue, LA(2))) {
        match(NEWLINE);
        optionalComma();
      }
    } else if (LA(1) == NEWLINE && In(rowContinue, LA(2))) {
      match(NEWLINE);
      optionalComma();
    } else {
      // At least one semicolon or newline group has to be consumed; later rounds just stop.
      if (steps == 0) NoViable();
      break;
    }
  }
}

}  // namespace numora
