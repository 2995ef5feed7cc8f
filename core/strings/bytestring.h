// Bridges between standard-library byte strings and PStr and LStr, and their comparison.
#pragma once

#include <string>

#include "base/dktypes.h"

// At most the first 255 characters.
void ByteStringToPStr(const std::string& s, PStr p);
// 1 for no PStr.
MgErr ByteStringToPStrSafe(const std::string& s, PStr p);

// Resizes the host string to the string's length and copies it; throws std::bad_alloc
// when memory runs out.
void ByteStringToLStr(const std::string& s, LStrHandle* var);
// 1 for no variable, 2 when memory runs out.
MgErr ByteStringToLStrSafe(const std::string& s, LStrHandle* var);

// No PStr gives the empty string.
void PStrToByteString(ConstPStr p, std::string& s);
// 1 for no PStr or no string, 2 when memory runs out.
MgErr PStrToByteStringSafe(ConstPStr p, std::string* s);

// -1, 0 or 1: the first min(aLen, bLen) characters compared with A to Z lowered (no other
// letters), then the shorter one is less.
int32 RangeCaseCmp(const char* a, int32 aLen, const char* b, int32 bLen);
int32 ByteStringCaseCmp(const std::string& s, const std::string& t);
