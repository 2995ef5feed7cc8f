// Floating-point support: the unit's set-up, special values, polar form, constants, powers of ten.
#pragma once

#include "base/dktypes.h"
#include "numeric/extended.h"

// Resets the x87 unit and loads the control word 0x037F: all exceptions masked, 64-bit
// precision, round to nearest.
void InitFloatingPointUnit();

// The powers-of-ten table: 1, then ten to the powers 1, 2, 4, ..., 4096, each entry after
// the second the square of the one before, rounded to nearest even in software.
constexpr int32 kPowersOfTenCount = 14;
void FillPowersOfTen();
Extended PowerOfTenEntry(int32 index);

enum : int32 {
  kFloatOrdinary = 0,
  kFloatNegInfinity = 1,
  kFloatPosInfinity = 2,
  kFloatNaN = 3,
};
// Classifies a single, double or extended value (type 9, 10, 11); any other type gives 0.
int32 ClassifySpecialFloat(const void* value, int32 typeCode);

// 1 when the value is below zero (a NaN gives 0).
int32 IsNegativeSingle(const void* value);
int32 IsNegativeDouble(const void* value);
// 1 when the sign bit is set.
int32 IsNegativeExtended(const void* value);

// The polar form of a + bi: magnitude and angle in radians.
struct PolarValue {
  Extended magnitude;
  Extended angle;
};
PolarValue ComplexToPolar(Extended re, Extended im);

// The constants that the floating-point constants service sets; zero until it starts.
struct FloatingPointConstants {
  uint8 nan[8];  // all bits set; its first four bytes are the single NaN
  uint32 singlePosInfinity;
  uint32 singleNegInfinity;
  uint64 doublePosInfinity;
  uint64 doubleNegInfinity;
};
const FloatingPointConstants& CurrentFloatingPointConstants();
void SetFloatingPointConstants();
