// NumoraLexer: token types and texts, positions, the quote decision and lexical errors.
#include <gtest/gtest.h>

#include <sstream>

#include "lexer.h"
#include "parse_support.h"
#include "tokentypes.h"

namespace numora::testing {
namespace {

// One script and the token types and texts the lexer must give for it.
struct LexCase {
  const char* script;
  std::vector<Lexeme> tokens;  // without the final EOF
};

// The quote decision: after an identifier, a closing bracket or parenthesis, or another transpose,
// a quote is CONJTRANS. After a space, "=" or at the start it opens a string, and a doubled quote
// stays inside the string's text. A dot after digits belongs to the number only if no operator
// character follows, so "2./4" gives 2 and "./" while "3." is one NUMBER.
const LexCase kCases[] = {
    {"x = y'", {{IDENTIFIER, "x"}, {WSPACE, " "}, {ASSIGN, "="}, {WSPACE, " "},
                {IDENTIFIER, "y"}, {CONJTRANS, "'"}}},
    {"s='it''s'", {{IDENTIFIER, "s"}, {ASSIGN, "="}, {STRING, "'it''s'"}}},
    {"''", {{STRING, "''"}}},
    {"'a\nb'", {{STRING, "'a\nb'"}}},
    {"[1 2]'", {{LBRACKET, "["}, {NUMBER, "1"}, {WSPACE, " "}, {NUMBER, "2"},
                {RBRACKET, "]"}, {CONJTRANS, "'"}}},
    {"a''", {{IDENTIFIER, "a"}, {CONJTRANS, "'"}, {CONJTRANS, "'"}}},
    {"f(1)'", {{IDENTIFIER, "f"}, {LPAREN, "("}, {NUMBER, "1"}, {RPAREN, ")"}, {CONJTRANS, "'"}}},
    {"disp 'x'", {{IDENTIFIER, "disp"}, {WSPACE, " "}, {STRING, "'x'"}}},
    {"1.5e-3i", {{NUMBER, "1.5e-3i"}}},
    {"3.", {{NUMBER, "3."}}},
    {".5", {{NUMBER, ".5"}}},
    {"12.25D+7j", {{NUMBER, "12.25D+7j"}}},
    {"2./4", {{NUMBER, "2"}, {EDIV, "./"}, {NUMBER, "4"}}},
    {"2.*x", {{NUMBER, "2"}, {EMULT, ".*"}, {IDENTIFIER, "x"}}},
    {"2.\\x", {{NUMBER, "2"}, {ELEFTDIV, ".\\"}, {IDENTIFIER, "x"}}},
    {"2.^x", {{NUMBER, "2"}, {EPOWER, ".^"}, {IDENTIFIER, "x"}}},
    {"a.'", {{IDENTIFIER, "a"}, {TRANS, ".'"}}},
    {"a==b<=c>=d~=e||f&&g", {{IDENTIFIER, "a"}, {EQUALS, "=="}, {IDENTIFIER, "b"}, {LEQ, "<="},
                             {IDENTIFIER, "c"}, {GEQ, ">="}, {IDENTIFIER, "d"}, {NEQ, "~="},
                             {IDENTIFIER, "e"}, {OR, "||"}, {IDENTIFIER, "f"}, {AND, "&&"},
                             {IDENTIFIER, "g"}}},
    {"~<>|&:;,*/\\^()", {{NOT, "~"}, {LESS, "<"}, {GREATER, ">"}, {EOR, "|"}, {EAND, "&"},
                         {COLON, ":"}, {SEMICOLON, ";"}, {COMMA, ","}, {MULT, "*"}, {DIV, "/"},
                         {LEFTDIV, "\\"}, {POWER, "^"}, {LPAREN, "("}, {RPAREN, ")"}}},
    {"x_1 End end", {{IDENTIFIER, "x_1"}, {WSPACE, " "}, {IDENTIFIER, "End"}, {WSPACE, " "},
                     {END, "end"}}},
    {"for if switch while try function elseif else case otherwise break catch continue return",
     {{FOR, "for"}, {WSPACE, " "}, {IF, "if"}, {WSPACE, " "}, {SWITCH, "switch"},
      {WSPACE, " "}, {WHILE, "while"}, {WSPACE, " "}, {TRY, "try"}, {WSPACE, " "},
      {FUNCTION, "function"}, {WSPACE, " "}, {ELSEIF, "elseif"}, {WSPACE, " "}, {ELSE, "else"},
      {WSPACE, " "}, {CASE, "case"}, {WSPACE, " "}, {OTHERWISE, "otherwise"}, {WSPACE, " "},
      {BREAK, "break"}, {WSPACE, " "}, {CATCH, "catch"}, {WSPACE, " "},
      {CONTINUE, "continue"}, {WSPACE, " "}, {RETURN, "return"}}},
    {"a\r\nb\n\rc\rd", {{IDENTIFIER, "a"}, {NEWLINE, "\r\n"}, {IDENTIFIER, "b"},
                         {NEWLINE, "\n\r"}, {IDENTIFIER, "c"}, {NEWLINE, "\r"}, {IDENTIFIER, "d"}}},
    {"% note\nx", {{COMMENT, "% note"}, {NEWLINE, "\n"}, {IDENTIFIER, "x"}}},
    {"a ... % note\nb", {{IDENTIFIER, "a"}, {WSPACE, " "}, {ELLIPSIS, "...% note\n"},
                         {IDENTIFIER, "b"}}},
    {"\t ", {{WSPACE, "\t"}, {WSPACE, " "}}},
    // Errors: the unexpected character and the one after it are skipped.
    {"a.b", {{IDENTIFIER, "a"}}},
    {"x # y", {{IDENTIFIER, "x"}, {WSPACE, " "}, {IDENTIFIER, "y"}}},
    {"1e+", {{PLUS, "+"}}},
    {"x='ab", {{IDENTIFIER, "x"}, {ASSIGN, "="}, {IDENTIFIER, "b"}}},
    {"..x", {{IDENTIFIER, "x"}}},
    {"... y", {{IDENTIFIER, "y"}}},
    {"\x80\x81z", {{IDENTIFIER, "z"}}},
};

TEST(Lexer, TokensOfEachRule) {
  for (const LexCase& c : kCases) {
    SCOPED_TRACE(c.script);
    std::vector<Lexeme> expected = c.tokens;
    // The lexer ends every stream with an EOF of empty text, so it is appended here instead of
    // being repeated in each case.
    expected.push_back({EOF_, ""});
    EXPECT_EQ(LexerTokens(c.script), expected);
  }
}

// Positions: a tab moves to the next stop of 8, a continuation keeps the line going without a
// NEWLINE token, skipped characters still count.
TEST(Lexer, LinesAndColumns) {
  // index counts tokens from 0, including WSPACE and NEWLINE tokens.
  struct Position {
    const char* script;
    int32 index;  // of the token
    int32 line, column;
  };
  const Position kPositions[] = {
      {"\tx", 1, 1, 9},   {"ab\tx", 2, 1, 9}, {"a\nb", 2, 2, 1},  {"a ... \nb", 3, 2, 1},
      {"x#\ny", 1, 1, 4}, {"'a\nb' c", 2, 1, 7}, {"a\r\n\n  b", 4, 3, 2},
  };
  for (const Position& p : kPositions) {
    SCOPED_TRACE(p.script);
    std::ostringstream errors;
    const std::string s = p.script;
    NumoraLexer lexer(new ScriptInput(reinterpret_cast<const uint8*>(s.data()), s.size()), errors);
    antlr::RefToken t;
    // Takes index + 1 tokens, so t ends as the token numbered index.
    for (int32 i = 0; i <= p.index; ++i) t = lexer.nextToken();
    EXPECT_EQ(t->getLine(), p.line);
    EXPECT_EQ(t->getColumn(), p.column);
  }
}

TEST(Lexer, ReportsUnexpectedCharactersAndGoesOn) {
  std::ostringstream errors;
  const std::string s = "x # y\n1e+";
  NumoraLexer lexer(new ScriptInput(reinterpret_cast<const uint8*>(s.data()), s.size()), errors);
  while (lexer.nextToken()->getType() != EOF_) {
  }
  EXPECT_EQ(errors.str(), "line 1:3: unexpected char: '#'\nline 2:1: unexpected char: '1'\n");
  // Every request after the end gives EOF again.
  EXPECT_EQ(lexer.nextToken()->getType(), EOF_);
  EXPECT_EQ(lexer.nextToken()->getText(), "");
}

}  // namespace
}  // namespace numora::testing
