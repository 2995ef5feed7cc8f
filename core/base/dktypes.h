// Basic types of the manager core: fixed-width integers, error codes, handles and strings.
#pragma once

#include <cstddef>
#include <cstdint>

using int8 = std::int8_t;
using int16 = std::int16_t;
using int32 = std::int32_t;
using int64 = std::int64_t;
using uint8 = std::uint8_t;
using uint16 = std::uint16_t;
using uint32 = std::uint32_t;
using uint64 = std::uint64_t;

// Manager error code: 0 for success.
using MgErr = int32;

enum : MgErr {
  kNoErr = 0,
  kArgErr = 1,
  kMemFullErr = 2,
  kNotAHandleErr = 3,
  kEofErr = 4,
  kFileOpenErr = 5,
  kIoErr = 6,
  kNotFoundErr = 7,
  kPermErr = 8,
  kDiskFullErr = 9,
  kDupPathErr = 10,
  kNotResFileErr = 13,
  kResExistsErr = 14,
  kResNotFoundErr = 15,
  kPrefNotFoundErr = 20,
  kBugErr = 42,
  kNotSupportedErr = 53,
  kCorruptPathErr = 74,
  kResVersionErr = 122,
};

using UPtr = uint8*;
using UHandle = uint8**;
using DSHandle = UHandle;

// Host string: a signed 32-bit count followed by the characters, no terminator.
struct LStr {
  int32 cnt;
  uint8 str[1];
};
using LStrPtr = LStr*;
using LStrHandle = LStr**;

// Pascal string: a length byte followed by at most 255 characters.
using PStr = uint8*;
using ConstPStr = const uint8*;
using CStr = char*;
using ConstCStr = const char*;

constexpr int32 kLStrHeaderSize = 4;
