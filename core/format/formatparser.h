// Parsing and writing single conversion directives of the core's format language.
#pragma once

#include "base/dktypes.h"

struct FormatSpec {
  uint8 conversion;  // the conversion letter, 0 when none
  bool leftJustify;  // "-"
  bool alternate;    // "#"
  bool underscorePrecision;  // the precision was introduced by "_"
  uint8 padChar;     // ' ', or '0' with the "0" flag
  int32 precision;   // -1 when none is given
  int32 width;       // 0 when none is given
  bool caret;        // "^"
  bool plus;         // "+"
  // The text between "<" and ">": its length and the offset of its first character
  // counted from the "%"; both 0 without a section.
  uint32 sectionLength;
  uint32 sectionOffset;
  // For the separator directives "%;", "%.;" and "%,;": 0, '.' or ','.
  uint8 separator;
};

// A format text given as bytes and a length; it need not be terminated.
struct FormatText {
  const char* bytes;
  int32 length;
};

enum : int32 {
  kFormatSpecOk = 0,
  kFormatSpecBadArguments = -10,
  kFormatSpecNoConversion = -17,
  kFormatSpecRepeatedFlag = -22,
  kFormatSpecNoPercent = -23,
};

// The blank record: conversion 'f', padChar ' ', everything else 0.
void InitFormatSpec(FormatSpec* spec);

// A '%' at the position, followed by a character that is not '%'.
bool IsConversionAt(const char* position, const char* end);
bool IsConversionAtOffset(FormatText text, int32 offset);

// Parses one directive from *cursor (which must stand on its '%') and moves the cursor
// past it. Returns one of the kFormatSpec results.
int32 ParseFormatSpec(const char** cursor, const char* end, FormatSpec* spec);
// The same from the offset into the text; the offset moves past what was read. A failure
// gives 42.
MgErr ParseFormatSpecAt(FormatText text, int32* offset, FormatSpec* spec);

// When the cursor stands on '<', moves it past the matching '>' ("%>" inside belongs to the
// section) and answers true; otherwise false, and the cursor stays.
bool SkipSection(const char** cursor, const char* end);

// Takes the literal text from the offset up to the next conversion: "%%" becomes '%' and
// "%>" becomes '>'. Stores the count taken when asked, writes the characters into the
// output when one is given (after its text with append), and moves the offset past them.
MgErr CopyLiteralText(FormatText text, int32* offset, int32* count, LStrHandle* output,
                      bool append);

// Writes the directive back ("%", flags, width, precision, conversion; no section and
// no separator) into the output, or after its text with append. 42 without a conversion.
MgErr FormatSpecToText(const FormatSpec& spec, LStrHandle* output, bool append);

// Replaces or extends a host string with bytes.
MgErr PutLStrText(LStrHandle* output, const char* bytes, int32 count, bool append);
