// The support manager's settings and constants.
#include "format/supportsettings.h"

#include <atomic>
#include <cstring>

#include "format/localeplatform.h"
#include "memory/memory.h"
#include "paths/fpath.h"
#include "strings/lstr.h"

namespace {

// Null until SetBoolPreferenceReader installs a reader; without one, every preference reads as
// false.
std::atomic<BoolPreferenceReader> gPreferences{nullptr};
// Stays all null until CreateSupportConstants runs.
SupportConstants gConstants{};

// Allocates the header plus the characters, so "" gets a header with count 0. On failure *h is
// null and kMemFullErr is returned.
MgErr MakeText(LStrHandle* h, const char* text) {
  const auto n = static_cast<int32>(std::strlen(text));
  *h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32>(kLStrHeaderSize + n)));
  if (!*h) return kMemFullErr;
  (**h)->cnt = n;
  if (n > 0) std::memcpy((**h)->str, text, static_cast<size_t>(n));
  return kNoErr;
}

}  // namespace

void SetBoolPreferenceReader(BoolPreferenceReader reader) { gPreferences.store(reader); }

uint8 ChooseDecimalSeparator(bool useLocale, const std::string& localeSeparator) {
  if (!useLocale || localeSeparator.empty()) return '.';
  // Only the first byte of the locale's separator is kept.
  return static_cast<uint8>(localeSeparator[0]);
}

uint8 ReadDecimalSeparatorSetting() {
  bool useLocale = false;
  const BoolPreferenceReader reader = gPreferences.load();
  if (!reader || !reader("useLocaleDecimalPt", &useLocale)) useLocale = false;
  // The locale is queried only when the preference asks for it.
  return ChooseDecimalSeparator(useLocale, useLocale ? dk::platform::locale::LocaleDecimalSeparator() : "");
}

MgErr CreateSupportConstants() {
  // A second start makes them afresh rather than losing the first ones.
  ReleaseSupportConstants();
  SupportConstants c{};
  // Each step runs only while the ones before it succeeded.
  MgErr err = MakeText(&c.carriageReturn, "\r");
  if (err == kNoErr) err = MakeText(&c.lineFeed, "\n");
  if (err == kNoErr) err = MakeText(&c.carriageReturnLineFeed, "\r\n");
  if (err == kNoErr) err = MakeText(&c.tab, "\t");
  if (err == kNoErr) err = MakeText(&c.empty, "");
  if (err == kNoErr) {
    c.emptyStringBlock = DSNewHandle(2 * sizeof(void*));
    if (!c.emptyStringBlock) {
      err = kMemFullErr;
    } else {
      void* words[2] = {c.empty, reinterpret_cast<void*>(std::uintptr_t{1})};
      std::memcpy(*c.emptyStringBlock, words, sizeof words);
    }
  }
  if (err == kNoErr && !(c.emptyPath = FEmptyPath(nullptr))) err = kMemFullErr;
  if (err == kNoErr && !(c.noPath = FNoPath(nullptr))) err = kMemFullErr;
  // Stored even after a failure, so that ReleaseSupportConstants frees what was made.
  gConstants = c;
  if (err != kNoErr) ReleaseSupportConstants();
  return err;
}

void ReleaseSupportConstants() {
  if (gConstants.emptyPath) FReleasePath(&gConstants.emptyPath);
  if (gConstants.noPath) FReleasePath(&gConstants.noPath);
  for (LStrHandle* h : {&gConstants.carriageReturn, &gConstants.lineFeed, &gConstants.carriageReturnLineFeed,
                        &gConstants.tab, &gConstants.empty}) {
    // Each handle is set back to null after disposal, so a second release finds nothing left to
    // free.
    if (*h) DSDisposeHandle(reinterpret_cast<DSHandle>(*h));
    *h = nullptr;
  }
  if (gConstants.emptyStringBlock) DSDisposeHandle(gConstants.emptyStringBlock);
  gConstants.emptyStringBlock = nullptr;
}

const SupportConstants& CurrentSupportConstants() { return gConstants; }
