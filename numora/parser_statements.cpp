// NumoraParser: the start rule, functions and their headers, statements and their endings.
#include <antlr/ASTFactory.hpp>

#include "parser.h"
#include "qvonexception.h"
#include "tokentypes.h"

namespace numora {
namespace {

// Index into the second dimension of kHeaderTypes: no parameters, one parameter, several
// parameters.
enum Count : int32 { kNone, kOne, kMany };

// UDFUNC types by outputs (0 single, 1 several, 2 none) and inputs.
constexpr int32 kHeaderTypes[3][3] = {
    {UDFUNC_0_1, UDFUNC_1_1, UDFUNC_N_1},
    {UDFUNC_0_N, UDFUNC_1_N, UDFUNC_N_N},
    {UDFUNC_0_0, UDFUNC_1_0, UDFUNC_N_0},
};
// Row indices into kHeaderTypes, passed as outputKind.
constexpr int32 kSingleOutput = 0;
constexpr int32 kOutputList = 1;
constexpr int32 kNoOutput = 2;

bool IsCloseOrSeparator(int t) { return t == COMMA || t == NEWLINE || t == RBRACKET; }

}  // namespace

// A fresh loop stack is created for each non-guessing parse and released at the end; jumpStatement
// reads it to reject break and continue outside a loop. The whole input has to be used up, through
// to EOF.
void NumoraParser::start() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  if (!guessing()) loopStack = std::make_unique<std::deque<bool>>();
  Terminators();
  program();
  Add(tree, returnAST);
  match(antlr::Token::EOF_TYPE);
  if (!guessing()) loopStack.reset();
  returnAST = tree.root;
}

void NumoraParser::program() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  const int la1 = LA(1);
  const int la2 = LA(2);
  // The predicate ("function") holds exactly when the next token is that keyword.
  if ((la1 == EOF_ || la1 == FUNCTION) && (la2 == EOF_ || la2 == IDENTIFIER || la2 == LBRACKET) &&
      la1 == FUNCTION) {
    // Once the input begins with FUNCTION, only function definitions are collected, so a following
    // statement leaves a token that the EOF match in start rejects.
    while (LA(1) == FUNCTION) {
      functionDefinition();
      Add(tree, returnAST);
    }
  } else if (In(programStart, la1) && In(anyButRparen, la2)) {
    while (In(statementStart, LA(1))) {
      statement();
      Add(tree, returnAST);
    }
  } else {
    NoViable();
  }
  // Either kind of program ends up under one STATEMENT_LIST root.
  if (!guessing()) Wrap(tree, Node(STATEMENT_LIST, "[STAT_LST]"));
  returnAST = tree.root;
}

void NumoraParser::functionDefinition() {
  returnAST = antlr::RefAST();
  // Records the column of the "function" keyword for the header node that FunctionHeader builds
  // later.
  if (!guessing()) functionColumn = LT(1)->getColumn();
  match(FUNCTION);
  const int la1 = LA(1);
  const int la2 = LA(2);
  const bool singleLookahead = (la1 == IDENTIFIER || la1 == LBRACKET) && In(outputFollow, la2);
  // Alternatives in order: "y =" takes a single output; "[y]" or "[y," followed by a close or
  // separator also takes a single output; "[a, b" takes an output list; a name followed by
  // headerFollow has no output.
  if (singleLookahead && la1 == IDENTIFIER && la2 == ASSIGN) {
    singleOutputFunction();
  } else if (singleLookahead && Guess(kHeaderBracketedOutput, [this] {
               MatchOpenBracket();
               match(IDENTIFIER);
               if (LA(1) == COMMA && IsCloseOrSeparator(LA(2))) {
                 elementSeparator();
                 MatchCloseBracket();
               } else if (IsCloseOrSeparator(LA(1))) {
                 MatchCloseBracket();
               } else {
                 NoViable();
               }
             })) {
    singleOutputFunction();
  } else if (la1 == LBRACKET && (la2 == IDENTIFIER || la2 == COMMA || la2 == NEWLINE) &&
             Guess(kHeaderOutputList, [this] {
               MatchOpenBracket();
               match(IDENTIFIER);
               elementSeparator();
             })) {
    multiOutputFunction();
  } else if (la1 == IDENTIFIER && In(headerFollow, la2)) {
    noOutputFunction();
  } else {
    NoViable();
  }
}

void NumoraParser::singleOutputFunction() { FunctionHeader(kSingleOutput); }
void NumoraParser::multiOutputFunction() { FunctionHeader(kOutputList); }
void NumoraParser::noOutputFunction() { FunctionHeader(kNoOutput); }

// Reads outputs, the name and the parameters (each parameter form ends by consuming the header
// end), then takes statements for the body until a token outside statementStart.
void NumoraParser::FunctionHeader(int32 outputKind) {
  returnAST = antlr::RefAST();
  antlr::RefAST outputs;
  if (outputKind == kSingleOutput) {
    singleOutput();
    outputs = returnAST;
  } else if (outputKind == kOutputList) {
    outputList();
    outputs = returnAST;
  }
  antlr::RefAST name = Node(LT(1));
  match(IDENTIFIER);
  antlr::RefAST parameters;
  Count inputs = kNone;
  // The parameter predicates are fixed token sequences of three tokens at most.
  const int la1 = LA(1);
  const int la2 = LA(2);
  if (la1 == LPAREN && la2 == IDENTIFIER && LA(3) == RPAREN) {
    singleParameter();
    parameters = returnAST;
    inputs = kOne;
  } else if (la1 == LPAREN && la2 == IDENTIFIER && LA(3) == COMMA) {
    parameterList();
    parameters = returnAST;
    inputs = kMany;
  } else if (la1 == LPAREN && la2 == RPAREN) {
    match(LPAREN);
    match(RPAREN);
    headerEnd();
  } else if (In(headerFollow, la1) && In(anyButRparen, la2)) {
    headerEnd();
  } else {
    NoViable();
  }
  statementList();
  antlr::RefAST body = returnAST;
  if (guessing()) {
    returnAST = antlr::RefAST();
    return;
  }
  // Example: "function [a, b] = f(x, y)" gives kHeaderTypes[kOutputList][kMany], which is
  // UDFUNC_N_N, while "function f" gives kHeaderTypes[kNoOutput][kNone], which is UDFUNC_0_0.
  antlr::RefAST function = Node(kHeaderTypes[outputKind][inputs], name->getText());
  AsQvon(function)->setLine(AsQvon(name)->getLine());
  AsQvon(function)->setColumn(functionColumn);
  // The body's line is set to one past the header's line.
  AsQvon(body)->setLine(AsQvon(function)->getLine() + 1);
  antlr::ASTPair tree;
  // The function node is put over parameters, outputs and body in that order; parameters or
  // outputs stay empty RefASTs when absent.
  Link(tree, {function, parameters, outputs, body});
  returnAST = tree.root;
}

void NumoraParser::singleOutput() {
  returnAST = antlr::RefAST();
  antlr::RefAST output;
  // Brackets are dropped: "[y] =" and "y =" both return just the name node.
  if (LA(1) == LBRACKET) {
    MatchOpenBracket();
    output = Node(LT(1));
    match(IDENTIFIER);
    MatchCloseBracket();
  } else if (LA(1) == IDENTIFIER) {
    output = Node(LT(1));
    match(IDENTIFIER);
  } else {
    NoViable();
  }
  match(ASSIGN);
  returnAST = output;
}

void NumoraParser::singleParameter() {
  returnAST = antlr::RefAST();
  match(LPAREN);
  antlr::RefAST parameter = Node(LT(1));
  match(IDENTIFIER);
  match(RPAREN);
  headerEnd();
  returnAST = parameter;
}

void NumoraParser::statementList() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  while (In(statementStart, LA(1))) {
    statement();
    Add(tree, returnAST);
  }
  if (!guessing()) Wrap(tree, Node(STATEMENT_LIST, "[STAT_LST]"));
  returnAST = tree.root;
}

// Keywords pick their own rule. Otherwise the assignment forms are guessed in order, and anything
// starting like an operand becomes an expression statement. After that, the statement's end token
// is read.
void NumoraParser::statement() {
  NestingGuard nested(*this);
  returnAST = antlr::RefAST();
  const int la1 = LA(1);
  const int la2 = LA(2);
  switch (la1) {
    case FOR: forStatement(); break;
    case WHILE: whileStatement(); break;
    case IF: ifStatement(); break;
    case SWITCH: switchStatement(); break;
    case BREAK:
    case CONTINUE:
    case RETURN: jumpStatement(); break;
    default: {
      const bool assignLookahead = la1 == IDENTIFIER && (la2 == ASSIGN || la2 == LPAREN);
      const bool bracketLookahead =
          la1 == LBRACKET && (la2 == IDENTIFIER || la2 == COMMA || la2 == NEWLINE);
      // Each guess ends with the "=" it needs, tested rather than matched, and answers false
      // where a test of the next token already tells that a match would fail (see Guess).
      if (assignLookahead && Guess(kStatementAssign, [this] {
            match(IDENTIFIER);
            if (LA(1) == LPAREN) singleArgument();
            return LA(1) == ASSIGN;
          })) {
        assignment();
      } else if (assignLookahead && Guess(kStatementAssignList, [this] {
                   match(IDENTIFIER);
                   antlr::ASTPair unused;
                   return (LA(1) != LPAREN || Arguments(unused)) && LA(1) == ASSIGN;
                 })) {
        assignment();
      } else if (bracketLookahead && Guess(kStatementBracketed, [this] {
                   MatchOpenBracket();
                   assignmentTarget();
                   if (!SeparatorsBeforeClose()) return false;
                   match(RBRACKET);
                   return LA(1) == ASSIGN;
                 })) {
        bracketedAssignment();
      } else if (bracketLookahead && Guess(kStatementMulti, [this] {
                   antlr::ASTPair unused;
                   TargetList(unused);
                   return LA(1) == ASSIGN;
                 })) {
        multiAssignment();
      } else if (In(operandStart, la1) && In(statementSecond, la2)) {
        expressionStatement();
      } else {
        NoViable();
      }
    }
  }
  antlr::RefAST root = returnAST;
  const int end = LA(1);
  if (end == SEMICOLON) {
    match(SEMICOLON);
  } else if (end == antlr::Token::EOF_TYPE || end == COMMA || end == NEWLINE) {
    match(end);
    if (!guessing()) AsQvon(root)->setDisplayFlag(1);
  } else {
    NoViable();
  }
  Terminators();
  returnAST = root;
}

void NumoraParser::KeywordBody(antlr::ASTPair& tree) {
  Terminators();
  statementList();
  Add(tree, returnAST);
}

void NumoraParser::forStatement() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  antlr::RefAST loop = Node(LT(1));
  // Accepts both "for i = e" and "for (i = e)".
  const bool parenthesised = LA(2) == LPAREN;
  if (LA(2) != LPAREN && LA(2) != IDENTIFIER) NoViable();
  MakeRoot(tree, loop);
  match(FOR);
  if (parenthesised) match(LPAREN);
  antlr::RefToken variable = LT(1);
  match(IDENTIFIER);
  match(ASSIGN);
  expression();
  Add(tree, returnAST);
  if (parenthesised) match(RPAREN);
  Terminators();
  if (!guessing()) {
    // The FOR node's text is replaced with the loop variable's name, giving FOR(i) over the range
    // expression and the body.
    loop->setText(variable->getText());
    // Pushed before the body, so a break or continue inside it is accepted, and popped once the
    // body is parsed.
    loopStack->push_back(true);
  }
  statementList();
  Add(tree, returnAST);
  if (!guessing() && !loopStack->empty()) loopStack->pop_back();
  match(END);
  returnAST = tree.root;
}

void NumoraParser::whileStatement() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  MakeRoot(tree, Node(LT(1)));
  match(WHILE);
  expression();
  Add(tree, returnAST);
  Terminators();
  if (!guessing()) loopStack->push_back(true);
  statementList();
  Add(tree, returnAST);
  if (!guessing() && !loopStack->empty()) loopStack->pop_back();
  match(END);
  returnAST = tree.root;
}

// "if" and "switch": the keyword as root and its expression; then, per branch keyword, its
// expression and body; then the body of the fallback keyword, if any; then "end".
void NumoraParser::BranchingStatement(int32 keyword, bool headBody, int32 branch,
                                      int32 fallback) {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  MakeRoot(tree, Node(LT(1)));
  match(keyword);
  expression();
  Add(tree, returnAST);
  // An "if" body follows its condition directly. A switch expects only line ends there, before its
  // first case, so a case value and its body become sibling children of the root.
  if (headBody) {
    KeywordBody(tree);
  } else {
    Terminators();
  }
  while (LA(1) == branch) {
    match(branch);
    expression();
    Add(tree, returnAST);
    KeywordBody(tree);
  }
  if (LA(1) == fallback) {
    match(fallback);
    KeywordBody(tree);
  } else if (LA(1) != END) {
    NoViable();
  }
  match(END);
  returnAST = tree.root;
}

void NumoraParser::ifStatement() { BranchingStatement(IF, true, ELSEIF, ELSE); }
void NumoraParser::switchStatement() { BranchingStatement(SWITCH, false, CASE, OTHERWISE); }

void NumoraParser::jumpKeyword() {
  returnAST = antlr::RefAST();
  const int t = LA(1);
  if (t != BREAK && t != CONTINUE && t != RETURN) NoViable();
  antlr::RefAST keyword = Node(LT(1));
  match(t);
  returnAST = keyword;
}

void NumoraParser::jumpStatement() {
  jumpKeyword();
  if (guessing()) return;
  QvonAST* keyword = AsQvon(returnAST);
  const std::string text = keyword->getText();
  // A missing stack and an empty stack both count as outside a loop; return is allowed anywhere.
  if ((text == "break" || text == "continue") && (!loopStack || loopStack->empty())) {
    throw QvonException(text + " used without a loop", keyword->getLine(), keyword->getColumn(),
                        kJumpOutsideLoopCode);
  }
  // The jump becomes a COMMAND node whose text is the keyword.
  antlr::RefAST command = Node(COMMAND, text);
  AsQvon(command)->setLine(keyword->getLine());
  returnAST = command;
}

// The target name is the root, with an optional index expression or argument list below it;
// without indices, the next token must be in targetFollow.
void NumoraParser::assignmentTarget() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  antlr::RefAST name = Node(LT(1));
  MakeRoot(tree, name);
  match(IDENTIFIER);
  const bool parenthesised = LA(1) == LPAREN && In(argumentStart, LA(2));
  if (parenthesised && Guess(kTargetSingleArgument, [this] { return ArgumentTrial(RPAREN); })) {
    singleArgument();
    Add(tree, returnAST);
  } else if (parenthesised && Guess(kTargetArgumentList, [this] { return ArgumentTrial(COMMA); })) {
    argumentList();
    Add(tree, returnAST);
  } else if (!In(targetFollow, LA(1))) {
    NoViable();
  }
  returnAST = tree.root;
}

// The tail shared by the assignments: "=" as root over the kept target and the expression.
void NumoraParser::AssignExpressionTo(antlr::RefAST target) {
  antlr::ASTPair tree;
  antlr::RefAST assign = Node(LT(1));
  match(ASSIGN);
  expression();
  antlr::RefAST value = returnAST;
  Link(tree, {assign, target, value});
  returnAST = tree.root;
}

void NumoraParser::assignment() {
  returnAST = antlr::RefAST();
  assignmentTarget();
  AssignExpressionTo(returnAST);
}

// Brackets are dropped, so "[x] = e" builds the same tree as "x = e".
void NumoraParser::bracketedAssignment() {
  returnAST = antlr::RefAST();
  MatchOpenBracket();
  assignmentTarget();
  antlr::RefAST target = returnAST;
  if (LA(1) == COMMA && IsCloseOrSeparator(LA(2))) {
    elementSeparator();
  } else if (!(IsCloseOrSeparator(LA(1)) && In(targetFollow, LA(2)))) {
    NoViable();
  }
  MatchCloseBracket();
  AssignExpressionTo(target);
}

// "[" two or more targets "]", each target appended to the tree.
void NumoraParser::TargetList(antlr::ASTPair& tree) {
  MatchOpenBracket();
  assignmentTarget();
  Add(tree, returnAST);
  int more = 0;
  while (LA(1) == COMMA && (LA(2) == IDENTIFIER || LA(2) == COMMA)) {
    elementSeparator();
    assignmentTarget();
    Add(tree, returnAST);
    ++more;
  }
  // A single bracketed target is rejected here, since bracketedAssignment parses it.
  if (more == 0) NoViable();
  MatchCloseBracket();
}

// "=" becomes the root over all targets, then over the call; the right side must be a single call.
// Example: "[a, b] = size(m)" gives "=" over a, b and FUNCTION_1_N size.
void NumoraParser::multiAssignment() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  TargetList(tree);
  MakeRoot(tree, Node(LT(1)));
  match(ASSIGN);
  multiOutputReference();
  Add(tree, returnAST);
  returnAST = tree.root;
}

void NumoraParser::expressionStatement() {
  returnAST = antlr::RefAST();
  antlr::ASTPair tree;
  emptyRule();
  // An expression statement is stored as an assignment to an IDENTIFIER with empty text, so f(3)
  // becomes "=" over that empty name and the call; the "=" takes the value's line.
  antlr::RefAST target = Node(IDENTIFIER, "");
  expression();
  antlr::RefAST value = returnAST;
  if (!guessing()) {
    antlr::RefAST assign = Node(ASSIGN, "=");
    AsQvon(assign)->setLine(AsQvon(value)->getLine());
    Link(tree, {assign, target, value});
  }
  returnAST = tree.root;
}

}  // namespace numora
