// DebugStream: one diagnostic line with its source location and severity, sent when it ends.
#pragma once

#include "base/dktypes.h"
#include "diagnostics/debugoutput.h"

class DebugStream;

// A value that knows how to append itself to a debug stream.
class DbgFmtToDebugStream {
 public:
  virtual void Put(DebugStream& stream) const = 0;

 protected:
  ~DbgFmtToDebugStream() = default;
};

class DebugStream {
 public:
  DebugStream(const char* file, int32 line, const char* unit, int32 severity);
  ~DebugStream() noexcept(false);
  DebugStream(const DebugStream&) = delete;
  DebugStream& operator=(const DebugStream&) = delete;

  DebugStream& operator<<(const char* text);
  DebugStream& operator<<(char c);
  DebugStream& operator<<(int16 n);
  DebugStream& operator<<(int32 n);
  DebugStream& operator<<(uint8 n);
  DebugStream& operator<<(uint32 n);
  DebugStream& operator<<(const DbgFmtToDebugStream& fmt);
  DebugStream& Append(const char* first, const char* pastLast);

  const char* Text() const { return buffer_; }
  // Sends the line; later appends and the destructor do nothing.
  void End();

 private:
  static constexpr int kCapacity = 256;
  const char* file_;
  int32 line_;
  const char* unit_;
  int32 severity_;
  char buffer_[kCapacity];
  int pos_ = 0;
  bool ended_ = false;
};

// Pointer form: "0x" and at least eight hexadecimal digits.
class DbgFmtPtr final : public DbgFmtToDebugStream {
 public:
  explicit DbgFmtPtr(const void* p) : p_(p) {}
  void Put(DebugStream& stream) const override;

 private:
  const void* p_;
};

// One conversion of a number by the C library's snprintf; "__DbgFmtType: Bad Format__" when the
// format does not hold exactly one conversion, or its conversion does not read one value of
// this kind (integer letters for the integers, floating ones for the double).
class DbgFmtNum final : public DbgFmtToDebugStream {
 public:
  DbgFmtNum(const char* format, int32 v) : format_(format), kind_(Kind::kInt), i_(v) {}
  DbgFmtNum(const char* format, uint8 v) : format_(format), kind_(Kind::kInt), i_(v) {}
  DbgFmtNum(const char* format, double v) : format_(format), kind_(Kind::kDouble), d_(v) {}
  void Put(DebugStream& stream) const override;

 private:
  enum class Kind { kInt, kDouble };
  const char* format_;
  Kind kind_;
  int32 i_ = 0;
  double d_ = 0;
};

// A pointer formatted by the C library; the same rule on the format as DbgFmtNum.
class DbgFmtType final : public DbgFmtToDebugStream {
 public:
  DbgFmtType(const char* format, const void* p) : format_(format), p_(p) {}
  void Put(DebugStream& stream) const override;

 private:
  const char* format_;
  const void* p_;
};

class DbgFmtPStr final : public DbgFmtToDebugStream {
 public:
  explicit DbgFmtPStr(ConstPStr p) : p_(p) {}
  void Put(DebugStream& stream) const override;

 private:
  ConstPStr p_;
};

// A four-character code in memory order; control characters and DEL shown as blanks.
class DbgFmtQuadChar final : public DbgFmtToDebugStream {
 public:
  explicit DbgFmtQuadChar(uint32 code) : code_(code) {}
  void Put(DebugStream& stream) const override;

 private:
  uint32 code_;
};

// Whether a printf format holds exactly one conversion ("%%" pairs do not count).
bool HasExactlyOneConversion(const char* format);

#define DK_DEBUG(severity) DebugStream(__FILE__, __LINE__, DK_UNIT, (severity))

#ifndef DK_UNIT
#define DK_UNIT ""
#endif
