// NumoraLexer: rule choice by the first characters, the quote decision and the error policy.
#include "lexer.h"

#include <antlr/CharStreamIOException.hpp>
#include <antlr/MismatchedCharException.hpp>
#include <antlr/NoViableAltForCharException.hpp>
#include <antlr/TokenStreamIOException.hpp>

#include "parsearena.h"
#include "tokentypes.h"

namespace numora {
namespace {

bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsLineEnd(int c) { return c == '\n' || c == '\r'; }
// EOF and the bytes 0 to 2 fall outside, so a string or comment stops at them.
bool InVocabulary(int c) { return c >= 3 && c <= 255; }

constexpr struct {
  std::string_view text;
  int32 type;
} kKeywords[] = {
    {"for", FOR},         {"if", IF},         {"switch", SWITCH},     {"while", WHILE},
    {"try", TRY},         {"function", FUNCTION}, {"end", END},       {"elseif", ELSEIF},
    {"else", ELSE},       {"case", CASE},     {"otherwise", OTHERWISE}, {"break", BREAK},
    {"catch", CATCH},     {"continue", CONTINUE}, {"return", RETURN},
};

// The literal table's type for an identifier's text: a keyword's, or IDENTIFIER.
int32 IdentifierType(std::string_view text) {
  // Every keyword has 2 ("if") to 9 ("otherwise") letters, so other lengths skip the search.
  if (text.size() < 2 || text.size() > 9) return IDENTIFIER;
  for (const auto& k : kKeywords)
    if (text == k.text) return k.type;
  return IDENTIFIER;
}

}  // namespace

antlr::RefToken NumoraToken::Make() { return antlr::RefToken(new NumoraToken()); }

NumoraLexer::NumoraLexer(ScriptInput* input, std::ostream& errors)
    : antlr::CharScanner(input, true),
      input_(*input),
      state_(*inputState.get()),
      tokens_(ParseArena::Current() ? &ParseArena::Current()->Pool<NumoraTokenPool>() : nullptr),
      errors_(errors) {
  for (const auto& k : kKeywords) literals[std::string(k.text)] = k.type;
  setTokenObjectFactory(&NumoraToken::Make);
}

antlr::RefToken NumoraLexer::nextToken() {
  for (;;) {
    // The start is taken afresh on each pass, so a pass after an error report begins where that
    // report left the input.
    state_.tokenStartLine = state_.line;
    state_.tokenStartColumn = state_.column;
    const size_t start = input_.Position();
    try {
      int32 type = ScanToken();
      std::string_view matched = input_.Since(start);
      NumoraToken* token;
      if (type == ELLIPSIS) {
        // The blanks and tabs after the three full stops are not part of the text.
        std::string_view rest = input_.Since(ellipsisResume_);
        token = NewToken(type, matched.substr(0, 3), state_.tokenStartLine,
                         state_.tokenStartColumn);
        token->AppendText(rest);
      } else {
        // Only an identifier's text can be a keyword.
        if (type == IDENTIFIER) type = IdentifierType(matched);
        token = NewToken(type, matched, state_.tokenStartLine, state_.tokenStartColumn);
      }
      _returnToken = antlr::RefToken(token);
      return _returnToken;
    } catch (antlr::NoViableAltForCharException& e) {
      // An unexpected first character, already consumed: it and the next one are lost.
      ReportUnexpected(e);
    } catch (antlr::RecognitionException&) {
      // A rule that failed after it began: its first character is the unexpected one.
      input_.Seek(start);
      // The failed rule may have moved the column and, through Newline, the line; both go back so
      // the report and the retry use the token's start.
      state_.line = state_.tokenStartLine;
      state_.column = state_.tokenStartColumn;
      antlr::NoViableAltForCharException e(LA(1), getFilename(), getLine(), getColumn());
      // Consuming the bad character here and once more in ReportUnexpected is what lets the loop
      // move past it instead of failing on it again.
      consume();
      ReportUnexpected(e);
    } catch (antlr::CharStreamIOException& e) {
      // Character stream failures leave as token stream failures, which CurrentParseFailure maps
      // to codes 11 and 10.
      throw antlr::TokenStreamIOException(e.io);
    } catch (antlr::CharStreamException& e) {
      throw antlr::TokenStreamException(e.getMessage());
    }
  }
}

NumoraToken* NumoraLexer::NewToken(int type, std::string_view text, int line, int column) {
  if (!tokens_) return new NumoraToken(type, text, line, column);
  // A pooled token that nothing references is reset and reused before the pool makes another.
  if (NumoraToken* token = tokens_->Unreferenced()) {
    token->Reset(type, text, line, column);
    return token;
  }
  return tokens_->Make(type, text, line, column);
}

void NumoraLexer::ReportUnexpected(const antlr::RecognitionException& e) {
  errors_ << e.toString() << '\n';
  consume();
}

void NumoraLexer::Fail() {
  throw antlr::RecognitionException("unexpected character in token", getFilename(), getLine(),
                                    getColumn());
}

int32 NumoraLexer::ScanToken() {
  const int c = LA(1);
  switch (c) {
    case '%': Comment(); return COMMENT;
    case ' ':
    case '\t':
      consume();
      // After a blank a quote opens a string: in "x 'a'" the quote starts STRING, while in "x'"
      // QuoteFollows has cleared the flag and it is CONJTRANS.
      ctrans_off = true;
      return WSPACE;
    case '\n':
    case '\r': Newline(); return NEWLINE;
    case '+': consume(); return PLUS;
    case '-': consume(); return MINUS;
    case ':': consume(); return COLON;
    case ';': consume(); return SEMICOLON;
    case ',': consume(); return COMMA;
    case '*': consume(); return MULT;
    case '/': consume(); return DIV;
    case '\\': consume(); return LEFTDIV;
    case '^': consume(); return POWER;
    case '[': consume(); return LBRACKET;
    case '(': consume(); return LPAREN;
    case ']':
      consume();
      // A quote right after a closing bracket or parenthesis is a transpose, as in "(a)'".
      QuoteFollows();
      return RBRACKET;
    case ')':
      consume();
      QuoteFollows();
      return RPAREN;
    default: break;
  }
  if (IsLetter(c)) {
    consume();
    while (IsLetter(LA(1)) || IsDigit(LA(1)) || LA(1) == '_') consume();
    QuoteFollows();
    return IDENTIFIER;
  }
  const int c2 = LA(2);
  // A quote with the flag set but followed by EOF or a byte below 3 is neither string nor
  // transpose and ends as an unexpected character.
  if (c == '\'' && ctrans_off && InVocabulary(c2)) {
    String();
    return STRING;
  }
  // ".." always goes to Ellipsis, which fails without a third full stop; nextToken then reports
  // the first '.'.
  if (c == '.' && c2 == '.') {
    Ellipsis();
    return ELLIPSIS;
  }
  if (c == '.') {
    int32 type = 0;
    switch (c2) {
      case '*': type = EMULT; break;
      case '/': type = EDIV; break;
      case '\\': type = ELEFTDIV; break;
      case '\'': type = TRANS; break;
      case '^': type = EPOWER; break;
      default: break;
    }
    if (type) {
      consume();
      consume();
      return type;
    }
  }
  static constexpr struct {
    char first, second;
    int32 type;
  } kPairs[] = {{'=', '=', EQUALS}, {'<', '=', LEQ}, {'>', '=', GEQ},
                {'~', '=', NEQ},    {'|', '|', OR},  {'&', '&', AND}};
  for (const auto& p : kPairs) {
    if (c == p.first && c2 == p.second) {
      consume();
      consume();
      return p.type;
    }
  }
  // Any other '.' reaches Number, and Mantissa fails unless a digit follows it.
  if (c == '.' || IsDigit(c)) {
    Number();
    QuoteFollows();
    return NUMBER;
  }
  if (c == '=') {
    consume();
    ctrans_off = true;
    return ASSIGN;
  }
  if (c == '~') {
    consume();
    return NOT;
  }
  if (c == '\'' && !ctrans_off) {
    consume();
    // The flag stays clear only when another quote follows, so "x''" is two transposes.
    ctrans_off = LA(1) != '\'';
    return CONJTRANS;
  }
  switch (c) {
    case '<': consume(); return LESS;
    case '>': consume(); return GREATER;
    case '|': consume(); return EOR;
    case '&': consume(); return EAND;
    default: break;
  }
  // Reached only when no rule above matched; EOF gives the end-of-stream token.
  if (c == EOF_CHAR) return antlr::Token::EOF_TYPE;
  antlr::NoViableAltForCharException e(c, getFilename(), getLine(), getColumn());
  consume();
  throw e;
}

void NumoraLexer::Digits() {
  if (!IsDigit(LA(1))) Fail();
  while (IsDigit(LA(1))) consume();
}

void NumoraLexer::Mantissa() {
  const int c = LA(1);
  const int c2 = LA(2);
  unsigned afterDigits = 1;
  while (IsDigit(LA(afterDigits))) ++afterDigits;
  if (IsDigit(c) && (c2 == '.' || IsDigit(c2)) && LA(afterDigits) == '.' &&
      IsDigit(LA(afterDigits + 1))) {
    Digits();
    consume();
    Digits();
    return;
  }
  if (c == '.' && IsDigit(c2)) {
    consume();
    Digits();
    return;
  }
  if (IsDigit(c)) {
    const int op = LA(afterDigits + 1);
    // In "3.*x" the '.' belongs to ".*" and is left for EMULT; in "3." with no such operator it
    // joins the number.
    const bool elementOperator =
        LA(afterDigits) == '.' && (op == '/' || op == '\\' || op == '*' || op == '^');
    Digits();
    if (!elementOperator && LA(1) == '.') consume();
    return;
  }
  Fail();
}

void NumoraLexer::Exponent() {
  consume();
  // The sign is optional but a digit must follow, so "1e+x" fails the whole number and nextToken
  // reports its first character.
  if (LA(1) == '+' || LA(1) == '-') consume();
  Digits();
}

void NumoraLexer::Number() {
  Mantissa();
  const int c = LA(1);
  if (c == 'D' || c == 'E' || c == 'd' || c == 'e') Exponent();
  // An i or j suffix marks an imaginary number.
  if (LA(1) == 'i' || LA(1) == 'j') consume();
}

void NumoraLexer::String() {
  consume();
  for (;;) {
    // A doubled quote stays inside the string as two characters; a lone quote or a character
    // outside the vocabulary ends the loop.
    if (LA(1) == '\'' && LA(2) == '\'') {
      consume();
      consume();
    } else if (LA(1) != '\'' && InVocabulary(LA(1))) {
      consume();
    } else {
      break;
    }
  }
  // When the loop stopped at EOF or a byte below 3, match fails and nextToken reports the opening
  // quote.
  match('\'');
}

void NumoraLexer::Ellipsis() {
  if (LA(3) != '.') Fail();
  consume();
  consume();
  consume();
  while (LA(1) == ' ' || LA(1) == '\t') consume();
  // Set before the comment, so the comment and the line end stay in the token's text while the
  // blanks are dropped.
  ellipsisResume_ = input_.Position();
  if (LA(1) == '%') Comment();
  // Only blanks and a comment may follow the full stops; the line end is then consumed as part of
  // the token.
  if (!IsLineEnd(LA(1))) Fail();
  Newline();
}

void NumoraLexer::Newline() {
  const int c = LA(1);
  const int c2 = LA(2);
  consume();
  // "\r\n" or "\n\r" counts as one line end, but "\n\n" counts as two because the pair needs two
  // different characters.
  if ((c == '\r' && c2 == '\n') || (c == '\n' && c2 == '\r')) consume();
  newline();
}

void NumoraLexer::Comment() {
  consume();
  while (InVocabulary(LA(1)) && !IsLineEnd(LA(1))) consume();
}

}  // namespace numora
