#pragma once
// The printer plot's own 6 x 7 dot font for axis labels and unit texts:
// each character is 5 dots wide in a cell of 6 columns, 7 rows high (row 0
// at the top).  Only the characters the labels and units need have glyphs.
#include <array>
#include <cstdint>

namespace output {

constexpr int kGlyphCols = 6;
constexpr int kGlyphRows = 7;

// Rows of the glyph, top first; bit 4 of a row is the glyph's leftmost
// column, bit 0 its fifth.  Nothing (all rows 0) for a character without
// a glyph.
std::array<uint8_t, kGlyphRows> PrinterGlyph(char c);

// True when the font has a glyph for the character.
bool HasPrinterGlyph(char c);

}  // namespace output
