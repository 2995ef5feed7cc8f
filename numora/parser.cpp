// NumoraParser: construction, token names, lookahead sets, guessing with its memo, tree
// building helpers and the shared rules.
#include "parser.h"

#include <antlr/ASTFactory.hpp>
#include <antlr/NoViableAltException.hpp>
#include <antlr/SemanticException.hpp>
#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "tokentypes.h"

namespace numora {
namespace {

using Types = std::initializer_list<int32>;

// A set from its members, through the runtime's table form: type t is bit t mod 32 of word
// t div 32.
antlr::BitSet MakeSet(unsigned words, std::initializer_list<Types> parts,
                      std::initializer_list<int32> without = {}) {
  // One unsigned long per word, with only its low 32 bits used; each type must be below 32 *
  // words. For example, type 40 sets bit 8 of word 1.
  std::vector<unsigned long> table(words, 0);
  for (const Types& part : parts)
    for (int32 t : part) table[t / 32] |= 1UL << (t % 32);
  // Removals run after every part is added, so a type in `without` is absent even when a part
  // lists it. For example, anyButRparen is kAnyToken without RPAREN.
  for (int32 t : without) table[t / 32] &= ~(1UL << (t % 32));
  return antlr::BitSet(table.data(), words);
}

// Table sizes in 32-bit words, as handed to MakeSet.
constexpr unsigned kWide = 72;
constexpr unsigned kNarrow = 68;

const Types kOperandStart = {IDENTIFIER, PLUS, NOT, MINUS, LBRACKET, LPAREN, STRING, NUMBER};
const Types kProgramStart = {EOF_,  FOR,    IF,       SWITCH, WHILE, IDENTIFIER,
                             PLUS,  NOT,    MINUS,    LBRACKET, LPAREN, BREAK,
                             CONTINUE, RETURN, STRING, NUMBER};
const Types kWords = {FOR,  IF,   SWITCH, WHILE,     TRY,   IDENTIFIER, FUNCTION, END,
                      ELSEIF, ELSE, CASE, OTHERWISE, BREAK, CATCH,      CONTINUE, RETURN};
const Types kStatementEnd = {EOF_, SEMICOLON, COMMA, NEWLINE};
const Types kAnyToken = {EOF_,   ASSIGN,   FOR,      IF,       SWITCH,    WHILE,  TRY,
                         IDENTIFIER, OR,   AND,      EOR,      EAND,      LESS,   LEQ,
                         GREATER, GEQ,     EQUALS,   NEQ,      COLON,     PLUS,   MULT,
                         DIV,    EMULT,    EDIV,     LEFTDIV,  ELEFTDIV,  TRANS,  EPOWER,
                         CONJTRANS, POWER, NOT,      MINUS,    SEMICOLON, COMMA,  NEWLINE,
                         FUNCTION, LBRACKET, RBRACKET, LPAREN, RPAREN,    END,    ELSEIF,
                         ELSE,   CASE,     OTHERWISE, BREAK,   CATCH,     CONTINUE, RETURN,
                         STRING, NUMBER};

// The runtime's BitSets together with the same sets as 64-bit words. `sets` is indexed by
// LookaheadSet, so its initializers must stay in the enum's order, which the trailing comments
// name.
struct LookaheadSets {
  std::array<antlr::BitSet, kLookaheadSetCount> sets;
  uint64_t bits[kLookaheadSetCount][kSetWords] = {};
  LookaheadSets()
      : sets{
            MakeSet(kWide, {kProgramStart}),                                      // programStart
            MakeSet(kWide, {kAnyToken}, {RPAREN}),                                // anyButRparen
            MakeSet(kWide, {kProgramStart}, {EOF_}),                              // statementStart
            MakeSet(kNarrow, {{ASSIGN, IDENTIFIER, COMMA, NEWLINE}}),             // outputFollow
            MakeSet(kWide, {kProgramStart, {SEMICOLON, NEWLINE, FUNCTION}}),      // headerFollow
            MakeSet(kWide, {kOperandStart}),                                      // operandStart
            MakeSet(kWide, {kAnyToken}, {ASSIGN, RPAREN}),                        // statementSecond
            MakeSet(kWide, {kOperandStart, {COMMA, NEWLINE, RBRACKET}}),          // bracketContinue
            MakeSet(kWide, {kOperandStart, {COLON}}),                             // argumentStart
            MakeSet(kNarrow, {{ASSIGN, COMMA, NEWLINE, RBRACKET}}),               // targetFollow
            MakeSet(kWide, {kOperandStart, {SEMICOLON, COMMA, NEWLINE, RBRACKET}}),  // rowContinue
            MakeSet(kNarrow, {kWords}),                                           // wordTokens
            MakeSet(kNarrow, {kWords, kStatementEnd}),                      // statementEndOrWord
            MakeSet(kNarrow, {kStatementEnd}),                                    // statementEnd
            MakeSet(kWide, {kAnyToken}, {ASSIGN}),                                // anyButAssign
            MakeSet(kWide, {kAnyToken}, {ASSIGN, TRY, FUNCTION, CATCH}),          // expressionFollow
            MakeSet(kWide, {kAnyToken}),                                          // anyToken
            MakeSet(kWide, {{IDENTIFIER, MINUS, LBRACKET, LPAREN, STRING, NUMBER}}),  // powerStart
            MakeSet(kWide, {kOperandStart, {COMMA, NEWLINE}}),                    // matrixStart
        } {
    // Each member of a runtime set is copied into the word form that InSet reads: type t goes to
    // bit t mod 64 of word t div 64, so type 70 goes to bit 6 of word 1.
    for (size_t set = 0; set < sets.size(); ++set)
      for (int t : sets[set].toArray()) bits[set][t / 64] |= uint64_t{1} << (t % 64);
  }
};

// A function-local static is built once, on the first call, even when several threads make that
// call.
const LookaheadSets& Sets() {
  static const LookaheadSets sets;
  return sets;
}

}  // namespace

// Built when the library is loaded, so that parsers on several threads only read them.
const uint64_t* const gLookaheadBits = Sets().bits[0];

const antlr::BitSet& TokenSet(LookaheadSet set) { return Sets().sets[set]; }

// Pulls tokens from the stream one at a time until index `at` exists; Ahead calls this only when
// the window is too short.
void NumoraTokenBuffer::Read(size_t at) {
  while (window_.size() <= at) window_.push_back(source_.nextToken());
}

// The runtime gets a lookahead depth of 2; LA and LT are overridden to go through tokens_.
NumoraParser::NumoraParser(NumoraTokenBuffer& tokens)
    : antlr::LLkParser(tokens, 2), tokens_(tokens) {}

NumoraParser::~NumoraParser() = default;

void NumoraParser::initializeASTFactory(antlr::ASTFactory& factory) {
  // The factory's node-type range covers every token type.
  factory.setMaxNodeType(kNumTokenTypes - 1);
}

void NumoraParser::reportError(const std::string& s) {
  // Without a stream, the message is dropped.
  if (errorStream) *errorStream << s << '\n';
}

void NumoraParser::reportError(const antlr::RecognitionException& ex) {
  if (errorStream) *errorStream << ex.getMessage() << '\n';
}

const char* NumoraParser::getTokenName(int num) const {
  // A number out of range gives null instead of indexing NumoraTokenNames.
  return num >= 0 && num < kNumTokenTypes ? NumoraTokenNames[num] : nullptr;
}

const char* const* NumoraParser::getTokenNames() const { return NumoraTokenNames; }

int NumoraParser::getNumTokens() const { return kNumTokenTypes; }

// Raised at the next token. Inside a Guess it is caught as a RecognitionException and makes the
// guess fail.
void NumoraParser::NoViable() { throw antlr::NoViableAltException(LT(1), getFilename()); }

NumoraParser::NestingGuard::NestingGuard(NumoraParser& p) : parser(p) {
  // The limit is checked before counting, so a throw leaves nesting_ unchanged, and because the
  // constructor did not finish, the destructor's decrement does not run either. Guess rethrows
  // SemanticException, so the limit ends the parse even during a guess.
  if (parser.nesting_ >= kMaxNesting) {
    antlr::RefToken t = parser.LT(1);
    throw antlr::SemanticException(
        "nesting deeper than " + std::to_string(kMaxNesting) + " levels", parser.getFilename(),
        t->getLine(), t->getColumn());
  }
  ++parser.nesting_;
}

NumoraParser::Memo& NumoraParser::MemoAt(uint32 position) {
  // Positions are stored relative to memoBase_, and a position is expected at or after it. The
  // vector grows with unknown entries until it reaches the position.
  const size_t index = position - memoBase_;
  if (index >= memo_.size()) memo_.resize(index + 1);
  return memo_[index];
}

void NumoraParser::ForgetBehind() {
  // Outside every guess nothing rewinds to a position behind the current one.
  const size_t behind = position_ - memoBase_;
  // Trimming waits until at least 4096 entries, and at least half the vector, lie behind. For
  // example, base 0, position 5000 and size 6000 drops 5000 entries and sets the base to 5000.
  if (behind < 4096 || behind < memo_.size() / 2) return;
  // When the position lies past the vector's end, nothing ahead is stored, so every entry goes.
  if (behind >= memo_.size()) {
    memo_.clear();
  } else {
    memo_.erase(memo_.begin(), memo_.begin() + static_cast<std::ptrdiff_t>(behind));
  }
  memoBase_ = position_;
}

antlr::RefAST NumoraParser::Node(const antlr::RefToken& token) {
  // While guessing, no node is made: the trial's input is rewound afterwards, so its tree would
  // only be thrown away.
  return guessing() ? antlr::RefAST() : astFactory->create(token);
}

antlr::RefAST NumoraParser::Node(int type, const std::string& text) {
  return guessing() ? antlr::RefAST() : astFactory->create(type, text);
}

void NumoraParser::Add(antlr::ASTPair& tree, const antlr::RefAST& node) {
  // Adding and rooting are likewise skipped while guessing, so a guess leaves the tree under
  // construction alone.
  if (!guessing()) astFactory->addASTChild(tree, node);
}

void NumoraParser::MakeRoot(antlr::ASTPair& tree, const antlr::RefAST& node) {
  if (!guessing()) astFactory->makeASTRoot(tree, node);
}

void NumoraParser::Link(antlr::ASTPair& tree, std::initializer_list<antlr::RefAST> nodes) {
  if (guessing()) return;
  QvonAST* end = nullptr;
  // MakeTree may report the last child through `end`; when it does not, the last child is found by
  // walking the list.
  QvonAST* root = QvonAST::MakeTree(nodes, &end);
  // The tree's last child: the end of the root's children, else of the root's own siblings.
  if (!end && root) {
    end = root->FirstChild() ? root->FirstChild() : root;
    while (QvonAST* next = end->NextSibling()) end = next;
  }
  // tree.child marks where the next child is appended, so it must hold the last child and not the
  // first.
  tree.root = antlr::RefAST(root);
  tree.child = antlr::RefAST(end);
}

void NumoraParser::Wrap(antlr::ASTPair& tree, const antlr::RefAST& root) {
  Link(tree, {root, tree.root});
}

void NumoraParser::Terminators() {
  // terminator's node would be dropped at once: the tokens are matched without one.
  while (LA(1) == SEMICOLON || LA(1) == COMMA || LA(1) == NEWLINE) match(LA(1));
}

// Matches no tokens and leaves an empty tree.
void NumoraParser::emptyRule() { returnAST = antlr::RefAST(); }

void NumoraParser::openBracket() {
  // Cleared first, so that a failed match does not leave an earlier rule's tree in returnAST.
  returnAST = antlr::RefAST();
  // The node is taken before matching, because matching consumes the token.
  antlr::RefAST bracket = Node(LT(1));
  MatchOpenBracket();
  returnAST = bracket;
}

void NumoraParser::MatchOpenBracket() {
  // After the bracket, a comma or newline is consumed only when the token after it may continue
  // the bracket; in "[ NEWLINE 1" the newline goes. A separator before any other token is left for
  // the next rule.
  match(LBRACKET);
  while ((LA(1) == COMMA || LA(1) == NEWLINE) && In(bracketContinue, LA(2))) match(LA(1));
}

bool NumoraParser::SeparatorsBeforeClose() {
  while (LA(1) == COMMA || LA(1) == NEWLINE) match(LA(1));
  return LA(1) == RBRACKET;
}

void NumoraParser::closeBracket() {
  returnAST = antlr::RefAST();
  SeparatorsBeforeClose();
  antlr::RefAST bracket = Node(LT(1));
  // Any token other than the closing bracket makes match raise a mismatch.
  match(RBRACKET);
  returnAST = bracket;
}

void NumoraParser::MatchCloseBracket() {
  SeparatorsBeforeClose();
  match(RBRACKET);
}

void NumoraParser::elementSeparator() {
  returnAST = antlr::RefAST();
  // At least one comma is required, and it counts only when a row may continue after it. In ", ,
  // 2" both commas go (passes 2); in ", =" none does, and the rule fails.
  if (LA(1) != COMMA) NoViable();
  int passes = 0;
  while (LA(1) == COMMA && In(rowContinue, LA(2))) {
    match(COMMA);
    ++passes;
  }
  if (passes == 0) NoViable();
}

void NumoraParser::terminator() {
  returnAST = antlr::RefAST();
  const int t = LA(1);
  if (t != SEMICOLON && t != COMMA && t != NEWLINE) NoViable();
  // The node is made from the separator before match consumes it; match cannot fail here because t
  // was already checked.
  antlr::RefAST node = Node(LT(1));
  match(t);
  returnAST = node;
}

}  // namespace numora
