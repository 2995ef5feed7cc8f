// NumoraTokenFilter: a three-token window over the lexer and the rules that rewrite it.
#include "tokenfilter.h"

#include "tokentypes.h"

namespace numora {
namespace {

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

NumoraTokenFilter::NumoraTokenFilter(antlr::TokenStream& input) : input_(input) {}

void NumoraTokenFilter::Shift() {
  if (!filled_) {
    current_ = input_.nextToken();
    next_ = input_.nextToken();
    afterNext_ = input_.nextToken();
    filled_ = true;
    return;
  }
  current_ = next_;
  next_ = afterNext_ ? afterNext_ : input_.nextToken();
  afterNext_ = input_.nextToken();
}

antlr::RefToken NumoraTokenFilter::nextToken() {
  Shift();
  WhitespaceRule();
  CommentRule();
  if (Type(current_) == ELLIPSIS) {
    Shift();
    WhitespaceRule();
  }
  const int type = Type(current_);
  previousWasOperator_ = IsBinaryOperator(type);
  switch (type) {
    case LBRACKET:
      bracketStack_.push_back(true);
      break;
    case RBRACKET:
      if (!bracketStack_.empty()) bracketStack_.pop_back();
      break;
    case LPAREN:
      bracketStack_.push_back(false);
      parenStack_.push_back(true);
      break;
    case RPAREN:
      if (!bracketStack_.empty()) bracketStack_.pop_back();
      if (!parenStack_.empty()) parenStack_.pop_back();
      break;
    case END:
      if (!parenStack_.empty() && parenStack_.back()) {
        current_->setType(IDENTIFIER);
        current_->setText("1end");
      }
      break;
    default:
      break;
  }
  if (!functionFile_) functionFile_ = type == FUNCTION;
  return current_;
}

void NumoraTokenFilter::WhitespaceRule() {
  if (Type(current_) != WSPACE) return;
  while (Type(next_) == WSPACE) Shift();
  if (bracketStack_.empty() || !bracketStack_.back()) {
    Shift();
    return;
  }
  const int nextType = Type(next_);
  if (nextType == PLUS || nextType == MINUS) {
    if (Type(afterNext_) == WSPACE) {
      Shift();
      previousWasOperator_ = true;
    } else {
      current_->setType(COMMA);
    }
  } else if (IsBinaryOperator(nextType)) {
    Shift();
    previousWasOperator_ = true;
  } else if (previousWasOperator_) {
    Shift();
    previousWasOperator_ = false;
  } else {
    current_->setType(COMMA);
  }
}

void NumoraTokenFilter::CommentRule() {
  if (Type(current_) != COMMENT) return;
  if (commentTaken_) {
    while (Type(current_) == COMMENT) Shift();
    return;
  }
  do {
    comment_ += current_->getText();
    if (Type(afterNext_) == COMMENT) {
      Shift();
      comment_ += current_->getText();
    }
    Shift();
  } while (Type(current_) == COMMENT);
  commentTaken_ = true;
  WhitespaceRule();
  CommentRule();
}

}  // namespace numora
