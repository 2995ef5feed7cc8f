// NumoraTokenFilter: whitespace in and out of brackets, comments, continuations, "end" inside
// parentheses, the function-file flag.
#include <gtest/gtest.h>

#include <sstream>

#include "lexer.h"
#include "parse_support.h"
#include "tokenfilter.h"
#include "tokentypes.h"

namespace numora::testing {
namespace {

// The type of each token the filter hands out for the script, ending with EOF, which the expected
// lists below add for themselves.
std::vector<int32> Types(std::string_view script) {
  std::vector<int32> types;
  for (const Lexeme& l : FilteredTokens(script)) types.push_back(l.type);
  return types;
}

struct FilterCase {
  const char* script;
  std::vector<int32> types;  // without the final EOF
};

// Inside brackets a blank becomes COMMA unless it sits next to a binary operator; before + or - it
// becomes COMMA only when no blank follows the sign, as in "[a -b]". A comma followed by a blank
// gives two commas. A continuation is dropped, and the blank after it still separates inside
// brackets. "end" is renamed only inside parentheses, and stray closers empty the stacks without
// spoiling a later "[".
const FilterCase kCases[] = {
    {"[1 2 3]", {LBRACKET, NUMBER, COMMA, NUMBER, COMMA, NUMBER, RBRACKET}},
    {"[1, 2]", {LBRACKET, NUMBER, COMMA, COMMA, NUMBER, RBRACKET}},
    {"[a - b]", {LBRACKET, IDENTIFIER, MINUS, IDENTIFIER, RBRACKET}},
    {"[a -b]", {LBRACKET, IDENTIFIER, COMMA, MINUS, IDENTIFIER, RBRACKET}},
    {"[a- b]", {LBRACKET, IDENTIFIER, MINUS, IDENTIFIER, RBRACKET}},
    {"[a + -b]", {LBRACKET, IDENTIFIER, PLUS, COMMA, MINUS, IDENTIFIER, RBRACKET}},
    {"[a * b]", {LBRACKET, IDENTIFIER, MULT, IDENTIFIER, RBRACKET}},
    {"[a    b]", {LBRACKET, IDENTIFIER, COMMA, IDENTIFIER, RBRACKET}},
    {"[a' b']", {LBRACKET, IDENTIFIER, CONJTRANS, COMMA, IDENTIFIER, CONJTRANS, RBRACKET}},
    {"[f(a b) c]", {LBRACKET, IDENTIFIER, LPAREN, IDENTIFIER, IDENTIFIER, RPAREN, COMMA,
                    IDENTIFIER, RBRACKET}},
    {"f(a b)", {IDENTIFIER, LPAREN, IDENTIFIER, IDENTIFIER, RPAREN}},
    {"x = 1 % note", {IDENTIFIER, ASSIGN, NUMBER}},
    {"a ...\n b", {IDENTIFIER, IDENTIFIER}},
    {"[a ...\n b]", {LBRACKET, IDENTIFIER, COMMA, COMMA, IDENTIFIER, RBRACKET}},
    {"x(end)", {IDENTIFIER, LPAREN, IDENTIFIER, RPAREN}},
    {"[a end]", {LBRACKET, IDENTIFIER, COMMA, END, RBRACKET}},
    {"x) end", {IDENTIFIER, RPAREN, END}},
    {"]] [a b]", {RBRACKET, RBRACKET, LBRACKET, IDENTIFIER, COMMA, IDENTIFIER, RBRACKET}},
};

TEST(TokenFilter, WhitespaceCommentsAndEnd) {
  for (const FilterCase& c : kCases) {
    SCOPED_TRACE(c.script);
    std::vector<int32> expected = c.types;
    expected.push_back(EOF_);
    EXPECT_EQ(Types(c.script), expected);
  }
}

// Tokens x ( [ 1 , 1end ] ) EOF: index 5 is the renamed end, renamed because a "[" inside a "("
// leaves the parenthesis mark on top of parenStack_.
TEST(TokenFilter, EndInsideParenthesesBecomesTheNameOneEnd) {
  const std::vector<Lexeme> tokens = FilteredTokens("x([1 end])");
  ASSERT_EQ(tokens.size(), 9u);
  EXPECT_EQ(tokens[5], (Lexeme{IDENTIFIER, "1end"}));
}

struct Filtered {
  std::vector<Lexeme> tokens;
  std::string comment;
  bool functionFile;
};

// Drives a filter over a fresh lexer, so the comment and the function-file flag can be read after
// every token has been taken.
Filtered Filter(std::string_view script) {
  std::ostringstream errors;
  NumoraLexer lexer(new ScriptInput(reinterpret_cast<const uint8*>(script.data()), script.size()),
                    errors);
  NumoraTokenFilter filter(lexer);
  Filtered out;
  for (;;) {
    antlr::RefToken t = filter.nextToken();
    out.tokens.push_back({t->getType(), t->getText()});
    if (t->getType() == EOF_) break;
  }
  // Requests after the end keep giving EOF.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(filter.nextToken()->getType(), EOF_);
  // Read only after the loop, because both build up as tokens are handed out.
  out.comment = filter.comment();
  out.functionFile = filter.functionFile();
  return out;
}

TEST(TokenFilter, LeadingCommentBlock) {
  struct CommentCase {
    const char* script;
    const char* comment;
    std::vector<int32> types;
  };
  // Only the first run of comment lines is kept, joined by the line end between them, which is
  // then not handed out as a token. An indented comment or a blank line ends the run, later
  // comments are dropped, and the run need not start the script.
  const CommentCase kComments[] = {
      {"% first\n% second\nx = 1", "% first\n% second", {NEWLINE, IDENTIFIER, ASSIGN, NUMBER}},
      {"% first\r\n% second", "% first\r\n% second", {}},
      {"% one\n  % indented\nx", "% one", {NEWLINE, NEWLINE, IDENTIFIER}},
      {"x = 1 % trailing\n% next", "% trailing\n% next", {IDENTIFIER, ASSIGN, NUMBER}},
      {"% a\n\n% b", "% a", {NEWLINE, NEWLINE}},
      {"x", "", {IDENTIFIER}},
  };
  for (const CommentCase& c : kComments) {
    SCOPED_TRACE(c.script);
    const Filtered f = Filter(c.script);
    EXPECT_EQ(f.comment, c.comment);
    std::vector<int32> types;
    for (const Lexeme& l : f.tokens) types.push_back(l.type);
    std::vector<int32> expected = c.types;
    expected.push_back(EOF_);
    EXPECT_EQ(types, expected);
  }
}

// The flag is set by a FUNCTION token in any position; a word inside a comment is not a token.
TEST(TokenFilter, FunctionFileOnceTheKeywordIsHandedOut) {
  EXPECT_FALSE(Filter("x = 1").functionFile);
  EXPECT_TRUE(Filter("function f").functionFile);
  EXPECT_TRUE(Filter("x = 1\ny = 2 function").functionFile);
  EXPECT_FALSE(Filter("% function").functionFile);
}

}  // namespace
}  // namespace numora::testing
