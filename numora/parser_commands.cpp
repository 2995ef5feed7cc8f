// NumoraParser: command syntax (a name followed by bare words) and the header name lists.
#include <antlr/ASTFactory.hpp>

#include "parser.h"
#include "tokentypes.h"

namespace numora {
namespace {

// The tokens that may follow a header without a line end.
bool HeaderContinues(int t) { return InSet(programStart, t) || t == FUNCTION; }

}  // namespace

// Accepts any single token in wordTokens, whatever its type, and returns it as a node; any other
// token is rejected through NoViable before anything is consumed.
void NumoraParser::word() {
  returnAST = antlr::RefAST();
  if (!In(wordTokens, LA(1))) NoViable();
  antlr::RefAST node = Node(LT(1));
  match(LA(1));
  returnAST = node;
}

void NumoraParser::commandWord() {
  word();
  if (guessing()) return;
  antlr::RefAST w = returnAST;
  // The word's text is wrapped in single quotes, so a bare word such as abc becomes the CONSTANT
  // 'abc', carrying the word's line; while guessing, no node is built.
  antlr::RefAST c = Node(CONSTANT, "'" + w->getText() + "'");
  AsQvon(c)->setLine(AsQvon(w)->getLine());
  returnAST = c;
}

void NumoraParser::commandString() {
  returnAST = antlr::RefAST();
  antlr::RefToken s = LT(1);
  match(STRING);
  if (guessing()) return;
  // Unlike a command word, a string's text is used unchanged, with no quotes added.
  antlr::RefAST c = Node(CONSTANT, s->getText());
  AsQvon(c)->setLine(s->getLine());
  returnAST = c;
}

// (EXPR_LIST [string] word...): the inputs of a command, with at least one word.
void NumoraParser::CommandInputs(bool leadingString) {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  antlr::RefAST list = Node(EXPR_LIST, "[EXPR_LST]");
  if (leadingString) {
    commandString();
    Add(tree, returnAST);
  }
  // At least one word is required, and each word must be followed by a token from anyButAssign, so
  // a word directly before "=" is never taken as a command input.
  if (!(In(wordTokens, LA(1)) && In(anyButAssign, LA(2)))) NoViable();
  do {
    commandWord();
    Add(tree, returnAST);
  } while (In(wordTokens, LA(1)) && In(anyButAssign, LA(2)));
  // The optional string and the words become children of one EXPR_LIST node, in source order.
  Wrap(tree, list);
  returnAST = tree.root;
}

void NumoraParser::commandWordList() { CommandInputs(false); }
void NumoraParser::commandStringWordList() { CommandInputs(true); }

void NumoraParser::parameterList() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  match(LPAREN);
  antlr::RefAST list = Node(EXPR_LIST, "[EXPR_LST]");
  antlr::RefToken first = LT(1);
  Add(tree, Node(first));
  match(IDENTIFIER);
  // A lone name in parentheses goes through singleParameter instead, so here a comma must follow
  // the first name, which means at least two parameters.
  if (LA(1) != COMMA) NoViable();
  while (LA(1) == COMMA) {
    match(COMMA);
    Add(tree, Node(LT(1)));
    match(IDENTIFIER);
  }
  match(RPAREN);
  // The header's line end is consumed as part of the parameter list.
  headerEnd();
  if (!guessing()) {
    AsQvon(list)->setLine(first->getLine());
    Wrap(tree, list);
  }
  returnAST = tree.root;
}

void NumoraParser::outputList() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  MatchOpenBracket();
  antlr::RefAST list = Node(EXPR_LIST, "[EXPR_LST]");
  antlr::RefToken first = LT(1);
  Add(tree, Node(first));
  match(IDENTIFIER);
  if (LA(1) != COMMA) NoViable();
  int more = 0;
  // The loop stops at a comma that is followed by anything other than a name or another comma,
  // leaving that comma for the closing bracket.
  while (LA(1) == COMMA && (LA(2) == IDENTIFIER || LA(2) == COMMA)) {
    elementSeparator();
    Add(tree, Node(LT(1)));
    match(IDENTIFIER);
    ++more;
  }
  // A single bracketed name is a single output and is parsed by singleOutput, so at least one
  // further name is required here.
  if (more == 0) NoViable();
  MatchCloseBracket();
  match(ASSIGN);
  if (!guessing()) {
    AsQvon(list)->setLine(first->getLine());
    Wrap(tree, list);
  }
  returnAST = tree.root;
}

void NumoraParser::headerEnd() {
  returnAST = antlr::RefAST();
  const int t = LA(1);
  // A semicolon alone does not end a header: a NEWLINE must follow it. Without either, the header
  // may run straight into a token from programStart or into FUNCTION on the same line.
  if (t == SEMICOLON || t == NEWLINE) {
    if (t == SEMICOLON) match(SEMICOLON);
    match(NEWLINE);
    Terminators();
  } else if (!HeaderContinues(t)) {
    NoViable();
  }
  returnAST = antlr::RefAST();
}

}  // namespace numora
