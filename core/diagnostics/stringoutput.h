// StringOutput, the core's abstract text stream, and its outputs to a file and to two
// streams at once (LStrOutput, into a host string, lives with the printf engine).
#pragma once

#include <cstdarg>
#include <cstdio>

#include "base/dktypes.h"

class FileLoc;

// Slot order: destructor, Open, Printf, VPrintf, Flush.
class StringOutput {
 public:
  virtual ~StringOutput() = default;
  virtual MgErr Open(int32 mode) = 0;
  virtual int32 Printf(const char* format, ...) = 0;
  virtual int32 VPrintf(const char* format, va_list args) = 0;
  virtual void Flush() = 0;
};

class StringOutputBase : public StringOutput {
 public:
  MgErr Open(int32 mode) override { return kNoErr; }
};

// Formatted text to a file. Writes to a file that is not open are counted and dropped.
class StringOutputFile : public StringOutputBase {
 public:
  // Clones the location; nothing is open yet.
  explicit StringOutputFile(const FileLoc& location);
  ~StringOutputFile() override;
  StringOutputFile(const StringOutputFile&) = delete;
  StringOutputFile& operator=(const StringOutputFile&) = delete;

  // Mode 0 empties the file; any other mode appends. 0 when the file opened, else an MgErr.
  MgErr Open(int32 mode) override;
  // Each gives the number of writes so far; a call made from inside a write writes nothing.
  int32 Printf(const char* format, ...) override;
  int32 VPrintf(const char* format, va_list args) override;
  void Flush() override;
  virtual void WriteFormatted(const char* format, va_list args);

  bool IsOpen() const { return opened_; }

 private:
  static constexpr int32 kBufferSize = 2048;
  int32 count_ = 0;
  bool busy_ = false;
  std::FILE* stream_ = nullptr;
  FileLoc* location_;
  bool opened_ = false;
  char buffer_[kBufferSize];
};

// Every operation goes to the first output and then to the second; either may be NULL.
class StringOutputFork : public StringOutput {
 public:
  StringOutputFork(StringOutput* first, StringOutput* second, bool owning)
      : first_(first), second_(second), owning_(owning) {}
  ~StringOutputFork() override;
  StringOutputFork(const StringOutputFork&) = delete;
  StringOutputFork& operator=(const StringOutputFork&) = delete;

  // The second's result when there is a second, else the first's.
  MgErr Open(int32 mode) override;
  int32 Printf(const char* format, ...) override;
  int32 VPrintf(const char* format, va_list args) override;
  void Flush() override;

 private:
  StringOutput* first_;
  StringOutput* second_;
  bool owning_;
};

// Writes the failure-log header: date, optional description (PStr) and source-unit
// identifier, the system's name and version (empty) and the program's name three times.
void WriteFailureLogHeader(StringOutput& out, ConstPStr description, const char* unit);
