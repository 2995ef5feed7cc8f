// Host numeric type codes: sizes, classes, type tests, conversions and integer readers.
#include "numeric/numtypes.h"

#include <cstring>

#include "diagnostics/debugstream.h"
#include "numeric/extended.h"
#include "numeric/unaligned.h"

namespace {

// Indexed by the low four bits of a type code, so codes 16 to 30 get the sizes of codes 0 to 14.
// Representations 0 and 15 have size 0. Code 27, for example, has low bits 11 and so takes the 10
// bytes of an extended value.
constexpr int32 kSizeByRepresentation[16] = {0, 1, 2, 4, 8, 1, 2, 4, 8, 4, 8, 10, 8, 16, 20, 0};
// Indexed like the size table. Code 16 is numeric by IsNumericType, but its representation is 0,
// so it has no class and every integer, real and complex test is false for it.
constexpr int32 kClassByRepresentation[16] = {
    kNumClassNone,     kNumClassSigned,   kNumClassSigned,   kNumClassSigned,
    kNumClassSigned,   kNumClassUnsigned, kNumClassUnsigned, kNumClassUnsigned,
    kNumClassUnsigned, kNumClassReal,     kNumClassReal,     kNumClassReal,
    kNumClassComplex,  kNumClassComplex,  kNumClassComplex,  kNumClassNone};

// Masking with 0xF always gives 0 to 15, even for a negative code, so no range check is needed
// here.
int32 ClassOf(int32 typeCode) { return kClassByRepresentation[NumRepresentation(typeCode)]; }

// Checking the low byte first keeps codes such as 43 out. Its low four bits are 11, a real class,
// but its low byte is above 30.
bool IsNumericOfClass(int32 typeCode, int32 numClass) {
  return IsNumericType(typeCode) && ClassOf(typeCode) == numClass;
}

using dk::numeric::ReadAs;
using dk::numeric::WriteAs;

// An integer value widened to 64 bits, signed types with their sign, unsigned with zeros.
int64 WidenBySignedness(int32 typeCode, const void* value) {
  // Callers reach this only after IsIntType, so the default case is representation 8. The cast
  // there keeps all 64 bits, and an unsigned value above the int64 range comes out negative.
  switch (NumRepresentation(typeCode)) {
    case kNumInt8:
      return ReadAs<int8>(value);
    case kNumInt16:
      return ReadAs<int16>(value);
    case kNumInt32:
      return ReadAs<int32>(value);
    case kNumInt64:
      return ReadAs<int64>(value);
    case kNumUInt8:
      return ReadAs<uint8>(value);
    case kNumUInt16:
      return ReadAs<uint16>(value);
    case kNumUInt32:
      return ReadAs<uint32>(value);
    default:
      return static_cast<int64>(ReadAs<uint64>(value));
  }
}

// An integer value as the unsigned readers widen it: 8-bit and 16-bit values with zeros,
// a signed 32-bit value with its sign.
uint64 WidenForUnsignedReader(int32 typeCode, const void* value) {
  // An int8 of -1 (0xFF) reads as 255 here. An int32 of -1 goes through the signed widening and
  // becomes 0xFFFFFFFFFFFFFFFF.
  switch (NumRepresentation(typeCode)) {
    case kNumInt8:
      return ReadAs<uint8>(value);
    case kNumInt16:
      return ReadAs<uint16>(value);
    default:
      return static_cast<uint64>(WidenBySignedness(typeCode, value));
  }
}

// Keeps only the low bytes of the target's width, so 300 stored as an 8-bit type becomes 44. The
// default case is the 8-byte width, because only integer targets come here.
void WriteLowBits(int32 typeCode, uint64 bits, void* dst) {
  switch (kSizeByRepresentation[NumRepresentation(typeCode)]) {
    case 1:
      WriteAs(static_cast<uint8>(bits), dst);
      break;
    case 2:
      WriteAs(static_cast<uint16>(bits), dst);
      break;
    case 4:
      WriteAs(static_cast<uint32>(bits), dst);
      break;
    default:
      WriteAs(bits, dst);
      break;
  }
}

}  // namespace

// The report does not stop the lookup. A non-numeric code still returns the size that its low four
// bits select.
int32 NumSize(int32 typeCode) {
  if (!IsNumericType(typeCode))
    DK_DEBUG(kDbgSevFatal) << "NumSize called on non-numeric tc: " << typeCode;
  return kSizeByRepresentation[NumRepresentation(typeCode)];
}

int32 NumClass(int32 typeCode) {
  if (!IsNumericType(typeCode))
    DK_DEBUG(kDbgSevFatal) << "NumClass called on non-numeric tc: " << typeCode;
  return ClassOf(typeCode);
}

bool IsSignedIntType(int32 typeCode) { return IsNumericOfClass(typeCode, kNumClassSigned); }

bool IsUnsignedIntType(int32 typeCode) { return IsNumericOfClass(typeCode, kNumClassUnsigned); }

bool IsIntType(int32 typeCode) { return IsSignedIntType(typeCode) || IsUnsignedIntType(typeCode); }

// By representation, so that codes 20 and 24 count as the 64-bit integers they are.
bool Is64BitIntType(int32 typeCode) {
  return IsNumericType(typeCode) &&
         (NumRepresentation(typeCode) == kNumInt64 || NumRepresentation(typeCode) == kNumUInt64);
}

bool IsRealOrComplexType(int32 typeCode) {
  return IsNumericOfClass(typeCode, kNumClassReal) || IsNumericOfClass(typeCode, kNumClassComplex);
}

bool IsComplexType(int32 typeCode) { return IsNumericOfClass(typeCode, kNumClassComplex); }

void ConvertNum(int32 srcType, const void* src, int32 dstType, void* dst) {
  if (!IsNumericType(srcType) || !IsNumericType(dstType)) {
    DK_DEBUG(kDbgSevFatal) << "ConvertNum called with non-numeric";
    return;
  }
  if (!src || !dst) {
    DK_DEBUG(kDbgSevFatal) << "ConvertNum called with Empty Data";
    return;
  }
  // Integer pairs skip extended precision, so they wrap rather than saturate. An int8 of -1 gives
  // 0xFFFFFFFF as uint32, and a uint64 of all ones gives -1 as int32.
  if (IsIntType(srcType) && IsIntType(dstType)) {
    WriteLowBits(dstType, static_cast<uint64>(WidenBySignedness(srcType, src)), dst);
    return;
  }
  // The result of StoreExtended is dropped, so a clamp or overflow in the target goes unreported
  // here.
  StoreExtended(dstType, LoadExtended(srcType, src), dst);
}

// The int32 cast takes the low half. An int64 of 0x100000005 reads as 5.
int32 ReadNumAsInt32(int32 typeCode, const void* value) {
  if (!value) return 0;
  if (IsIntType(typeCode)) return static_cast<int32>(WidenBySignedness(typeCode, value));
  // Starting at 0 means a source that loads as 0 still returns a defined value.
  int32 result = 0;
  ConvertNum(typeCode, value, kNumInt32, &result);
  return result;
}

uint32 ReadNumAsUInt32(int32 typeCode, const void* value) {
  if (!value) return 0;
  if (IsIntType(typeCode)) return static_cast<uint32>(WidenForUnsignedReader(typeCode, value));
  uint32 result = 0;
  ConvertNum(typeCode, value, kNumUInt32, &result);
  return result;
}

int64 ReadNumAsInt64(int32 typeCode, const void* value) {
  if (!value) return 0;
  if (IsIntType(typeCode)) return WidenBySignedness(typeCode, value);
  int64 result = 0;
  ConvertNum(typeCode, value, kNumInt64, &result);
  return result;
}

// Through WidenForUnsignedReader, an int32 of -1 reads as 0xFFFFFFFFFFFFFFFF, while an int16 of -1
// reads as 65535.
uint64 ReadNumAsUInt64(int32 typeCode, const void* value) {
  if (!value) return 0;
  if (IsIntType(typeCode)) return WidenForUnsignedReader(typeCode, value);
  uint64 result = 0;
  ConvertNum(typeCode, value, kNumUInt64, &result);
  return result;
}

// The same saturating, ties-to-even rounding as every real-to-integer conversion.
uint32 RoundToUInt32(double x) {
  uint32 result = 0;
  StoreExtended(kNumUInt32, ExtendedValue{x}, &result);
  return result;
}
