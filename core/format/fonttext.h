// Stepping through text by character where a font may use two-byte characters.
#pragma once

#include "base/dktypes.h"

// The font table: records of 40 bytes, one per font number; a font whose flag word (16 bits,
// 26 bytes into its record) has bit 0 clear and bit 1 set uses two-byte characters. The
// manager core keeps none of its own; none is installed until someone sets one.
constexpr int32 kFontRecordSize = 40;
void SetFontTable(const uint8* records, int32 count);
void SetCurrentFontNumber(int32 font);
int32 CurrentFontNumber();

// The index of the character after the one at `index`: in a two-byte font an even index
// advances by 2 and an odd one by 1; otherwise, and without a font table, by 1.
int32 NextCharIndex(const uint8* text, int32 index, int32 font);
// Whether the font uses two-byte characters.
bool IsTwoByteFont(int32 font);
