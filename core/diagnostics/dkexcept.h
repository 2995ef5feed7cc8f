// DKExcept: the manager core's exception, an MgErr with a detail text, its source location and
// the stack where it was made.
#pragma once

#include <exception>

#include "base/dktypes.h"
#include "diagnostics/stackchain.h"

class DKExcept : public std::exception {
 public:
  DKExcept(MgErr code, const char* detail, const char* file, int32 line);

  const char* what() const noexcept override { return message_; }
  virtual MgErr Code() const { return code_; }
  virtual const char* File() const { return file_; }
  virtual int32 Line() const { return line_; }
  virtual const char* Detail() const { return detail_; }
  // The stack where the exception was made, innermost first.
  virtual const StackChain& Stack() const { return stack_; }

 private:
  MgErr code_;
  char detail_[128];
  char file_[32];
  int32 line_;
  char message_[256];
  StackChainFS<8> stack_;
};

// Inside a catch block: the exception being handled as a DKExcept. Standard exceptions are
// converted; anything else is reported and rethrown unchanged.
DKExcept GetExceptionInCatch(const char* file, int32 line);
