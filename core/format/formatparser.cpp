// Parsing and writing single conversion directives of the core's format language.
#include "format/formatparser.h"

#include <cstring>

#include "diagnostics/debugstream.h"
#include "format/numtostr.h"
#include "numeric/numtypes.h"
#include "strings/chars.h"
#include "strings/lstr.h"

#undef DK_UNIT
#define DK_UNIT "format"

namespace {

int32 ReadDecimal(const char** cursor, const char* end) {
  // The bytes left before end bound the read, and *cursor is moved past the digits that were read.
  return DecimalTextToInteger(cursor, static_cast<int32>(end - *cursor), kNumInt32);
}

}  // namespace

void InitFormatSpec(FormatSpec* spec) {
  if (!spec) return;
  // Unlike ParseFormatSpec, this leaves precision at 0 and sets conversion to 'f'.
  std::memset(spec, 0, sizeof *spec);
  spec->conversion = 'f';
  spec->padChar = ' ';
}

bool IsConversionAt(const char* position, const char* end) {
  // "%%" is an escaped percent and not a directive. A '%' at the last byte is not a directive
  // either.
  return position && position < end && *position == '%' && position + 1 < end &&
         position[1] != '%';
}

bool IsConversionAtOffset(FormatText text, int32 offset) {
  if (!text.bytes || offset < 0 || offset >= text.length) return false;
  return IsConversionAt(text.bytes + offset, text.bytes + text.length);
}

bool SkipSection(const char** cursor, const char* end) {
  const char* p = *cursor;
  if (p >= end || *p != '<') return false;
  for (++p; p < end; ++p) {
    // Inside a section, "%>" is an escaped '>' and does not close it. For example, "<a%>b>c" ends
    // just before 'c'.
    if (*p == '%' && p + 1 < end && p[1] == '>') {
      ++p;
      continue;
    }
    if (*p == '>') {
      *cursor = p + 1;
      return true;
    }
  }
  // An unclosed section runs to the end of the text.
  *cursor = end;
  return true;
}

int32 ParseFormatSpec(const char** cursor, const char* end, FormatSpec* spec) {
  if (!cursor || !end || !spec || !*cursor) {
    DK_DEBUG(kDbgSevWarn) << "Bad Arguments";
    return kFormatSpecBadArguments;
  }
  std::memset(spec, 0, sizeof *spec);
  // A precision of -1 means none was given. The conversion stays 0 until a letter is found.
  spec->precision = -1;
  spec->padChar = ' ';
  const char* p = *cursor;
  const char* const start = p;
  if (p >= end || *p != '%') {
    DK_DEBUG(kDbgSevWarn) << "Must start with %";
    return kFormatSpecNoPercent;
  }
  ++p;
  // "%;" is a complete directive with conversion '.'. "%.;" and "%,;" also record their separator
  // byte.
  if (p < end && *p == ';') {
    spec->conversion = '.';
    *cursor = p + 1;
    return kFormatSpecOk;
  }
  if (p + 1 < end && (*p == '.' || *p == ',') && p[1] == ';') {
    spec->separator = static_cast<uint8>(*p);
    spec->conversion = '.';
    *cursor = p + 2;
    return kFormatSpecOk;
  }
  // Flags may come in any order, and the loop stops at the first byte that is not a flag. A flag
  // given twice, such as "%--d" or "%00d", returns kFormatSpecRepeatedFlag.
  for (; p < end; ++p) {
    bool* flag = nullptr;
    bool zero = false;
    switch (*p) {
      case '-':
        flag = &spec->leftJustify;
        break;
      case '^':
        flag = &spec->caret;
        break;
      case '#':
        flag = &spec->alternate;
        break;
      case '+':
        flag = &spec->plus;
        break;
      case '0':
        zero = true;
        break;
      default:
        break;
    }
    if (zero) {
      if (spec->padChar == '0') return kFormatSpecRepeatedFlag;
      spec->padChar = '0';
      continue;
    }
    if (!flag) break;
    if (*flag) return kFormatSpecRepeatedFlag;
    *flag = true;
  }
  // A width must start with 1–9, because a leading '0' has already been taken as the pad flag.
  if (p < end && *p >= '1' && *p <= '9') spec->width = ReadDecimal(&p, end);
  // At least two bytes are needed, so a '.' at the end is not consumed. With no digits after it,
  // as in "%.f", precision stays -1.
  if (end - p >= 2 && (*p == '.' || *p == '_')) {
    spec->underscorePrecision = *p == '_';
    ++p;
    if (p < end && IsDigit(static_cast<uint8>(*p))) spec->precision = ReadDecimal(&p, end);
  }
  if (p < end && *p == '<') {
    const char* sectionStart = p + 1;
    SkipSection(&p, end);
    // Offsets are measured from the '%', and the closing '>' is left out. For "%<abc>s",
    // sectionOffset is 2 and sectionLength is 3.
    const char* sectionEnd = (p > sectionStart && p[-1] == '>') ? p - 1 : p;
    spec->sectionOffset = static_cast<uint32>(sectionStart - start);
    spec->sectionLength = static_cast<uint32>(sectionEnd - sectionStart);
  }
  // On this error *cursor is left where it was.
  if (p >= end || !IsAlpha(static_cast<uint8>(*p))) return kFormatSpecNoConversion;
  spec->conversion = static_cast<uint8>(*p);
  *cursor = p + 1;
  return kFormatSpecOk;
}

MgErr ParseFormatSpecAt(FormatText text, int32* offset, FormatSpec* spec) {
  if (!text.bytes || !offset || *offset < 0 || *offset > text.length) return kBugErr;
  const char* cursor = text.bytes + *offset;
  // Any negative result from ParseFormatSpec becomes kBugErr, and *offset is then left unchanged.
  if (ParseFormatSpec(&cursor, text.bytes + text.length, spec) < 0) return kBugErr;
  *offset = static_cast<int32>(cursor - text.bytes);
  return kNoErr;
}

MgErr PutLStrText(LStrHandle* output, const char* bytes, int32 count, bool append) {
  if (!output) return kArgErr;
  const int32 old = append ? LStrLength(*output) : 0;
  // A zero-length result keeps the output when appending and empties it when replacing.
  if (old + count == 0) return append ? kNoErr : LStrSetSize(output, 0);
  const MgErr err = LStrSetSize(output, old + count);
  if (err != kNoErr) return err;
  // bytes is read only when count is positive, so it may be null when count is 0.
  if (count > 0) std::memcpy(LStrChars(*output) + old, bytes, static_cast<size_t>(count));
  return kNoErr;
}

MgErr CopyLiteralText(FormatText text, int32* offset, int32* count, LStrHandle* output,
                      bool append) {
  if (!text.bytes || !offset || *offset < 0 || *offset > text.length) return kArgErr;
  const char* p = text.bytes + *offset;
  const char* const end = text.bytes + text.length;
  // Literal text is at most as long as its source, so a first walk sizes it.
  const char* scan = p;
  int32 taken = 0;
  while (scan < end) {
    if (*scan == '%' && scan + 1 < end) {
      if (scan[1] != '%' && scan[1] != '>') break;
      scan += 2;
    } else {
      ++scan;
    }
    ++taken;
  }
  if (count) *count = taken;
  if (output) {
    const int32 old = append ? LStrLength(*output) : 0;
    // With a count of 0 this empties the output when replacing and leaves it as it is when
    // appending, before it is resized.
    const MgErr err = PutLStrText(output, nullptr, 0, append);
    if (err != kNoErr) return err;
    if (taken > 0) {
      const MgErr sized = LStrSetSize(output, old + taken);
      if (sized != kNoErr) return sized;
      char* dst = LStrChars(*output) + old;
      for (const char* s = p; s < scan; ++s) {
        // Each escape pair writes only its second byte. A '%' in the last position of the scanned
        // text is copied as it is.
        if (*s == '%' && s + 1 < scan) ++s;
        *dst++ = *s;
      }
    }
  }
  *offset = static_cast<int32>(scan - text.bytes);
  return kNoErr;
}

MgErr FormatSpecToText(const FormatSpec& spec, LStrHandle* output, bool append) {
  // A conversion of 0 marks a spec that was never filled in.
  if (spec.conversion == 0) return kBugErr;
  char text[64];
  int32 n = 0;
  text[n++] = '%';
  // Flags are written in a fixed order, whatever order they were parsed in, so "%+-5d" is written
  // back as "%-+5d".
  if (spec.leftJustify) text[n++] = '-';
  if (spec.plus) text[n++] = '+';
  if (spec.caret) text[n++] = '^';
  if (spec.alternate) text[n++] = '#';
  if (spec.padChar == '0') text[n++] = '0';
  // DecimalToStr returns the count of characters it wrote, which moves n on. A width of 0 is left
  // out.
  if (spec.width > 0) n += DecimalToStr(spec.width, text + n, static_cast<int32>(sizeof text) - n);
  if (spec.precision != -1) {
    text[n++] = spec.underscorePrecision ? '_' : '.';
    n += DecimalToStr(spec.precision, text + n, static_cast<int32>(sizeof text) - n);
  } else if (spec.underscorePrecision) {
    text[n++] = '_';
  }
  text[n++] = static_cast<char>(spec.conversion);
  return PutLStrText(output, text, n, append);
}
