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

class ParseArena;

// The lexer's token: the runtime's common token, made in the current parse arena of the thread
// when there is one.
class NumoraToken final : public antlr::CommonToken {
 public:
  explicit NumoraToken(ParseArena* arena) : arena_(arena) {}
  NumoraToken(ParseArena* arena, int type, std::string_view text, int line, int column);
  void AppendText(std::string_view more) { text.append(more.data(), more.size()); }
  static void operator delete(NumoraToken* token, std::destroying_delete_t);

  // The lexer's token factory.
  static antlr::RefToken Make();

 private:
  ParseArena* arena_;
};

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
  ParseArena* const arena_;  // where the tokens are made; null: the heap
  size_t ellipsisResume_ = 0;  // where an ELLIPSIS's text goes on after its blanks
  std::ostream& errors_;
};

}  // namespace numora
