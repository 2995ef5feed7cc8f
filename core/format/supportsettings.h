// The support manager's settings and constants: the decimal separator and its preference,
// and the host strings every caller may share.
#pragma once

#include <string>

#include "base/dktypes.h"

class PathRef;

// Reads a Boolean preference into *value; false when the preference is not found. The
// configuration service installs one; without one every preference is missing.
using BoolPreferenceReader = bool (*)(const char* name, bool* value);
void SetBoolPreferenceReader(BoolPreferenceReader reader);

// '.' unless `useLocale`; then the first character of the locale's separator, or '.' when
// that is empty.
uint8 ChooseDecimalSeparator(bool useLocale, const std::string& localeSeparator);
// The separator that the preference "useLocaleDecimalPt" and the user's settings give.
uint8 ReadDecimalSeparatorSetting();

struct SupportConstants {
  LStrHandle carriageReturn;
  LStrHandle lineFeed;
  LStrHandle carriageReturnLineFeed;
  LStrHandle tab;
  LStrHandle empty;
  // Two words: the empty string's handle and the number 1.
  UHandle emptyStringBlock;
  PathRef* emptyPath;  // FEmptyPath
  PathRef* noPath;     // FNoPath
};
// Makes the constants; 2 when an allocation fails (what was made is freed again).
MgErr CreateSupportConstants();
void ReleaseSupportConstants();
// All none before the support manager starts.
const SupportConstants& CurrentSupportConstants();
