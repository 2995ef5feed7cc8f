// NumoraLexer: turns the bytes of a Numora script into tokens, one per request.
#pragma once

#include <antlr/CharScanner.hpp>
#include <antlr/CommonToken.hpp>
#include <antlr/InputBuffer.hpp>
#include <cstddef>
#include <new>
#include <ostream>
#include <string_view>

#include "base/dktypes.h"
#include "parsearena.h"

namespace numora {

// The script's bytes as the scanner's character input: 0 to 255 per byte, then EOF. The bytes
// are read in place: look-ahead is an index, a mark is a position, and nothing is buffered.
class ScriptInput final : public antlr::InputBuffer {
 public:
  ScriptInput(const uint8* bytes, size_t length) : bytes_(bytes), length_(length) {}

  // The i-th character ahead (1: the next one), or EOF past the end.
  int At(size_t i) const {
    const size_t at = pos_ + i - 1;
    return at < length_ ? bytes_[at] : EOF;
  }
  void Advance() { ++pos_; }
  size_t Position() const { return pos_; }
  void Seek(size_t position) { pos_ = position; }
  // The bytes from `from` to the current position (none of them past the end).
  std::string_view Since(size_t from) const {
    const size_t to = pos_ < length_ ? pos_ : length_;
    return {reinterpret_cast<const char*>(bytes_) + from, from < to ? to - from : 0};
  }

  int getChar() override { return pos_ < length_ ? bytes_[pos_++] : EOF; }
  int LA(unsigned int i) override { return At(i); }
  void consume() override { Advance(); }
  void fill(unsigned int) override {}
  unsigned int mark() override { return static_cast<unsigned int>(pos_); }
  void rewind(unsigned int mark) override { pos_ = mark; }
  unsigned int entries() const override {
    return pos_ < length_ ? static_cast<unsigned int>(length_ - pos_) : 0;
  }
  void reset() override { pos_ = 0; }

 private:
  const uint8* bytes_;
  size_t length_;
  size_t pos_ = 0;
};

// The lexer's token: the runtime's common token.
class NumoraToken final : public antlr::CommonToken {
 public:
  NumoraToken() = default;
  NumoraToken(int type, std::string_view text, int line, int column) {
    Reset(type, text, line, column);
  }
  // Makes the token anew: type, text and position as given.
  void Reset(int type, std::string_view tokenText, int tokenLine, int tokenColumn) {
    Token::setType(type);
    text.assign(tokenText.data(), tokenText.size());
    line = tokenLine;
    col = tokenColumn;
  }
  void AppendText(std::string_view more) { text.append(more.data(), more.size()); }

  // The lexer's token factory.
  static antlr::RefToken Make();
};

// The tokens of a parse arena; a token that nothing references any more is made anew for a
// later one, so a parse keeps only as many tokens as it holds at one time.
using NumoraTokenPool = CountedPool<NumoraToken, antlr::TokenRef>;

class NumoraLexer final : public antlr::CharScanner {
 public:
  // The lexer owns the input buffer; lexical errors are reported to `errors`.
  NumoraLexer(ScriptInput* input, std::ostream& errors);

  antlr::RefToken nextToken() override;
  bool getCaseSensitiveLiterals() const override { return true; }

  // Look-ahead and consumption straight on the script's bytes. A token's text is the bytes it
  // spans, taken once when it ends, so consuming only moves the column (and the input).
  int LA(unsigned int i) override { return input_.At(i); }
  void consume() override {
    int& column = state_.column;
    column = input_.At(1) == '\t' ? ((column - 1) / tabsize + 1) * tabsize + 1 : column + 1;
    input_.Advance();
  }

  // True: a quote may open a string; false: a quote is the conjugate transpose.
  bool ctrans_off = true;

 private:
  // One token from the current position; a recognition error leaves the position where the
  // failing rule stopped.
  int32 ScanToken();
  void Fail();  // raises the rule failure that nextToken turns into an error report
  void ReportUnexpected(const antlr::RecognitionException& e);

  void Digits();
  void Mantissa();
  void Exponent();
  void Number();
  void String();
  void Ellipsis();
  void Newline();
  void Comment();
  void QuoteFollows() {
    if (LA(1) == '\'') ctrans_off = false;
  }

  ScriptInput& input_;
  antlr::LexerInputState& state_;
  // A token, from the pool when there is one, else from the heap.
  NumoraToken* NewToken(int type, std::string_view text, int line, int column);

  NumoraTokenPool* const tokens_;  // the current parse arena's tokens; null: the heap
  size_t ellipsisResume_ = 0;  // where an ELLIPSIS's text goes on after its blanks
  std::ostream& errors_;
};

}  // namespace numora
