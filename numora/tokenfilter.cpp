// NumoraTokenFilter: a three-token window over the lexer and the rules that rewrite it.
#include "tokenfilter.h"

#include "tokentypes.h"

namespace numora {
namespace {

// Blanks inside brackets next to these are dropped instead of separating elements; the transposes
// and NOT are not among them.
bool IsBinaryOperator(int type) {
  switch (type) {
    case OR: case AND: case EOR: case EAND: case LESS: case LEQ: case GREATER: case GEQ:
    case EQUALS: case NEQ: case COLON: case PLUS: case MULT: case DIV: case EMULT: case EDIV:
    case LEFTDIV: case ELEFTDIV: case EPOWER: case POWER: case MINUS:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Holds the input by reference, so the lexer must outlive the filter.
NumoraTokenFilter::NumoraTokenFilter(antlr::TokenStream& input) : input_(input) {}

void NumoraTokenFilter::Shift() {
  // The first call reads three tokens, so the first nextToken returns the lexer's first token with
  // two more already in view.
  if (!filled_) {
    for (antlr::RefToken& slot : window_) slot = input_.nextToken();
    filled_ = true;
    return;
  }
  // The next token becomes the current one, the one after it the next; the place of the old
  // current one takes a fresh token.
  at_ = at_ == 2 ? 0 : at_ + 1;
  if (!Next()) Next() = input_.nextToken();
  AfterNext() = input_.nextToken();
}

antlr::RefToken NumoraTokenFilter::nextToken() {
  Shift();
  WhitespaceRule();
  CommentRule();
  // A continuation is dropped and the blank after it is handled again, so inside brackets that
  // blank still separates elements.
  if (Type(Current()) == ELLIPSIS) {
    Shift();
    WhitespaceRule();
  }
  const int type = Type(Current());
  // Taken from the token actually handed out, so a blank right after a binary operator inside
  // brackets is dropped on the next call.
  previousWasOperator_ = IsBinaryOperator(type);
  switch (type) {
    case LBRACKET:
      bracketStack_.push_back(true);
      break;
    case RBRACKET:
      if (!bracketStack_.empty()) bracketStack_.pop_back();
      break;
    // A "(" hides the enclosing bracket, so the blank in "[f(a b) c]" does not split the call's
    // arguments into matrix elements.
    case LPAREN:
      bracketStack_.push_back(false);
      parenStack_.push_back(true);
      break;
    case RPAREN:
      if (!bracketStack_.empty()) bracketStack_.pop_back();
      if (!parenStack_.empty()) parenStack_.pop_back();
      break;
    // parenStack_ only ever pushes true, so its top is true while any "(" is open, even inside a
    // "[" within it.
    case END:
      if (!parenStack_.empty() && parenStack_.back()) {
        Current()->setType(IDENTIFIER);
        Current()->setText("1end");
      }
      break;
    default:
      break;
  }
  if (!functionFile_) functionFile_ = type == FUNCTION;
  return Current();
}

// Runs of blanks collapse to one, which is dropped outside brackets. Inside brackets the checks
// run in order, so in "[a + -b]" the sign check turns the blank after + into a comma before the
// after-operator check is reached.
void NumoraTokenFilter::WhitespaceRule() {
  if (Type(Current()) != WSPACE) return;
  while (Type(Next()) == WSPACE) Shift();
  if (bracketStack_.empty() || !bracketStack_.back()) {
    Shift();
    return;
  }
  const int nextType = Type(Next());
  if (nextType == PLUS || nextType == MINUS) {
    if (Type(AfterNext()) == WSPACE) {
      Shift();
      previousWasOperator_ = true;
    } else {
      Current()->setType(COMMA);
    }
  } else if (IsBinaryOperator(nextType)) {
    Shift();
    previousWasOperator_ = true;
  } else if (previousWasOperator_) {
    Shift();
    previousWasOperator_ = false;
  } else {
    Current()->setType(COMMA);
  }
}

// The first comment run goes into comment_, together with the single token between two comments;
// afterwards commentTaken_ makes every later run vanish.
void NumoraTokenFilter::CommentRule() {
  if (Type(Current()) != COMMENT) return;
  if (commentTaken_) {
    while (Type(Current()) == COMMENT) Shift();
    return;
  }
  do {
    comment_ += Current()->getText();
    if (Type(AfterNext()) == COMMENT) {
      Shift();
      comment_ += Current()->getText();
    }
    Shift();
  } while (Type(Current()) == COMMENT);
  commentTaken_ = true;
  // Gives the token after the run the same blank and comment handling as any other token.
  WhitespaceRule();
  CommentRule();
}

}  // namespace numora
