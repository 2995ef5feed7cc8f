// The core's printf engine: literal text with escapes, directives, sequential and positional
// arguments, numbers through NumToText, texts of every host string kind, points and rects.
#include "format/printf.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "diagnostics/debugstream.h"
#include "format/fonttext.h"
#include "format/numtostr.h"
#include "format/numtotext.h"
#include "numeric/numtypes.h"
#include "paths/fpath.h"
#include "strings/chars.h"

#undef DK_UNIT
#define DK_UNIT "format"

namespace {

// A full stop until the support manager chooses: a separator of 0 would put a NUL byte
// into the text of every real number formatted before it starts.
std::atomic<uint8> gDefaultSeparator{'.'};

// Size of the work buffers that receive digit text from NumToStr and NumToText, and of the buffer
// PathText fills.
constexpr int32 kDigitsRoom = 256;
// PathText writes nothing for a path whose probed count exceeds this, and copies at most this many
// characters.
constexpr int32 kMaxPathText = 252;
// Positional parameters are numbered 1 to this; params_ has one slot for each.
constexpr int32 kParameterCount = 10;

// Argument kinds, with the codes that the diagnostics print.
enum ArgKind : int32 {
  // A slot still at kArgNone was named by no conversion; LocateParameters takes the first such
  // slot as the end of the used ones.
  kArgNone = 0,
  kArgInt = -1,
  kArgPointer = -2,
  kArgPoint = -3,
  // Chosen only for %c with a width of 4; it is still read as an int32.
  kArgInt32 = 3,
  kArgInt64 = 4,
  kArgDouble = 10,
};

// One fetched argument; the member to read is the one matching the ArgKind it was fetched with.
union ArgValue {
  int32 i;
  int64 ll;
  double d;
  const void* p;
};

// A positional slot: the kind is recorded in the collecting pass, and the value is read once by
// LocateParameters.
struct Parameter {
  ArgKind kind;
  ArgValue value;
};

// The output: a buffer of fixed size, or counting alone when there is none.
class Output {
 public:
  // A negative size becomes 0, and a null buffer always has size 0, which puts the object in
  // counting mode.
  Output(char* out, int32 size) : out_(out), size_(out ? (size < 0 ? 0 : size) : 0) {}
  // In counting mode the output is never full, so the whole text is measured.
  bool Full() const { return out_ && pos_ >= size_; }
  void Put(char c) {
    if (!out_) {
      // The count saturates at INT32_MAX instead of wrapping.
      if (pos_ < INT32_MAX) ++pos_;
    } else if (pos_ < size_) {
      out_[pos_++] = c;
    }
  }
  void Put(const char* s, int32 n) {
    if (!out_) {
      // Counting adds the whole run with saturation: at position 10, a run of 5 gives 15.
      pos_ = n > INT32_MAX - pos_ ? INT32_MAX : pos_ + n;
      return;
    }
    const int32 room = size_ - pos_;
    // Truncates to the space left: with size 8 and position 6, a run of 5 copies 2 bytes.
    if (n > room) n = room;
    if (n > 0) std::memcpy(out_ + pos_, s, static_cast<size_t>(n));
    pos_ += n;
  }
  void Repeat(char c, int32 n) {
    if (n <= 0) return;
    if (!out_) {
      pos_ = n > INT32_MAX - pos_ ? INT32_MAX : pos_ + n;
      return;
    }
    const int32 room = size_ - pos_;
    // The same truncation as Put: a negative or zero count writes nothing.
    if (n > room) n = room;
    std::memset(out_ + pos_, c, static_cast<size_t>(n));
    pos_ += n;
  }
  // Lets the second positional pass write over the text of the first from the start.
  void Restart() { pos_ = 0; }
  int32 Count() const { return pos_; }

 private:
  char* out_;
  int32 size_;
  int32 pos_ = 0;
};

struct ConvSpec {
  bool leftJustify = false;
  // Becomes '0' only when the width digits start with '0'; Padded still pads left-justified fields
  // with spaces.
  char pad = ' ';
  int32 width = 0;
  // -1 means no precision was given; "%.f" gives 0.
  int32 precision = -1;
  bool longLong = false;
  bool explicitType = false;
  // A NumToText type code, or -1 while it is still to be read from the arguments.
  int32 type = 0;
  int32 parameter = 0;  // 1 to 10 in positional mode
  char conversion = 0;
};

// Only uppercase letters count, so "\b" and "\f" are escapes while "\B" and "\F" are hex digits.
bool IsHexDigitUpper(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }
// Valid only for characters that IsHexDigitUpper accepts.
int32 HexValue(char c) { return c <= '9' ? c - '0' : c - 'A' + 10; }

// Every malformed directive ends with this fatal report, and the pass then stops.
void ReportUnknownConversion() { DK_DEBUG(kDbgSevFatal) << "Unknown Conversion"; }

class Engine {
 public:
  // The end is taken from the length, so the format may be unterminated. The separator and font
  // kind are fixed when the engine is built.
  Engine(char* out, int32 size, const char* format, int32 length, va_list args)
      : out_(out, size), begin_(format), end_(format + (length > 0 ? length : 0)),
        separator_(gDefaultSeparator.load()), twoByteFont_(IsTwoByteFont(CurrentFontNumber())) {
    // The engine walks its own copy, which the destructor ends, and leaves the caller's list
    // untouched.
    va_copy(args_, args);
  }
  ~Engine() { va_end(args_); }

  // Sequential formats finish in one pass. Positional ones use a first pass that writes literal
  // text and records parameter kinds, then read the arguments in number order, then write
  // everything again.
  int32 Run() {
    if (!Pass()) return out_.Count();
    if (!positional_) return out_.Count();
    // Returns 0 when the recorded parameters leave a gap, so nothing is written.
    if (!LocateParameters()) return 0;
    collecting_ = false;
    out_.Restart();
    // The first pass may have changed the separator with a "%c;" directive, so the second pass
    // starts again from the default.
    separator_ = gDefaultSeparator.load();
    Pass();
    return out_.Count();
  }

 private:
  // One walk over the format; false when a fatal report stopped it.
  bool Pass() {
    const char* p = begin_;
    // The pass that collects the positional parameters reads the whole format, even once
    // the output is full: its text is written again by the second pass.
    while (p < end_ && (collecting_ || !out_.Full())) {
      // A lead byte is copied together with its trail byte, so the trail byte is never taken for
      // '%' or '\\'. When only one byte remains, just that byte is copied.
      if (twoByteFont_ && NextCharIndex(reinterpret_cast<const uint8*>(p), 0, CurrentFontNumber()) > 1) {
        out_.Put(p, end_ - p >= 2 ? 2 : 1);
        p += 2;
        continue;
      }
      const char* run = p;
      // Single-byte text is copied one run at a time, up to the next '%' or backslash. In two-byte
      // fonts, each byte goes through the per-character path below.
      if (!twoByteFont_)
        while (p < end_ && *p != '%' && *p != '\\') ++p;
      if (p > run) {
        out_.Put(run, static_cast<int32>(p - run));
        continue;
      }
      const char c = *p++;
      if (c == '\\') {
        const char e = Escape(&p);
        // A newline becomes CR LF whether it was written "\n" or "\0A", since both give byte 10.
        if (e == '\n') {
          out_.Put('\r');
          out_.Put('\n');
        } else {
          out_.Put(e);
        }
      } else if (c == '%') {
        // A '%' that ends the format is written as it stands.
        if (p >= end_) {
          out_.Put('%');
        } else if (!ReadDirective(&p)) {
          return false;
        }
      } else {
        out_.Put(c);
      }
    }
    return true;
  }

  // The byte an escape stands for; *p is just past the backslash.
  char Escape(const char** p) {
    const char* s = *p;
    // A backslash that ends the format stands for itself.
    if (s >= end_) return '\\';
    const char c = *s++;
    char result;
    // Takes one or two uppercase hex digits: "\41" is byte 0x41, and "\4G" is byte 4 followed by a
    // literal 'G'.
    if (IsHexDigitUpper(c)) {
      int32 v = HexValue(c);
      if (s < end_ && IsHexDigitUpper(*s)) v = v * 16 + HexValue(*s++);
      result = static_cast<char>(v);
    } else {
      switch (c) {
        case 'b':
          result = 8;
          break;
        case 'f':
          result = 12;
          break;
        case 'n':
          result = 10;
          break;
        case 'r':
          result = 13;
          break;
        case 's':
          result = ' ';
          break;
        case 't':
          result = 9;
          break;
        default:
          // Any other character stands for itself, so "\\\\" gives one backslash and "\%" gives
          // '%'.
          result = c;
          break;
      }
    }
    *p = s;
    return result;
  }

  // Reads decimal digits, saturating so that no width or precision overflows the count.
  int32 Digits(const char** p) {
    int32 v = 0;
    while (*p < end_ && **p >= '0' && **p <= '9') {
      const int32 d = **p - '0';
      // Before multiplying, checks that v * 10 + d still fits. "99999999999" saturates at
      // 2147483647.
      v = v > (INT32_MAX - d) / 10 ? INT32_MAX : v * 10 + d;
      ++*p;
    }
    return v;
  }

  // "%;" restores the default separator. "%c;", where c is punctuation or an escape, sets the
  // separator for the rest of the pass. Any other form returns false with *p unchanged, so the
  // text is parsed as a conversion.
  bool SeparatorDirective(const char** p) {
    const char* s = *p;
    // ReadDirective guarantees at least one byte here, so *s may be read before any bounds check.
    if (*s == '[' || *s == '%') return false;
    if (*s == ';') {
      separator_ = gDefaultSeparator.load();
      *p = s + 1;
      return true;
    }
    char c = *s++;
    if (c == '\\') c = Escape(&s);
    // Only punctuation is accepted: "%,;" sets ',', while "%5;" is parsed as a conversion instead.
    if (s < end_ && *s == ';' && IsPunct(static_cast<uint8>(c))) {
      separator_ = static_cast<uint8>(c);
      *p = s + 1;
      return true;
    }
    return false;
  }

  // *p is just past the '%', with at least one byte left. False after a fatal report.
  bool ReadDirective(const char** p) {
    if (**p == '%') {
      out_.Put('%');
      ++*p;
      return true;
    }
    if (SeparatorDirective(p)) return true;
    ConvSpec d;
    const char* s = *p;
    // Reads an optional '-', then the width digits, which set the pad to '0' when they start with
    // '0'. "%-05d" still pads with spaces, because Padded left-justifies with spaces.
    auto readFlagsAndWidth = [&] {
      if (s < end_ && *s == '-') {
        d.leftJustify = true;
        ++s;
      }
      if (s >= end_) return;
      d.pad = *s == '0' ? '0' : ' ';
      d.width = Digits(&s);
    };
    readFlagsAndWidth();
    if (s >= end_) {
      // "%-" at the end of the format, with nothing consumed but the '-', writes a plain '-'.
      if (d.leftJustify && s == *p + 1) {
        out_.Put('-');
        *p = s;
        return true;
      }
      ReportUnknownConversion();
      return false;
    }
    // "%2$d" names parameter 2. A '$' counts only after digits, without '-', and before any
    // sequential conversion. Otherwise '$' is read as the conversion letter and reported as
    // unknown.
    if (*s == '$' && !d.leftJustify && !sequential_ && s > *p) {
      if (d.width < 1 || d.width > kParameterCount) {
        ReportUnknownConversion();
        return false;
      }
      // The first positional directive turns the pass into the collecting pass and clears every
      // slot.
      if (!positional_) {
        positional_ = true;
        collecting_ = true;
        std::memset(params_, 0, sizeof params_);
      }
      // The digits were the parameter number; flags and width follow the '$'.
      d = ConvSpec{.parameter = d.width};
      ++s;
      readFlagsAndWidth();
    }
    if (s < end_ && *s == '.') {
      ++s;
      d.precision = Digits(&s);
    }
    // "{*}" takes the type from the arguments. Otherwise two letters such as "{iL}" name it,
    // followed by '}'.
    if (s < end_ && *s == '{') {
      ++s;
      d.explicitType = true;
      if (s < end_ && *s == '*') {
        if (positional_) {
          ReportUnknownConversion();
          return false;
        }
        ++s;
        d.type = -1;  // taken from the arguments when the conversion runs
      } else if (end_ - s >= 2) {
        const int32 t = ExplicitType(s[0], s[1]);
        // An unknown pair reuses the last type named validly, which is 0 if none was.
        if (t != 0) lastType_ = t;
        d.type = lastType_;
        s += 2;
      } else {
        // Fewer than two bytes remain, so the '}' check below fails.
        s = end_;
      }
      if (s >= end_ || *s != '}') {
        ReportUnknownConversion();
        return false;
      }
      ++s;
    } else {
      // A single 'l' is skipped, and "ll" marks a 64-bit argument. "%lld" reads a long long, "%ld"
      // an int, and "%llld" fails because its conversion letter is 'l'.
      while (s < end_ && *s == 'l') {
        d.longLong = s + 1 < end_ && s[1] == 'l';
        s += d.longLong ? 2 : 1;
        if (d.longLong) break;
      }
    }
    if (s >= end_) {
      ReportUnknownConversion();
      return false;
    }
    d.conversion = *s++;
    *p = s;
    // Once any positional directive has been seen, a plain directive is fatal.
    if (d.parameter == 0) {
      if (positional_) {
        DK_DEBUG(kDbgSevTrace) << "Can't mix ANSI and %n$ specifiers";
        ReportUnknownConversion();
        return false;
      }
      sequential_ = true;
    }
    return Convert(d);
  }

  // The size letters B, W, L and Q give offsets 0 to 3 from the signed or unsigned int8 code, and
  // S, D and X give offsets 0 to 2 from float32 or complex64; "uL" is kNumUInt8 + 2. Every other
  // pair gives 0.
  static int32 ExplicitType(char cls, char size) {
    const int32 index = size == 'B' ? 0 : size == 'W' ? 1 : size == 'L' ? 2 : size == 'Q' ? 3 : -1;
    switch (cls) {
      case 'i':
        return index >= 0 ? kNumInt8 + index : 0;
      case 'u':
        return index >= 0 ? kNumUInt8 + index : 0;
      case 'f':
      case 'c': {
        const int32 base = cls == 'f' ? kNumFloat32 : kNumComplex64;
        return size == 'S' ? base : size == 'D' ? base + 1 : size == 'X' ? base + 2 : 0;
      }
      default:
        return 0;
    }
  }

  // With an explicit type, a number argument is a pointer to the value. Unknown letters clear
  // *known.
  static ArgKind KindOf(const ConvSpec& d, bool* known) {
    *known = true;
    switch (d.conversion) {
      case 'd': case 'i': case 'u': case 'x': case 'o': case 'b':
        return d.explicitType ? kArgPointer : (d.longLong ? kArgInt64 : kArgInt);
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
        return d.explicitType ? kArgPointer : kArgDouble;
      case 'c':
        return d.width == 4 ? kArgInt32 : kArgInt;
      case 's': case 'p': case 'P': case 'H': case 'h': case 'z': case 'r': case 'R':
        return kArgPointer;
      case 'q': case 'Q':
        return kArgPoint;
      default:
        *known = false;
        return kArgNone;
    }
  }

  // A parameter used twice must be read the same way: "%1$d %1$s" records Int and then Pointer,
  // and fails. The trace numbers parameters from 0.
  bool Record(int32 parameter, ArgKind kind) {
    Parameter& entry = params_[parameter - 1];
    if (entry.kind != kArgNone && entry.kind != kind) {
      DK_DEBUG(kDbgSevTrace) << "Parameter " << (parameter - 1) << " type info ["
                             << static_cast<int32>(kind) << "] redefined (was ["
                             << static_cast<int32>(entry.kind) << "])";
      ReportUnknownConversion();
      return false;
    }
    entry.kind = kind;
    return true;
  }

  // Counts the slots recorded from 1 without a break. A recorded slot after the first gap fails:
  // "%1$d %3$d" leaves slot 2 empty.
  bool LocateParameters() {
    int32 used = 0;
    while (used < kParameterCount && params_[used].kind != kArgNone) ++used;
    for (int32 i = used; i < kParameterCount; ++i) {
      if (params_[i].kind != kArgNone) {
        DK_DEBUG(kDbgSevTrace) << "Not all parameters between 1 and " << i << " specified";
        return false;
      }
    }
    // The arguments are consumed in parameter-number order, whatever order the directives appear
    // in.
    for (int32 i = 0; i < used; ++i) {
      Parameter& entry = params_[i];
      switch (entry.kind) {
        case kArgInt:
        case kArgPoint:
        case kArgInt32:
          entry.value.i = va_arg(args_, int32);
          break;
        case kArgPointer:
          entry.value.p = va_arg(args_, const void*);
          break;
        case kArgInt64:
          entry.value.ll = va_arg(args_, long long);
          break;
        case kArgDouble:
          entry.value.d = va_arg(args_, double);
          break;
        default:
          DK_DEBUG(kDbgSevFatal) << "Bogus typeInfo";
          return false;
      }
    }
    return true;
  }

  // Positional values were read beforehand. A sequential conversion reads the next argument at
  // this point, and all int-sized kinds share the int32 read.
  ArgValue Fetch(const ConvSpec& d, ArgKind kind) {
    if (d.parameter != 0) return params_[d.parameter - 1].value;
    ArgValue v{};
    switch (kind) {
      case kArgInt64:
        v.ll = va_arg(args_, long long);
        break;
      case kArgDouble:
        v.d = va_arg(args_, double);
        break;
      case kArgPointer:
        v.p = va_arg(args_, const void*);
        break;
      default:
        v.i = va_arg(args_, int32);
        break;
    }
    return v;
  }

  bool Convert(ConvSpec& d) {
    bool known;
    const ArgKind kind = KindOf(d, &known);
    if (!known) {
      ReportUnknownConversion();
      return false;
    }
    // The collecting pass only records kinds and consumes no arguments.
    if (collecting_) return Record(d.parameter, kind);
    // With "{*}", which only sequential mode allows, the type argument comes before the value and
    // only its low 16 bits are kept.
    if (d.explicitType && d.type == -1) d.type = va_arg(args_, int32) & 0xFFFF;
    const ArgValue v = Fetch(d, kind);
    switch (d.conversion) {
      case 'd': case 'i': case 'u': case 'x': case 'o': case 'b': {
        // Integer turns these codes into bases: 64 signed decimal, 65 unsigned decimal, 66
        // hexadecimal, 67 octal, 68 binary.
        const int16 code = d.conversion == 'u' ? 65 : d.conversion == 'x' ? 66 : d.conversion == 'o' ? 67
                                              : d.conversion == 'b' ? 68 : 64;
        if (d.explicitType) return Number(d, v.p, d.type, code);
        return Integer(d, v, code);
      }
      case 'e': case 'E': case 'g': case 'G': {
        // Gives the significant digits. A precision p gives p + 1, capped at 17. Without one,
        // width - 5 is clamped to 7..17: "%.3e" gives 4, "%12e" gives 7, and "%30g" gives 17.
        int32 n = d.precision >= 0 ? (d.precision >= 16 ? 17 : d.precision + 1)
                                   : (d.width < 7 ? 7 : (d.width - 5 > 17 ? 17 : d.width - 5));
        return RealNumber(d, v, static_cast<int16>(n));
      }
      case 'f': case 'F': {
        // The number of decimals goes to NumToText negated: the default is 6, the cap 63, and
        // "%.2f" gives -2.
        const int32 p = d.precision < 0 ? 6 : (d.precision > 63 ? 63 : d.precision);
        return RealNumber(d, v, static_cast<int16>(-p));
      }
      case 'c':
        return Character(d, static_cast<uint32>(v.i));
      case 's': {
        const char* s = static_cast<const char*>(v.p);
        // Reads no further than the precision asks.
        int32 n = 0;
        // Without a precision the text must be NUL-terminated; its length is capped at INT32_MAX.
        if (s && d.precision < 0) {
          const size_t length = std::strlen(s);
          n = length > INT32_MAX ? INT32_MAX : static_cast<int32>(length);
        } else if (s) {
          while (n < d.precision && s[n]) ++n;
        }
        return Text(d, s, n);
      }
      case 'p': {
        const auto* pstr = static_cast<const uint8*>(v.p);
        // A Pascal string: a length byte, then that many characters.
        return Text(d, pstr ? reinterpret_cast<const char*>(pstr + 1) : nullptr, pstr ? pstr[0] : 0);
      }
      case 'P':
        return LStrText(d, static_cast<const LStr*>(v.p));
      case 'H': {
        const auto h = static_cast<LStrHandle>(const_cast<void*>(v.p));
        // The handle is dereferenced once to reach the string block, and a null handle or block
        // gives empty text.
        return LStrText(d, h ? *h : nullptr);
      }
      case 'h': {
        const auto* sub = static_cast<const uint8*>(v.p);
        if (!sub) return Text(d, nullptr, 0);
        const char* chars;
        int32 length;
        // The block holds a character pointer followed by an int32 length. Both are copied out
        // with memcpy, so the block needs no alignment.
        std::memcpy(&chars, sub, sizeof chars);
        std::memcpy(&length, sub + sizeof chars, sizeof length);
        return Text(d, chars, chars && length > 0 ? length : 0);
      }
      case 'z':
        // Paths ignore width and precision.
        return PathText(v.p);
      case 'q':
      case 'Q':
        // 'Q' adds the "hv" prefix.
        return Point(d.conversion == 'Q', v.i);
      case 'r':
      case 'R':
        // 'R' adds the "tlbr" prefix.
        return Rect(d.conversion == 'R', static_cast<const uint8*>(v.p));
      default:
        return true;
    }
  }

  bool RealNumber(const ConvSpec& d, const ArgValue& v, int16 code) {
    // An explicit type means v.p points to a number of that type; otherwise the double is
    // formatted as kNumFloat64.
    if (d.explicitType) return Number(d, v.p, d.type, code);
    return Number(d, &v.d, kNumFloat64, code);
  }

  // A 32-bit or 64-bit integer argument: the digits NumToText writes for types 3 and 4 in
  // the integer classes, without going through the class and type dispatch.
  bool Integer(const ConvSpec& d, const ArgValue& v, int16 code) {
    char work[kDigitsRoom];
    // Only code 64 is signed. The other codes reinterpret the value as unsigned, so "%u" of -1
    // writes 4294967295.
    const int32 base = code == 66 ? 16 : code == 67 ? 8 : code == 68 ? 2 : 10;
    int32 n;
    if (d.longLong)
      n = code == 64 ? NumToStr64(v.ll, work, kDigitsRoom, 10)
                     : NumToStr64Unsigned(static_cast<uint64>(v.ll), work, kDigitsRoom, base);
    else
      n = code == 64 ? NumToStr(v.i, work, kDigitsRoom, 10)
                     : NumToStrUnsigned(static_cast<uint32>(v.i), work, kDigitsRoom, base);
    return Padded(d, work, n);
  }

  bool Number(const ConvSpec& d, const void* value, int32 type, int16 code) {
    // A zero, negative or non-numeric type writes nothing, and formatting continues.
    if (type <= 0 || !IsNumericType(type)) return true;
    char work[kDigitsRoom];
    return Padded(d, work, NumToText(value, type, code, work, kDigitsRoom, separator_));
  }

  bool Padded(const ConvSpec& d, const char* work, int32 n) {
    // A negative k pads nothing, so a number wider than the field is never cut.
    const int32 k = d.width - n;
    if (d.leftJustify) {
      out_.Put(work, n);
      out_.Repeat(' ', k);
    } else if (d.pad == '0' && n > 0 && work[0] == '-') {
      out_.Put('-');
      out_.Repeat('0', k);
      out_.Put(work + 1, n - 1);
    } else {
      out_.Repeat(d.pad, k);
      out_.Put(work, n);
    }
    return true;
  }

  // A text field: padding and text, the whole limited by the precision when one is given.
  bool Text(const ConvSpec& d, const char* text, int32 n) {
    // Null text is treated as empty but still padded.
    if (!text) n = 0;
    // The precision limits the whole field, padding included. For "%5.3s" with "ab", three spaces
    // use up the limit and no characters follow; "%-5.3s" gives "ab ".
    int32 limit = d.precision >= 0 ? d.precision : INT32_MAX;
    const int32 k = d.width > n ? d.width - n : 0;
    auto pad = [&](char c, int32 count) {
      if (count > limit) count = limit;
      out_.Repeat(c, count);
      limit -= count;
    };
    auto chars = [&] {
      const int32 count = n > limit ? limit : n;
      out_.Put(text, count);
      limit -= count;
    };
    if (d.leftJustify) {
      chars();
      pad(' ', k);
    } else {
      pad(d.pad, k);
      chars();
    }
    return true;
  }

  bool LStrText(const ConvSpec& d, const LStr* block) {
    if (!block) return Text(d, nullptr, 0);
    int32 count;
    // The count is read from the block header with memcpy. A negative count becomes 0, and the
    // characters follow the header.
    std::memcpy(&count, block, sizeof count);
    return Text(d, reinterpret_cast<const char*>(block) + kLStrHeaderSize, count > 0 ? count : 0);
  }

  bool Character(const ConvSpec& d, uint32 value) {
    char bytes[4];
    // Splits the value into bytes, low byte first.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    // A width of 2 or 4 writes that many bytes through Text: the field equals the width, so no
    // padding is added, but a precision can still cut it. Any other width writes one byte with no
    // padding.
    if (d.width == 2 || d.width == 4) return Text(d, bytes, d.width);
    out_.Put(bytes[0]);
    return true;
  }

  bool PathText(const void* path) {
    if (!path) {
      // A null path writes the word NULL.
      out_.Put("NULL", 4);
      return true;
    }
    const Path p = static_cast<Path>(const_cast<void*>(path));
    FPathBuffer probe{-1, {0}};
    // The first call starts with a count of -1. It must succeed and leave a count from 0 to
    // kMaxPathText; otherwise nothing is written.
    if (FPathToBuffer(p, &probe) != kNoErr || probe.cnt < 0 || probe.cnt > kMaxPathText) return true;
    // The work buffer holds the count and then the characters.
    alignas(FPathBuffer) char work[kDigitsRoom];
    auto* text = reinterpret_cast<FPathBuffer*>(work);
    text->cnt = kMaxPathText;
    if (FPathToBuffer(p, text) != kNoErr) return true;
    out_.Put(text->str, text->cnt < kMaxPathText ? text->cnt : kMaxPathText);
    return true;
  }

  // Signed decimal with the current separator, as used for points and rectangles.
  void Coordinate(int16 v) {
    char work[16];
    out_.Put(work, NumToText(&v, kNumInt16, 64, work, sizeof work, separator_));
  }

  // The high half is written first: 0x00030005 gives "(3,5)".
  bool Point(bool prefixed, int32 value) {
    const auto first = static_cast<int16>(value & 0xFFFF);
    const auto second = static_cast<int16>(static_cast<uint32>(value) >> 16);
    if (prefixed) out_.Put("hv", 2);
    out_.Put('(');
    Coordinate(second);
    out_.Put(',');
    Coordinate(first);
    out_.Put(')');
    return true;
  }

  bool Rect(bool prefixed, const uint8* rect) {
    if (prefixed) out_.Put("tlbr", 4);
    out_.Put('(');
    for (int i = 0; i < 4; ++i) {
      int16 v = 0;
      // Four int16 values are read in memory order. A null rect writes "(0, 0, 0, 0)".
      if (rect) std::memcpy(&v, rect + 2 * i, sizeof v);
      if (i > 0) out_.Put(", ", 2);
      Coordinate(v);
    }
    out_.Put(')');
    return true;
  }

  Output out_;
  const char* begin_;
  const char* end_;
  // Changed by "%c;" directives during a pass.
  uint8 separator_;
  bool twoByteFont_;
  va_list args_;
  // Set by the first plain conversion; after that, '$' is no longer read as positional.
  bool sequential_ = false;
  bool positional_ = false;
  // True only during the first pass of a positional format.
  bool collecting_ = false;
  // Lasts for the whole call, so later directives may inherit it.
  int32 lastType_ = 0;
  // Cleared by the first positional conversion; unused in sequential mode.
  Parameter params_[kParameterCount];
};

}  // namespace

int32 FormatToBuffer(char* out, int32 size, const char* format, int32 formatLength, va_list args) {
  // A null or empty format writes nothing.
  if (!format || formatLength <= 0) return 0;
  // A buffer with no room writes nothing; a null buffer counts whatever size is given.
  if (out && size <= 0) return 0;
  Engine engine(out, size, format, formatLength, args);
  return engine.Run();
}

int32 FormatToBufferF(char* out, int32 size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int32 n = FormatToBuffer(out, size, format, format ? static_cast<int32>(std::strlen(format)) : 0, args);
  va_end(args);
  return n;
}

int32 FormatPStr(PStr buffer, const char* format, ...) {
  if (!buffer) return 0;
  va_list args;
  va_start(args, format);
  // Writes after the length byte with room for 255 characters, so the count always fits the length
  // byte.
  const int32 n = FormatToBuffer(reinterpret_cast<char*>(buffer + 1), 255, format,
                                 format ? static_cast<int32>(std::strlen(format)) : 0, args);
  va_end(args);
  buffer[0] = static_cast<uint8>(n);
  return n;
}

void ClearPStr(PStr buffer) {
  // Only the length byte is reset; the characters stay as they were.
  if (buffer) buffer[0] = 0;
}

uint8 DefaultDecimalSeparator() { return gDefaultSeparator.load(); }

// The engine reads this when it is built and again before its second positional pass.
void SetDefaultDecimalSeparator(uint8 separator) { gDefaultSeparator.store(separator); }
