// QvonException: the semantic error that the parser raises, with its code and position.
#pragma once

#include <string>

#include "base/dktypes.h"

namespace numora {

class QvonException {
 public:
  QvonException(const std::string& text, int32 line, int32 column, int32 code)
      : code(code),
        line(line),
        column(column),
        message("line " + std::to_string(line) + ":" + std::to_string(column) + ": " + text) {}

  int32 getCode() const { return code; }
  std::string getMessage() const { return message; }

  int32 code;
  int32 line;
  int32 column;
  std::string message;
};

// The code of a "break" or "continue" outside a loop.
constexpr int32 kJumpOutsideLoopCode = 15;

}  // namespace numora
