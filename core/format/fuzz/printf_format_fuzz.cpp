// Fuzzes the printf engine's reading of a format: any byte sequence, with one fixed set of
// arguments, must format within the buffer, count what it writes in counting mode, and either
// finish or end in the fatal report of a malformed format. The same bytes are also walked as
// a text of single directives, as the locale's date formats are.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "diagnostics/debugoutput.h"
#include "format/formatparser.h"
#include "format/printf.h"
#include "services/services.h"

namespace {

struct FatalReport {};

void Quiet(int32, const char*) {}
void ThrowOnFatal(int32) { throw FatalReport{}; }

// Every argument is the same object, so any conversion may take any argument: as a C text
// (a terminator at 300), a Pascal string (length 200), a host-string block (count 200),
// a rectangle, or a number of up to 20 bytes; as an integer or a double it is its address.
alignas(16) char gArgument[512];

// The conversions that need an object of another kind ("%H" a handle and "%h" a sub-string,
// which hold pointers, and "%z" a path) are taken as "%s": the fixed argument cannot be a
// valid handle, path and text at once.
std::string Prepared(const uint8_t* data, size_t size) {
  std::string format(reinterpret_cast<const char*>(data), size);
  for (char& c : format)
    if (c == 'H' || c == 'h' || c == 'z') c = 's';
  return format;
}

int32 Run(char* out, int32 room, const std::string& f) {
  void* a = gArgument;
  return FormatToBufferF(out, room, f.c_str(), a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a, a,
                         a, a, a, a, a, a, a, a, a, a, a, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5);
}

// Literal text and directives in turn, each step moving forward, never past the end.
void WalkDirectives(const std::vector<char>& bytes) {
  const FormatText text{bytes.data(), static_cast<int32>(bytes.size())};
  int32 offset = 0;
  while (offset < text.length) {
    const int32 before = offset;
    if (IsConversionAtOffset(text, offset)) {
      FormatSpec spec;
      if (ParseFormatSpecAt(text, &offset, &spec) != kNoErr)
        ++offset;
      else if (spec.sectionOffset + spec.sectionLength > static_cast<uint32>(offset - before))
        __builtin_trap();
    } else {
      int32 count = -1;
      if (CopyLiteralText(text, &offset, &count, nullptr, false) != kNoErr) __builtin_trap();
      if (count < 0 || count > offset - before) __builtin_trap();
      if (offset == before) ++offset;
    }
    if (offset <= before || offset > text.length) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::memset(gArgument, 'a', sizeof gArgument);
  gArgument[0] = static_cast<char>(200);
  std::memset(gArgument + 1, 0, 3);
  gArgument[300] = '\0';
  SetDebugSink(&Quiet);
  SetTerminateHook(&ThrowOnFatal);
  if (gMemoryManagerService.Start() != kNoErr || gPathManagerService.Start() != kNoErr) __builtin_trap();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Each conversion takes at most three argument slots; eight of them stay within the 32
  // pointers passed, also where every argument shares one list of 4-byte slots.
  if (size > 512 || std::count(data, data + size, '%') > 8) return 0;
  WalkDirectives(std::vector<char>(data, data + size));
  const std::string format = Prepared(data, size);
  // FormatToBufferF reads the format up to its first NUL.
  const std::string text = format.c_str();
  int32 counted = -1;
  try {
    counted = Run(nullptr, 0, text);
  } catch (const FatalReport&) {
  }
  char out[300];
  std::memset(out, 0x5A, sizeof out);
  int32 written = -1;
  try {
    written = Run(out, 256, text);
  } catch (const FatalReport&) {
  }
  if (written > 256) __builtin_trap();
  for (size_t i = 256; i < sizeof out; ++i)
    if (out[i] != 0x5A) __builtin_trap();
  // A text that fits is written whole. A longer one is cut where the output ends, before any
  // flaw the format may have further on, which counting reads: a fatal one, or a gap among
  // the positional parameters, which counts as an empty text.
  if (counted > 0 && counted < 256 && written != counted) __builtin_trap();
  return 0;
}
