// Stepping through text by character where a font may use two-byte characters.
#include "format/fonttext.h"

#include <atomic>

namespace {

std::atomic<const uint8*> gFontTable{nullptr};
std::atomic<int32> gFontCount{0};
std::atomic<int32> gCurrentFont{0};

}  // namespace

void SetFontTable(const uint8* records, int32 count) {
  // With no records the count is stored as 0, so IsTwoByteFont rejects every font number.
  gFontCount.store(records ? count : 0);
  gFontTable.store(records);
}

void SetCurrentFontNumber(int32 font) { gCurrentFont.store(font); }

int32 CurrentFontNumber() { return gCurrentFont.load(); }

bool IsTwoByteFont(int32 font) {
  const uint8* table = gFontTable.load();
  if (!table || font < 0 || font >= gFontCount.load()) return false;
  const uint8* record = table + static_cast<size_t>(font) * kFontRecordSize;
  // The flag word is little-endian: byte 26 is its low half and byte 27 its high half.
  const int32 flags = record[26] | (record[27] << 8);
  return (flags & 1) == 0 && (flags & 2) != 0;
}

int32 NextCharIndex(const uint8*, int32 index, int32 font) {
  // Only the parity of the index is used and the text is never read; index 4 goes to 6, and index
  // 5 goes to 6.
  if (IsTwoByteFont(font) && index % 2 == 0) return index + 2;
  return index + 1;
}
