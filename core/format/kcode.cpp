// K-code classes, digit counts and moving a code between classes.
#include "format/kcode.h"

#include <algorithm>

#include "diagnostics/debugstream.h"

#undef DK_UNIT
#define DK_UNIT "format"

namespace {

// Gives each code the first code of its range as its class; codes 64 to 68 are their own class.
// Codes in no range are invalid: -64, 69 to 99, 163 to 199, 300 to 511 and anything above 16895.
bool ClassOf(int16 code, int16* cls) {
  if (code >= 64 && code <= 68) *cls = code;
  else if (code <= -65) *cls = kKCodeExpNeg;
  else if (code >= -63 && code <= 0) *cls = kKCodeFixed;
  else if (code >= 1 && code <= 63) *cls = kKCodeExp;
  else if (code >= 100 && code <= 130) *cls = kKCodeSI;
  else if (code >= 131 && code <= 162) *cls = kKCodeEng;
  else if (code >= 200 && code <= 299) *cls = kKCode200;
  else if (code >= 512 && code <= 16895) *cls = kKCode512;
  else return false;
  return true;
}

// The digit count is the code's distance from the class start. For example, -5 (fixed) gives 5, 4
// (exp) gives 3, 105 (SI) gives 5 and 203 gives 3. Class 512 keeps the count in the low four bits.
// Codes 64 to 68 fall to the default and give 0.
int32 DigitsIn(int16 code, int16 cls) {
  switch (cls) {
    case kKCodeExpNeg:
      return code + 100;
    case kKCodeFixed:
      return -code;
    case kKCodeExp:
      return code - 1;
    case kKCodeSI:
      return code - 100;
    case kKCodeEng:
      return code - 131;
    case kKCode200:
      return code - 200;
    case kKCode512:
      return code & 0xF;
    default:
      return 0;
  }
}

}  // namespace

int16 KCodeClass(int16 code) {
  int16 cls;
  if (ClassOf(code, &cls)) return cls;
  DK_DEBUG(kDbgSevWarn) << "Bad k_code: " << code;
  return 0;
}

int32 KCodeDigits(int16 code) {
  int16 cls;
  return ClassOf(code, &cls) ? DigitsIn(code, cls) : 0;
}

// A null pointer is ignored. An invalid code only warns and goes on with a digit count of 0.
void KCodeSetFormat(int16* code, int16 newClass) {
  if (!code) return;
  int16 cls;
  int32 d = 0;
  if (ClassOf(*code, &cls))
    d = DigitsIn(*code, cls);
  else
    DK_DEBUG(kDbgSevWarn) << "Wrong k-code in SetFormat function " << *code;
  // These classes carry no digit count, so the new code is taken as it stands. 512 itself is not
  // in this range and is handled by the switch.
  if ((newClass >= 64 && newClass <= 68) || (newClass >= 513 && newClass <= 16895)) {
    *code = newClass;
    return;
  }
  // The class start plus the old count, capped at the class's last code. For example, -5 (count 5)
  // moved to kKCodeSI gives 105, and 105 (count 5) moved to kKCodeExp gives 6, whose count is
  // again 5.
  const int32 v = newClass + d;
  int32 result;
  switch (newClass) {
    case kKCodeExpNeg:
      // -100 + d stays only while it is below -63. With d = 40, v is -60, so the result falls back
      // to -100.
      result = v < -63 ? v : -100;
      break;
    case kKCodeFixed:
      result = v < 64 ? -d : 0;
      break;
    case kKCodeExp:
      result = std::min(v, 63);
      break;
    case kKCodeSI:
      result = std::min(v, 130);
      break;
    case kKCodeEng:
      result = std::min(v, 162);
      break;
    case kKCode200:
      result = std::min(v, 299);
      break;
    case kKCode512:
      result = std::min(v, 16895);
      break;
    // A class argument that is not a class start, such as 300, warns and sets the code to 0.
    default:
      DK_DEBUG(kDbgSevWarn) << "Wrong output k-code in SetFormat function:" << static_cast<int32>(v);
      result = 0;
      break;
  }
  *code = static_cast<int16>(result);
}
