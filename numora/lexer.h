// NumoraLexer: turns the bytes of a Numora script into tokens, one per request.
#pragma once

#include <antlr/CharScanner.hpp>
#include <antlr/CommonToken.hpp>
#include <antlr/InputBuffer.hpp>
#include <cstddef>
#include <new>
#include <ostream>

#include "base/dktypes.h"

namespace numora {

// The script's bytes as the scanner's character input: 0 to 255 per byte, then EOF.
class ScriptInput : public antlr::InputBuffer {
 public:
  ScriptInput(const uint8* bytes, size_t length) : bytes_(bytes), length_(length) {}
  int getChar() override { return pos_ < length_ ? bytes_[pos_++] : EOF; }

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
  static void operator delete(NumoraToken* token, std::destroying_delete_t);

  // The lexer's token factory.
  static antlr::RefToken Make();

 private:
  ParseArena* arena_;
};

class NumoraLexer : public antlr::CharScanner {
 public:
  // The lexer owns the input buffer; lexical errors are reported to `errors`.
  NumoraLexer(antlr::InputBuffer* input, std::ostream& errors);

  antlr::RefToken nextToken() override;
  bool getCaseSensitiveLiterals() const override { return true; }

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

  std::ostream& errors_;
};

}  // namespace numora
