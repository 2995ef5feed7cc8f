// Whole scripts through the driver: the trees, codes and error texts of the grammar's examples.
#include <gtest/gtest.h>

#include "parse_support.h"

namespace numora::testing {
namespace {

// One parse case: a zero code requires the tree and an empty error text, a nonzero code requires
// the error text and an empty tree, and Check compares both fields either way.
struct Example {
  // The whole source given to the driver; line ends inside it are real, so a newline inside
  // brackets separates rows as a semicolon does.
  const char* script;
  const char* tree;  // tree text without the final line end; empty for a failed parse
  // Zero on success; the tables use 6 for "expecting X, found Y", 7 for an unexpected token or end
  // of file, and 15 for break or continue outside a loop.
  int32 code;
  const char* error;  // error text without the final line end
};

// An expression statement's tree is (= <empty name> expression).
#define EXPR(e) " ( [STAT_LST] ( =  " e " ) )"

// Single expressions, each wrapped by EXPR. They pin grouping: a-b-c and 2^3^2 both group to the
// left. A leading minus folds into a number literal but becomes a multiplication by -1 on anything
// else, so "-2^2" and "-x^2" differ. Blanks inside brackets decide elements: "[a -1]" has two
// while "[a - 1]" has one. Inside parentheses "end" prints as the name 1end, and a bare word after
// a name makes a command whose arguments print quoted.
const Example kExpressions[] = {
    {"a+b*c", EXPR("( + a ( * b c ) )"), 0, ""},
    {"1:2:10", EXPR("( [RANGE] 1 2 10 )"), 0, ""},
    {"a<b:c", EXPR("( < a ( [RANGE] b c ) )"), 0, ""},
    {"~a==b", EXPR("( == ( ~ a ) b )"), 0, ""},
    {"a||b&&c|d&e", EXPR("( || a ( && b ( | c ( & d e ) ) ) )"), 0, ""},
    {"-x^2", EXPR("( * -1 ( ^ x 2 ) )"), 0, ""},
    {"-2^2", EXPR("( ^ -2 2 )"), 0, ""},
    {"2^-1", EXPR("( ^ 2 -1 )"), 0, ""},
    {"- 5", EXPR("-5"), 0, ""},
    {"[1 2; 3 4].'", EXPR("( transpose ( [MATRIX] ( [M_ROW] 1 2 ) ( [M_ROW] 3 4 ) ) )"), 0, ""},
    {"a.'.'", EXPR("( transpose ( transpose a ) )"), 0, ""},
    {"a-b-c", EXPR("( - ( - a b ) c )"), 0, ""},
    {"2^3^2", EXPR("( ^ ( ^ 2 3 ) 2 )"), 0, ""},
    {"a.*b./c\\d.\\e", EXPR("( .\\ ( \\ ( ./ ( .* a b ) c ) d ) e )"), 0, ""},
    {"+x", EXPR("x"), 0, ""},
    {"--1", EXPR("( * -1 -1 )"), 0, ""},
    {"--x", "", 6, "line 1:3: expecting NUMBER, found 'x'"},
    {"-+x", "", 6, "line 1:2: expecting NUMBER, found '+'"},
    {"~-x", "", 6, "line 1:3: expecting NUMBER, found 'x'"},
    {"2^-x", "", 6, "line 1:4: expecting NUMBER, found 'x'"},
    {"a - 1", EXPR("( - a 1 )"), 0, ""},
    {"a-1", EXPR("( - a 1 )"), 0, ""},
    {"[a -1]", EXPR("( [MATRIX] ( [M_ROW] a -1 ) )"), 0, ""},
    {"[a - 1]", EXPR("( [MATRIX] ( [M_ROW] ( - a 1 ) ) )"), 0, ""},
    // The filter turns the blank between "+" and "-b" into a comma, which ends the sum.
    {"[a + -b]", "", 6, "line 1:4: expecting RBRACKET, found '+'"},
    {"x(:)", EXPR("( x [RANGE] )"), 0, ""},
    {"x(end)", EXPR("( x 1end )"), 0, ""},
    {"x(end-1)", EXPR("( x ( - 1end 1 ) )"), 0, ""},
    {"x([1 end])", EXPR("( x ( [MATRIX] ( [M_ROW] 1 1end ) ) )"), 0, ""},
    {"f(a)", EXPR("( f a )"), 0, ""},
    {"f(a,b)", EXPR("( f ( [EXPR_LST] a b ) )"), 0, ""},
    {"f", EXPR("f"), 0, ""},
    {"f()", "", 7, "line 1:2: unexpected token: ("},
    {"a(1)(2)", "", 7, "line 1:5: unexpected token: ("},
    {"f(a, :, b+1)", EXPR("( f ( [EXPR_LST] a [RANGE] ( + b 1 ) ) )"), 0, ""},
    {"f(a,)", "", 7, "line 1:5: unexpected token: )"},
    {"x(:, 2)", EXPR("( x ( [EXPR_LST] [RANGE] 2 ) )"), 0, ""},
    {"f(g(h(1)), k(2, 3))", EXPR("( f ( [EXPR_LST] ( g ( h 1 ) ) ( k ( [EXPR_LST] 2 3 ) ) ) )"), 0,
     ""},
    {"a b", EXPR("( a 'b' )"), 0, ""},
    {"y end", EXPR("( y 'end' )"), 0, ""},
    {"[]", EXPR("[MATRIX]"), 0, ""},
    {"[ ]", EXPR("[MATRIX]"), 0, ""},
    {"[,]", EXPR("[MATRIX]"), 0, ""},
    {"[1 2;3 4]", EXPR("( [MATRIX] ( [M_ROW] 1 2 ) ( [M_ROW] 3 4 ) )"), 0, ""},
    {"[1;;2]", EXPR("( [MATRIX] ( [M_ROW] 1 ) ( [M_ROW] 2 ) )"), 0, ""},
    {"[1;\n2]", EXPR("( [MATRIX] ( [M_ROW] 1 ) ( [M_ROW] 2 ) )"), 0, ""},
    {"[1,,2,]", EXPR("( [MATRIX] ( [M_ROW] 1 2 ) )"), 0, ""},
    {"[a' b']", EXPR("( [MATRIX] ( [M_ROW] ( ctranspose a ) ( ctranspose b ) ) )"), 0, ""},
    {"[;1]", "", 7, "line 1:1: unexpected token: ["},
    {"a:b:c:d", "", 7, "line 1:6: unexpected token: :"},
    {"2.*x", EXPR("( .* 2 x )"), 0, ""},
    {"x'", EXPR("( ctranspose x )"), 0, ""},
    {"format long", EXPR("( format 'long' )"), 0, ""},
    {"hold on all", EXPR("( hold ( [EXPR_LST] 'on' 'all' ) )"), 0, ""},
    {"hold end", EXPR("( hold 'end' )"), 0, ""},
    {"disp 'a' b", EXPR("( disp ( [EXPR_LST] 'a' 'b' ) )"), 0, ""},
    {"disp 'it''s'", EXPR("( disp 'it''s' )"), 0, ""},
    {"a b = 1", "", 7, "line 1:3: unexpected token: b"},
    {"x = (1", "", 6, "line 1:7: expecting RPAREN, found ''"},
    {"x = [1 2", "", 6, "line 1:9: expecting RBRACKET, found ''"},
};

// Statement lists. Separators and blank lines vanish, several outputs print before the right side
// of =, and a for loop prints as variable, range and body. A function body has no closing "end",
// and a function keyword after other statements is rejected with code 6. A break after a finished
// loop on the same line still gets code 15.
const Example kStatements[] = {
    {"\n", " [STAT_LST]", 0, ""},
    {";;\n,", " [STAT_LST]", 0, ""},
    {"x = 1;", " ( [STAT_LST] ( = x 1 ) )", 0, ""},
    {"\n;x = 1\n\n;", " ( [STAT_LST] ( = x 1 ) )", 0, ""},
    {"x = 1, y = 2;", " ( [STAT_LST] ( = x 1 ) ( = y 2 ) )", 0, ""},
    {"[a, b] = size(x)", " ( [STAT_LST] ( = a b ( size x ) ) )", 0, ""},
    {"[a b] = f", " ( [STAT_LST] ( = a b f ) )", 0, ""},
    {"[a, b] = f(x, y)", " ( [STAT_LST] ( = a b ( f ( [EXPR_LST] x y ) ) ) )", 0, ""},
    {"[a, b] = hold on", " ( [STAT_LST] ( = a b ( hold 'on' ) ) )", 0, ""},
    {"[a,b] = f + 1", "", 7, "line 1:11: unexpected token: +"},
    {"[a] = 5", " ( [STAT_LST] ( = a 5 ) )", 0, ""},
    {"[a,] = 5", " ( [STAT_LST] ( = a 5 ) )", 0, ""},
    {"x(2) = 5", " ( [STAT_LST] ( = ( x 2 ) 5 ) )", 0, ""},
    {"x(1, :) = 5", " ( [STAT_LST] ( = ( x ( [EXPR_LST] 1 [RANGE] ) ) 5 ) )", 0, ""},
    {"for i = 1:10, end", " ( [STAT_LST] ( i ( [RANGE] 1 10 ) [STAT_LST] ) )", 0, ""},
    {"for (i = 1:10), end", " ( [STAT_LST] ( i ( [RANGE] 1 10 ) [STAT_LST] ) )", 0, ""},
    {"if a, b = 1, elseif c, b = 2, else b = 3, end",
     " ( [STAT_LST] ( if a ( [STAT_LST] ( = b 1 ) ) c ( [STAT_LST] ( = b 2 ) ) ( [STAT_LST] ( = b "
     "3 ) ) ) )",
     0, ""},
    {"switch x, case 1, y = 1, otherwise y = 2, end",
     " ( [STAT_LST] ( switch x 1 ( [STAT_LST] ( = y 1 ) ) ( [STAT_LST] ( = y 2 ) ) ) )", 0, ""},
    {"while x, break, end", " ( [STAT_LST] ( while x ( [STAT_LST] break ) ) )", 0, ""},
    {"for k = 1:2\n if k, continue, end\nend",
     " ( [STAT_LST] ( k ( [RANGE] 1 2 ) ( [STAT_LST] ( if k ( [STAT_LST] continue ) ) ) ) )", 0,
     ""},
    {"return", " ( [STAT_LST] return )", 0, ""},
    {"break", "", 15, "line 1:1: break used without a loop"},
    {"x = 1;\n  continue", "", 15, "line 2:3: continue used without a loop"},
    {"while 1, end, break", "", 15, "line 1:15: break used without a loop"},
    {"try", "", 7, "line 1:1: unexpected token: try"},
    {"x)", "", 7, "line 1:1: unexpected token: x"},
    {"if x, y = 1", "", 7, "line 1:12: unexpected end of file"},
    {"while x\n y = 1", "", 6, "line 2:7: expecting \"end\", found ''"},
    {"function y = f(x)\nz = 1", " ( [STAT_LST] ( f x y ( [STAT_LST] ( = z 1 ) ) ) )", 0, ""},
    {"function [a, b] = g(x, z)\nz=1",
     " ( [STAT_LST] ( g ( [EXPR_LST] x z ) ( [EXPR_LST] a b ) ( [STAT_LST] ( = z 1 ) ) ) )", 0,
     ""},
    {"function h", " ( [STAT_LST] ( h [STAT_LST] ) )", 0, ""},
    {"function [y] = f(x)", " ( [STAT_LST] ( f x y [STAT_LST] ) )", 0, ""},
    {"function [y,] = f", " ( [STAT_LST] ( f y [STAT_LST] ) )", 0, ""},
    {"function y = f()", " ( [STAT_LST] ( f y [STAT_LST] ) )", 0, ""},
    {"function y = f", " ( [STAT_LST] ( f y [STAT_LST] ) )", 0, ""},
    {"function f(a, b);\n", " ( [STAT_LST] ( f ( [EXPR_LST] a b ) [STAT_LST] ) )", 0, ""},
    {"function a\nfunction b", " ( [STAT_LST] ( a [STAT_LST] ) ( b [STAT_LST] ) )", 0, ""},
    {"function f\nx=1\nend", "", 6, "line 3:1: expecting EOF, found 'end'"},
    {"x=1\nfunction f", "", 6, "line 2:1: expecting EOF, found 'function'"},
    {"function f(x), y = 1", "", 7, "line 1:14: unexpected token: ,"},
    {"function f; y = 1", "", 6, "line 1:13: expecting NEWLINE, found 'y'"},
    {"function (x)", "", 7, "line 1:1: unexpected token: function"},
};

// Runs one case and checks every field of the driver's result, so a passing case also proves that
// negatedCode mirrors the code and that the table is filled exactly when the parse succeeds.
void Check(const Example& e) {
  // Labels every failed expectation below with its script, since each table's rows share this one
  // body.
  SCOPED_TRACE(e.script);
  const ParseOutcome out = ParseAll(e.script);
  EXPECT_EQ(out.code, e.code);
  EXPECT_EQ(out.negatedCode, -e.code);
  // The driver's tree text ends with a line end that the tables leave out; on failure no tree text
  // may be printed at all.
  EXPECT_EQ(out.tree, e.code == 0 ? std::string(e.tree) + "\n" : "");
  EXPECT_EQ(out.error, e.code == 0 ? "" : std::string(e.error) + "\n");
  // Empty on failure, non-empty on success: "break", with code 15, must leave it empty.
  EXPECT_EQ(out.table.empty(), e.code != 0);
}

// Check uses EXPECT rather than ASSERT, so one bad row does not hide the rows after it.
TEST(ParserExamples, Expressions) {
  for (const Example& e : kExpressions) Check(e);
}

// Same loop over the statement table; each row is traced by its script.
TEST(ParserExamples, Statements) {
  for (const Example& e : kStatements) Check(e);
}

}  // namespace
}  // namespace numora::testing
