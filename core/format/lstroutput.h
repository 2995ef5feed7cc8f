// LStrOutput: a text stream that appends to a host string in a data-zone handle.
#pragma once

#include "diagnostics/stringoutput.h"

class LStrOutput final : public StringOutput {
 public:
  // Allocates the handle (68 bytes, count 0) whatever the flag; throws DKExcept with 2
  // without memory. A disabled stream drops what it is given.
  explicit LStrOutput(int32 enabled);
  ~LStrOutput() override;
  LStrOutput(const LStrOutput&) = delete;
  LStrOutput& operator=(const LStrOutput&) = delete;

  MgErr Open(int32 mode) override;
  int32 Printf(const char* format, ...) override;
  int32 VPrintf(const char* format, va_list args) override;
  // Nothing to do: each Printf has placed its text in the handle when it returns.
  void Flush() override;

  // The owner takes the text from the handle.
  LStrHandle& Handle() { return handle_; }

 private:
  LStrHandle handle_;
  int32 enabled_;
};
