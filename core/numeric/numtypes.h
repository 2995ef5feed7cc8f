// Host numeric type codes: sizes, classes, type tests, conversions and integer readers.
#pragma once

#include "base/dktypes.h"

// A type code is numeric when its low byte is 1 to 30; its low four bits select the
// representation, so codes 16 to 30 share the representations of codes 0 to 14.
enum : int32 {
  kNumNone = 0,
  kNumInt8 = 1,
  kNumInt16 = 2,
  kNumInt32 = 3,
  kNumInt64 = 4,
  kNumUInt8 = 5,
  kNumUInt16 = 6,
  kNumUInt32 = 7,
  kNumUInt64 = 8,
  kNumFloat32 = 9,
  kNumFloat64 = 10,
  kNumFloatExt = 11,
  kNumComplex64 = 12,
  kNumComplex128 = 13,
  kNumComplexExt = 14,
};

// Classes as NumClass gives them; codes 0 and 15 (and their upper twins) have no class.
enum : int32 {
  kNumClassSigned = 0,
  kNumClassUnsigned = 1,
  kNumClassReal = 2,
  kNumClassComplex = 3,
  kNumClassNone = 64,
};

constexpr int32 NumRepresentation(int32 typeCode) { return typeCode & 0xF; }
constexpr bool IsNumericType(int32 typeCode) {
  return (typeCode & 0xFF) >= 1 && (typeCode & 0xFF) <= 30;
}

// Size in bytes and class of a numeric type. A code that is not numeric is reported
// (severity 4) before it is looked up by its low four bits.
int32 NumSize(int32 typeCode);
int32 NumClass(int32 typeCode);

// Type tests; each is false for a code that is not numeric.
bool IsSignedIntType(int32 typeCode);
bool IsUnsignedIntType(int32 typeCode);
bool IsIntType(int32 typeCode);
bool Is64BitIntType(int32 typeCode);
bool IsRealOrComplexType(int32 typeCode);
bool IsComplexType(int32 typeCode);

// Converts the value at `src` to the type `dstType` at `dst`. Between integer types the
// value is widened to 64 bits and cut to the target's width; every other conversion goes
// through extended precision, so real values round to nearest (ties to even) and saturate
// in integer targets, a NaN giving the target's largest value. A complex source keeps its
// real part in a non-complex target; a real source gets an imaginary part of 0.
// A code that is not numeric or a null pointer is reported (severity 4); nothing is written.
void ConvertNum(int32 srcType, const void* src, int32 dstType, void* dst);

// Read a value of any numeric type as an integer of the reader's width. Signed readers
// widen integers by their own signedness; the unsigned readers widen 8-bit and 16-bit
// values with zeros and signed 32-bit values with their sign. A 32-bit reader takes the
// low half of a 64-bit integer. Real and complex values are converted with ConvertNum.
// A null pointer reads as 0.
int32 ReadNumAsInt32(int32 typeCode, const void* value);
uint32 ReadNumAsUInt32(int32 typeCode, const void* value);
int64 ReadNumAsInt64(int32 typeCode, const void* value);
uint64 ReadNumAsUInt64(int32 typeCode, const void* value);

// Rounds to nearest, ties to even, and saturates: a NaN or a value that rounds above
// 4294967295 (+infinity included) gives 4294967295, a value below zero gives 0.
uint32 RoundToUInt32(double x);
