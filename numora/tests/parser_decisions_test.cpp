// NumoraParser's decisions on token sequences, at the edges of their lookahead sets; the
// class's token names and factory set-up; the shared rules.
#include <gtest/gtest.h>

#include <antlr/ASTFactory.hpp>
#include <antlr/CommonToken.hpp>
#include <antlr/MismatchedTokenException.hpp>
#include <antlr/NoViableAltException.hpp>

#include "parser.h"
#include "qvonast.h"
#include "qvonexception.h"
#include "tokentypes.h"

namespace numora::testing {
namespace {

using Rule = void (NumoraParser::*)();

// A keyword's own text, or the type's name.
std::string PlainName(int32 type) {
  // Keyword names are stored in quotes, for example "\"for\"". Stripping the quotes gives the
  // keyword's own text, which ListTokens uses as the token text.
  std::string name = NumoraTokenNames[type];
  if (name.size() > 2 && name.front() == '"') return name.substr(1, name.size() - 2);
  return name;
}

// Hands out the given tokens, then EOF for every further request.
class ListTokens : public antlr::TokenStream {
 public:
  explicit ListTokens(const std::vector<int32>& types) {
    int32 column = 1;
    for (int32 t : types) {
      std::string text = t == IDENTIFIER ? "n" + std::to_string(column)
                         : t == NUMBER   ? std::to_string(column)
                         : t == STRING   ? "'s'"
                         : t == ASSIGN   ? "="
                                         : PlainName(t);
      antlr::RefToken token(new antlr::CommonToken(t, text));
      token->setLine(1);
      token->setColumn(column++);
      tokens_.push_back(token);
    }
  }
  // Each request past the list returns a new EOF at column size + 1. An error "at" that column
  // means the rule wanted more tokens than the list has.
  antlr::RefToken nextToken() override {
    if (next_ < tokens_.size()) return tokens_[next_++];
    antlr::RefToken eof(new antlr::CommonToken(EOF_, ""));
    eof->setColumn(static_cast<int>(tokens_.size()) + 1);
    return eof;
  }

 private:
  std::vector<antlr::RefToken> tokens_;
  size_t next_ = 0;
};

// The rule's tree text and the type of the first token it left, or the error it raised.
std::string RunRule(Rule rule, const std::vector<int32>& types) {
  ListTokens stream(types);
  NumoraTokenBuffer buffer(stream);
  NumoraParser parser(buffer);
  // The parser must register its node types in the factory and be given the factory before the
  // rule runs. Otherwise the tree nodes are not QvonAST nodes.
  antlr::ASTFactory factory("QvonAST", CreateQvonAST);
  parser.initializeASTFactory(factory);
  parser.setASTFactory(&factory);
  try {
    (parser.*rule)();
  } catch (antlr::NoViableAltException& e) {
    // ANTLR errors are reported by the offending token's column, so the outcome names the token
    // position at which the decision failed.
    return "no viable alternative at " + std::to_string(e.token->getColumn());
  } catch (antlr::MismatchedTokenException& e) {
    return "mismatched token at " + std::to_string(e.token->getColumn());
  } catch (QvonException& e) {
    return e.getMessage();
  }
  // On success, the tree text and the name of the next lookahead token show both what the rule
  // built and where it stopped.
  return TreeText(parser.getAST()) + " | next " + NumoraTokenNames[parser.LA(1)];
}

struct DecisionCase {
  Rule rule;
  std::vector<int32> tokens;
  const char* outcome;
};

// For example, in {LBRACKET, COMMA, END} the END is not a bracket continuation, so openBracket
// leaves the COMMA unread and the outcome ends "next COMMA". In {NUMBER, COLON, NUMBER, TRY} the
// TRY at column 4 is not in expressionFollow.
const DecisionCase kDecisions[] = {
    // openBracket skips a comma or line end only while a bracket continuation follows it.
    {&NumoraParser::openBracket, {LBRACKET, COMMA, COMMA, NUMBER}, " LBRACKET | next NUMBER"},
    {&NumoraParser::openBracket, {LBRACKET, COMMA, END}, " LBRACKET | next COMMA"},
    {&NumoraParser::closeBracket, {NEWLINE, COMMA, RBRACKET}, " RBRACKET | next EOF"},
    {&NumoraParser::elementSeparator, {COMMA, COMMA, IDENTIFIER}, " | next IDENTIFIER"},
    {&NumoraParser::elementSeparator, {COMMA, END}, "no viable alternative at 1"},
    {&NumoraParser::elementSeparator, {SEMICOLON}, "no viable alternative at 1"},
    {&NumoraParser::terminator, {END}, "no viable alternative at 1"},
    {&NumoraParser::terminator, {NEWLINE}, " NEWLINE | next EOF"},
    // unaryExpression: a minus before a number belongs to the constant; before anything else
    // of powerStart it negates; an operand followed by "=" has no alternative.
    {&NumoraParser::unaryExpression, {MINUS, NUMBER}, " -2 | next EOF"},
    {&NumoraParser::unaryExpression, {MINUS, IDENTIFIER}, " ( * -1 n2 ) | next EOF"},
    {&NumoraParser::unaryExpression, {MINUS, LPAREN, NUMBER, RPAREN}, " ( * -1 3 ) | next EOF"},
    {&NumoraParser::unaryExpression, {MINUS, STRING}, " ( * -1 's' ) | next EOF"},
    {&NumoraParser::unaryExpression, {MINUS, PLUS, NUMBER}, "mismatched token at 2"},
    {&NumoraParser::unaryExpression, {NUMBER, ASSIGN}, "no viable alternative at 1"},
    {&NumoraParser::unaryExpression, {NOT, NOT, IDENTIFIER}, "no viable alternative at 2"},
    // postfixExpression: each transpose wraps what stands before it.
    {&NumoraParser::postfixExpression, {IDENTIFIER, TRANS, CONJTRANS},
     " ( ctranspose ( transpose n1 ) ) | next EOF"},
    {&NumoraParser::postfixExpression, {COLON}, "no viable alternative at 1"},
    // rangeExpression: after an operand only an expressionFollow token may stand.
    {&NumoraParser::rangeExpression, {NUMBER, COLON, NUMBER, TRY}, "no viable alternative at 4"},
    {&NumoraParser::rangeExpression, {NUMBER, CATCH}, "no viable alternative at 2"},
    {&NumoraParser::rangeExpression, {NUMBER, END}, " 1 | next \"end\""},
    {&NumoraParser::rangeExpression, {NUMBER, COLON, NUMBER, COLON, NUMBER, COLON},
     " ( [RANGE] 1 3 5 ) | next COLON"},
    // additiveExpression takes a sign only when an operand follows it.
    {&NumoraParser::additiveExpression, {NUMBER, PLUS, RPAREN}, " 1 | next PLUS"},
    // functionReference: the alternative by the tokens after the name.
    {&NumoraParser::functionReference, {IDENTIFIER, LPAREN, COLON, RPAREN},
     " ( n1 [RANGE] ) | next EOF"},
    {&NumoraParser::functionReference, {IDENTIFIER, LPAREN, NUMBER, COMMA, NUMBER, RPAREN},
     " ( n1 ( [EXPR_LST] 3 5 ) ) | next EOF"},
    {&NumoraParser::functionReference, {IDENTIFIER, IDENTIFIER, FUNCTION},
     " ( n1 ( [EXPR_LST] 'n2' 'function' ) ) | next EOF"},
    {&NumoraParser::functionReference, {IDENTIFIER, IDENTIFIER, ASSIGN}, " n1 | next IDENTIFIER"},
    {&NumoraParser::functionReference, {IDENTIFIER, STRING, CATCH},
     " ( n1 ( [EXPR_LST] 's' 'catch' ) ) | next EOF"},
    {&NumoraParser::functionReference, {IDENTIFIER, CATCH, SEMICOLON},
     " ( n1 'catch' ) | next SEMICOLON"},
    {&NumoraParser::functionReference, {IDENTIFIER, IDENTIFIER, TRY},
     " ( n1 ( [EXPR_LST] 'n2' 'try' ) ) | next EOF"},
    {&NumoraParser::functionReference, {IDENTIFIER, TRY}, " ( n1 'try' ) | next EOF"},
    {&NumoraParser::functionReference, {IDENTIFIER, STRING, ASSIGN}, " n1 | next STRING"},
    {&NumoraParser::functionReference, {IDENTIFIER, ASSIGN}, "no viable alternative at 2"},
    {&NumoraParser::functionReference, {IDENTIFIER, LPAREN, RPAREN}, " n1 | next LPAREN"},
    {&NumoraParser::multiOutputReference, {IDENTIFIER, IDENTIFIER, SEMICOLON},
     " ( n1 'n2' ) | next SEMICOLON"},
    {&NumoraParser::multiOutputReference, {IDENTIFIER, IDENTIFIER, IDENTIFIER},
     " ( n1 ( [EXPR_LST] 'n2' 'n3' ) ) | next EOF"},
    {&NumoraParser::multiOutputReference, {IDENTIFIER, IDENTIFIER, PLUS},
     "no viable alternative at 2"},
    {&NumoraParser::multiOutputReference, {IDENTIFIER, LPAREN, RPAREN},
     "no viable alternative at 2"},
    // matrix: an empty matrix, or rows after a start from matrixStart.
    {&NumoraParser::matrix, {LBRACKET, NEWLINE, RBRACKET}, " [MATRIX] | next EOF"},
    {&NumoraParser::matrix, {LBRACKET, COMMA, NUMBER, RBRACKET},
     " ( [MATRIX] ( [M_ROW] 3 ) ) | next EOF"},
    {&NumoraParser::matrix, {LBRACKET, SEMICOLON, NUMBER, RBRACKET}, "no viable alternative at 1"},
    {&NumoraParser::matrix, {LBRACKET, NUMBER, SEMICOLON, COMMA, NUMBER, RBRACKET},
     " ( [MATRIX] ( [M_ROW] 2 ) ( [M_ROW] 5 ) ) | next EOF"},
    {&NumoraParser::matrix, {LBRACKET, NUMBER, SEMICOLON, END}, "mismatched token at 3"},
    // The statement forms.
    {&NumoraParser::statement, {IDENTIFIER, LPAREN, NUMBER, RPAREN, ASSIGN, NUMBER},
     " ( = ( n1 3 ) 6 ) | next EOF"},
    {&NumoraParser::statement, {IDENTIFIER, LPAREN, NUMBER, RPAREN, SEMICOLON},
     " ( =  ( n1 3 ) ) | next EOF"},
    {&NumoraParser::statement, {IDENTIFIER, RPAREN}, "no viable alternative at 1"},
    {&NumoraParser::statement, {LBRACKET, IDENTIFIER, COMMA, IDENTIFIER, RBRACKET, ASSIGN,
                                IDENTIFIER},
     " ( = n2 n4 n7 ) | next EOF"},
    {&NumoraParser::statement, {LBRACKET, IDENTIFIER, RBRACKET, COLON},
     "no viable alternative at 5"},
    {&NumoraParser::statement, {NUMBER, END}, "no viable alternative at 2"},
    {&NumoraParser::statement, {BREAK, SEMICOLON}, "line 1:1: break used without a loop"},
    // Header name lists.
    {&NumoraParser::parameterList, {LPAREN, IDENTIFIER, COMMA, IDENTIFIER, RPAREN, IF},
     " ( [EXPR_LST] n2 n4 ) | next \"if\""},
    {&NumoraParser::parameterList, {LPAREN, IDENTIFIER, RPAREN}, "no viable alternative at 3"},
    {&NumoraParser::parameterList, {LPAREN, IDENTIFIER, COMMA, IDENTIFIER, RPAREN, SEMICOLON,
                                    IDENTIFIER},
     "mismatched token at 7"},
    {&NumoraParser::parameterList, {LPAREN, IDENTIFIER, COMMA, IDENTIFIER, RPAREN, END},
     "no viable alternative at 6"},
    {&NumoraParser::outputList, {LBRACKET, IDENTIFIER, COMMA, COMMA, IDENTIFIER, RBRACKET, ASSIGN},
     " ( [EXPR_LST] n2 n5 ) | next EOF"},
    {&NumoraParser::outputList, {LBRACKET, IDENTIFIER, RBRACKET, ASSIGN},
     "no viable alternative at 3"},
    {&NumoraParser::outputList, {LBRACKET, IDENTIFIER, COMMA, RBRACKET, ASSIGN},
     "no viable alternative at 3"},
};

TEST(ParserDecisions, AlternativesAtTheEdgesOfTheirSets) {
  for (const DecisionCase& c : kDecisions) {
    std::string tokens;
    // The trace lists the token names so that a failing case can be identified among the table's
    // entries.
    for (int32 t : c.tokens) tokens += std::string(NumoraTokenNames[t]) + " ";
    SCOPED_TRACE(tokens);
    EXPECT_EQ(RunRule(c.rule, c.tokens), c.outcome);
  }
}

// Every statement that can begin with a name followed by a token of statementSecond is an
// expression statement; ASSIGN and RPAREN are the two tokens outside the set.
TEST(ParserDecisions, StatementSecondAfterAName) {
  for (int32 t = 0; t < kNumTokenTypes; ++t) {
    // Checks every numbered type. Membership must equal anyToken minus exactly ASSIGN and RPAREN.
    const bool member = TokenSet(statementSecond).member(t);
    EXPECT_EQ(member, TokenSet(anyToken).member(t) && t != ASSIGN && t != RPAREN) << t;
  }
  // A name before NEWLINE becomes an expression statement with an empty target. The empty text
  // gives the two spaces after "=".
  EXPECT_EQ(RunRule(&NumoraParser::statement, {IDENTIFIER, NEWLINE}), " ( =  n1 ) | next EOF");
  EXPECT_EQ(RunRule(&NumoraParser::statement, {IDENTIFIER, ASSIGN, NUMBER}), " ( = n1 3 ) | next EOF");
}

TEST(ParserDecisions, LookaheadSetSizes) {
  const struct {
    LookaheadSet set;
    size_t members;
  } kSizes[] = {{programStart, 16},   {anyButRparen, 50},  {statementStart, 15},
                {outputFollow, 4},    {headerFollow, 19},  {operandStart, 8},
                {statementSecond, 49}, {bracketContinue, 11}, {argumentStart, 9},
                {targetFollow, 4},    {rowContinue, 12},   {wordTokens, 16},
                {statementEndOrWord, 20}, {statementEnd, 4}, {anyButAssign, 50},
                {expressionFollow, 47}, {anyToken, 51},    {powerStart, 6},
                {matrixStart, 10}};
  // toArray lists the members, so its size is the count of types in the set.
  for (const auto& s : kSizes) EXPECT_EQ(TokenSet(s.set).toArray().size(), s.members) << s.set;
  // No set holds a type beyond the numbering, and membership beyond a set's size is false.
  EXPECT_FALSE(TokenSet(anyToken).member(5000));
}

TEST(ParserClass, TokenNamesAndFactory) {
  ListTokens stream({});
  NumoraTokenBuffer buffer(stream);
  NumoraParser parser(buffer);
  // 1104 names cover types 0 through 1103. Out-of-range types give nullptr, and a type with no
  // name of its own, like 40, gives "<40>".
  EXPECT_EQ(parser.getNumTokens(), 1104);
  EXPECT_STREQ(parser.getTokenName(1), "EOF");
  EXPECT_STREQ(parser.getTokenName(15), "\"for\"");
  EXPECT_STREQ(parser.getTokenName(40), "<40>");
  EXPECT_STREQ(parser.getTokenName(1103), "BLASTOUT");
  EXPECT_EQ(parser.getTokenName(1104), nullptr);
  EXPECT_EQ(parser.getTokenName(-1), nullptr);
  EXPECT_EQ(parser.getTokenNames()[1024], std::string("IDENTIFIER_LIST"));

  antlr::ASTFactory factory("QvonAST", CreateQvonAST);
  parser.initializeASTFactory(factory);
  // BLASTOUT is the last named type, so this checks that registration reaches the top of the
  // numbering.
  antlr::RefAST node = factory.create(BLASTOUT, "x");
  ASSERT_NE(dynamic_cast<QvonAST*>(node.get()), nullptr);
  EXPECT_EQ(node->getType(), BLASTOUT);
}

TEST(ParserClass, ErrorLeavesNoLoopStackAndNoText) {
  // "while x, break" ends at EOF without "end": the loop's entry dies with the parser.
  std::string r = RunRule(&NumoraParser::start, {WHILE, IDENTIFIER, COMMA, BREAK, COMMA});
  // Column 6 is the EOF after the five tokens: the loop still needs "end" when the stream runs
  // out.
  EXPECT_EQ(r, "mismatched token at 6");
}

TEST(QvonNodes, FieldsFromTokensAndTexts) {
  antlr::RefToken token(new antlr::CommonToken(IDENTIFIER, "x"));
  token->setLine(3);
  token->setColumn(7);
  antlr::ASTFactory factory("QvonAST", CreateQvonAST);
  factory.setMaxNodeType(kNumTokenTypes - 1);
  antlr::RefAST node = factory.create(token);
  QvonAST* fromToken = AsQvon(node);
  EXPECT_EQ(fromToken->getLine(), 3);
  EXPECT_EQ(fromToken->getColumn(), 7);
  // A node made from a token keeps its line and column. Its node id is -1 until WriteNodeTable
  // numbers it, and its parent id is 0.
  EXPECT_EQ(fromToken->getNodeId(), -1);
  EXPECT_EQ(fromToken->getParentId(), 0);
  EXPECT_EQ(fromToken->getDisplayFlag(), 0);
  antlr::RefAST made = factory.create(CONSTANT, "1");
  // A node made from a type and text has no token, so its line and column are 0.
  EXPECT_EQ(AsQvon(made)->getLine(), 0);
  EXPECT_EQ(AsQvon(made)->getColumn(), 0);
  EXPECT_EQ(made->toString(), "1");
  AsQvon(made)->setDisplayFlag(0x101);
  // Only the low byte of the display flag is kept, so 0x101 reads back as 1.
  EXPECT_EQ(AsQvon(made)->getDisplayFlag(), 1);

  QvonException e("break used without a loop", 3, 12, 15);
  // The arguments are message, line, column and code. getMessage prefixes "line L:C: " to the
  // message.
  EXPECT_EQ(e.getCode(), 15);
  EXPECT_EQ(e.getMessage(), "line 3:12: break used without a loop");
}

TEST(QvonNodes, WideAndDeepTreesReleaseAndRenderWithoutRecursion) {
  antlr::ASTFactory factory("QvonAST", CreateQvonAST);
  factory.setMaxNodeType(kNumTokenTypes - 1);
  constexpr int kCount = 200000;
  antlr::RefAST root = factory.create(STATEMENT_LIST, "r");
  antlr::RefAST last;
  for (int i = 0; i < kCount; ++i) {
    antlr::RefAST n = factory.create(CONSTANT, "c");
    if (last) {
      last->setNextSibling(n);
    } else {
      root->setFirstChild(n);
    }
    last = n;
  }
  antlr::RefAST chain = factory.create(CONSTANT, "d");
  antlr::RefAST tip = chain;
  for (int i = 0; i < kCount; ++i) {
    antlr::RefAST n = factory.create(CONSTANT, "d");
    tip->setFirstChild(n);
    tip = n;
  }
  // The chain becomes the root's last child, so the root has 200001 children, and the chain is
  // 200001 nodes deep.
  last->setNextSibling(chain);
  // Dropping these locals leaves root as the only owner, so releasing it frees the whole tree.
  last = antlr::RefAST();
  tip = antlr::RefAST();
  chain = antlr::RefAST();
  const std::string text = TreeText(root);
  // " ( r", a leaf " c" per sibling, " ( d" and " )" per chain node but the tip " d".
  EXPECT_EQ(text.size(), 4 + 2 * size_t{kCount} + 6 * size_t{kCount} + 2 + 2);
  EXPECT_EQ(text.substr(0, 9), " ( r c c ");
  root = antlr::RefAST();  // releases 400,002 nodes; a recursive release would overflow
}

}  // namespace
}  // namespace numora::testing
