// LocaleInfo: the names, formats and time-zone data of the user's locale.
#pragma once

#include "base/dktypes.h"

// A host string that starts as none and is freed when released.
class LStrHolder {
 public:
  LStrHolder() = default;
  ~LStrHolder() { Release(); }
  LStrHolder(const LStrHolder&) = delete;
  LStrHolder& operator=(const LStrHolder&) = delete;

  MgErr Set(const char* text);
  MgErr SetBytes(const char* bytes, int32 length);
  void Release();
  // None without a handle.
  const char* Text() const;
  int32 Length() const;
  // Two holders compare ignoring letter case; bytes compare exactly.
  bool SameIgnoringCase(const LStrHolder& other) const;
  bool Same(const char* bytes, int32 length) const;
  LStrHandle Handle() const { return handle_; }

 private:
  LStrHandle handle_ = nullptr;
};

struct LocaleInfo {
  LStrHolder dayNames[7];  // Sunday first
  LStrHolder dayAbbreviations[7];
  LStrHolder monthNames[12];
  LStrHolder monthAbbreviations[12];
  LStrHolder dayPeriods[2];  // morning, afternoon
  LStrHolder further[2];     // nothing loads them
  LStrHolder standardZoneName;
  LStrHolder daylightZoneName;
  LStrHolder universalTimeName;
  LStrHolder shortDateFormat;
  LStrHolder timeFormat;
  LStrHolder dateTimeFormat;
  LStrHolder longDateFormatA;
  LStrHolder longDateFormatB;
  LStrHolder timeSeparator;
  LStrHolder dateSeparator;
  int32 firstDayOfWeek = 0;  // 0 Sunday to 6 Saturday
  // Seconds, local time subtracted from universal time; kOffsetUnset when not known.
  int32 standardOffset = kOffsetUnset;
  int32 daylightOffset = kOffsetUnset;
  int32 daylightInEffect = -1;  // 1 yes, 0 no, -1 undetermined

  static constexpr int32 kOffsetUnset = static_cast<int32>(0x80000000u);
};

// Makes the record when there is none, sets its defaults and loads the user's locale; the
// first failure stops the load and is the result, the fields read so far staying.
MgErr LocaleInfoStart();
// Frees the record and every text in it.
void LocaleInfoRelease();
// The record, or none before the start.
const LocaleInfo* CurrentLocaleInfo();

// Turns a Windows date or time picture into a format of the core's language. Quoted text is
// literal: its quotes go, and two quotes in a row stand for one; a literal '%' is written "%%".
MgErr PictureToFormat(const char* picture, LStrHolder* output);
