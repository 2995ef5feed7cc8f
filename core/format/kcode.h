// K-codes: the 16-bit numeric format codes, their classes and digit counts.
#pragma once

#include "base/dktypes.h"

// Classes, named by their first code. Codes 64 to 68 are each a class of their own.
enum : int16 {
  kKCodeExpNeg = -100,  // -65 and below
  kKCodeFixed = 0,      // -63 to 0
  kKCodeExp = 1,        // 1 to 63
  kKCodeSI = 100,       // 100 to 130
  kKCodeEng = 131,      // 131 to 162
  kKCode200 = 200,      // 200 to 299
  kKCode512 = 512,      // 512 to 16895
  kKCodeDecimal = 64,
  kKCodeUnsigned = 65,
  kKCodeHex = 66,
  kKCodeOctal = 67,
  kKCodeBinary = 68,
};

// The class of a code; an invalid code is reported (severity 2, "Bad k_code: ") and gives 0.
int16 KCodeClass(int16 code);
// The digit count of a code; 0 for codes 64 to 68 and for invalid codes.
int32 KCodeDigits(int16 code);
// Moves `*code` into `newClass`, keeping its digit count where the class allows.
void KCodeSetFormat(int16* code, int16 newClass);
