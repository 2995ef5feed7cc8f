// Debug streams, their formatters, and the severity rules of the debug output.
#include "diagnostics/debugstream.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "format/numtostr.h"
#include "format/printf.h"
#include "strings/chars.h"

namespace {

void DefaultSink(int32, const char* line) { dk::platform::WriteDebuggerOutput(line); }

void DefaultTerminate(int32 exitCode) { dk::platform::EndProcess(exitCode); }

std::atomic<DebugSink> gSink{&DefaultSink};
std::atomic<TerminateHook> gTerminate{&DefaultTerminate};

}  // namespace

DebugSink SetDebugSink(DebugSink sink) { return gSink.exchange(sink ? sink : &DefaultSink); }

TerminateHook SetTerminateHook(TerminateHook hook) {
  return gTerminate.exchange(hook ? hook : &DefaultTerminate);
}

void WriteDebuggerText(const char* text) { gSink.load()(kDbgSevTrace, text ? text : ""); }

void DebugOutputCore(const char* file, int32 line, int32 severity, const char* text) {
  if (severity < kDbgSevWarn) return;
  char formatted[1024];
  const int32 n = FormatToBufferF(formatted, sizeof formatted - 1, "%s(%d): %s", file ? file : "",
                                  line, text ? text : "");
  formatted[n] = '\0';
  gSink.load()(severity, formatted);
  if (dk::platform::DebuggerAttached()) dk::platform::BreakIntoDebugger();
  if (severity >= kDbgSevFatal) {
    gTerminate.load()(1);
    dk::platform::EndProcess(1);
  }
}

void DebugOutput(const char* file, int32 line, const char*, int32 severity, const char* text) {
  DebugOutputCore(file, line, severity, text);
}

DebugStream::DebugStream(const char* file, int32 line, const char* unit, int32 severity)
    : file_(file), line_(line), unit_(unit), severity_(severity) {
  buffer_[0] = '\0';
}

DebugStream::~DebugStream() noexcept(false) {
  // A fatal report may end in a throwing terminate hook (tests); let it through.
  if (!ended_) End();
}

void DebugStream::End() {
  if (ended_) return;
  ended_ = true;
  DebugOutput(file_, line_, unit_, severity_, buffer_);
}

DebugStream& DebugStream::Append(const char* first, const char* pastLast) {
  if (!first || !pastLast || ended_) return *this;
  while (first < pastLast && pos_ < kCapacity - 1) buffer_[pos_++] = *first++;
  buffer_[pos_] = '\0';
  return *this;
}

DebugStream& DebugStream::operator<<(const char* text) {
  if (text) Append(text, text + std::strlen(text));
  return *this;
}

DebugStream& DebugStream::operator<<(char c) { return Append(&c, &c + 1); }

DebugStream& DebugStream::operator<<(int16 n) { return *this << static_cast<int32>(n); }

DebugStream& DebugStream::operator<<(int32 n) {
  char text[16];
  NumToStr(n, text, sizeof text, 10);
  return *this << text;
}

DebugStream& DebugStream::operator<<(uint8 n) { return *this << static_cast<uint32>(n); }

DebugStream& DebugStream::operator<<(uint32 n) {
  char text[16];
  NumToStrUnsigned(n, text, sizeof text, 10);
  return *this << text;
}

DebugStream& DebugStream::operator<<(const DbgFmtToDebugStream& fmt) {
  fmt.Put(*this);
  return *this;
}

bool HasExactlyOneConversion(const char* format) {
  if (!format) return false;
  int count = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    if (p[1] == '%') {
      ++p;
      continue;
    }
    ++count;
  }
  return count == 1;
}

void DbgFmtPtr::Put(DebugStream& stream) const {
  // At least eight lower-case digits, more where pointers are wider than 32 bits.
  char text[24] = "0x";
  char digits[20];
  const int32 n = NumToStr64Unsigned(reinterpret_cast<std::uintptr_t>(p_), digits, sizeof digits, 16);
  int32 pos = 2;
  for (int32 i = n; i < 8; ++i) text[pos++] = '0';
  for (int32 i = 0; i < n; ++i) text[pos++] = static_cast<char>(ToLowerChar(static_cast<uint8>(digits[i])));
  text[pos] = '\0';
  stream << text;
}

namespace {

// Whether the format's one conversion reads exactly one argument of the kind its letters name,
// so that snprintf reads nothing past it: flags, then width and precision in digits only ("*"
// would read one more int), then a length that does not change what is read ("h" or "hh"
// before an integer letter, "l" before a floating one), then one of the letters.
bool ReadsOneArgument(const char* format, const char* letters, bool floating) {
  if (!HasExactlyOneConversion(format)) return false;
  const char* p = format;
  while (p[0] != '%' || p[1] == '%') p += p[0] == '%' ? 2 : 1;
  ++p;
  p += std::strspn(p, "-+ #0");
  p += std::strspn(p, "0123456789");
  if (*p == '.') p += 1 + std::strspn(p + 1, "0123456789");
  if (floating) {
    if (*p == 'l') ++p;
  } else if (*p == 'h') {
    p += p[1] == 'h' ? 2 : 1;
  }
  return *p != '\0' && std::strchr(letters, *p) != nullptr;
}

// The C library's snprintf into the 32 bytes; on MinGW its standard one ("1.234568e+04"),
// not the system run time's ("1.234568e+004").
template <typename T>
void FormatOneValue(char (&text)[32], const char* format, T value) {
  text[0] = '\0';
#ifdef __MINGW32__
  __mingw_snprintf(text, sizeof text, format, value);
#else
  std::snprintf(text, sizeof text, format, value);
#endif
  text[sizeof text - 1] = '\0';
}

}  // namespace

void DbgFmtNum::Put(DebugStream& stream) const {
  const bool floating = kind_ == Kind::kDouble;
  if (!ReadsOneArgument(format_, floating ? "fFeEgGaA" : "diouxXc", floating)) {
    stream << "__DbgFmtType: Bad Format__";
    return;
  }
  char text[32];
  if (floating) FormatOneValue(text, format_, d_);
  else FormatOneValue(text, format_, i_);
  stream << text;
}

void DbgFmtType::Put(DebugStream& stream) const {
  if (!HasExactlyOneConversion(format_)) {
    stream << "__DbgFmtType: Bad Format__";
    return;
  }
  char text[32];
  FormatOneValue(text, format_, p_);
  stream << text;
}

void DbgFmtPStr::Put(DebugStream& stream) const {
  if (!p_ || p_[0] == 0) return;
  const char* chars = reinterpret_cast<const char*>(p_ + 1);
  stream.Append(chars, chars + p_[0]);
}

void DbgFmtQuadChar::Put(DebugStream& stream) const {
  unsigned char bytes[4];
  std::memcpy(bytes, &code_, 4);
  for (unsigned char b : bytes) stream << static_cast<char>((b < 32 || b == 127) ? ' ' : b);
}
