// The generated font tables: known glyphs of both fonts, and the three 8x8
// glyphs taken from cp850 because cp865 has other characters there.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "platform/fonts.h"

namespace platform {
namespace {

// Compares chosen glyphs with bitmaps written out in the tests, one byte per pixel row. Both fonts
// are read as flat arrays in which the glyph for a code starts at code * height, so 'A' (65)
// starts at byte 520 of the 8x8 font. ExpectGlyph does this indexing and names the glyph and row
// of a mismatch, and its callers must pass the height that belongs to the font. The last test has
// no bitmaps and only looks for blank glyphs.
template <size_t N>
void ExpectGlyph(const uint8_t* font, int height, int code, const std::array<uint8_t, N>& rows) {
  static_assert(N == 8 || N == 16);
  // The height is both the stride between glyphs and the loop bound, so a larger one would read
  // past the end of rows; the assertion returns before the loop.
  ASSERT_EQ(static_cast<int>(N), height);
  for (int r = 0; r < height; ++r) EXPECT_EQ(font[code * height + r], rows[r]) << "glyph " << code << " row " << r;
}

TEST(Fonts, EightByEightKnownGlyphs) {
  ExpectGlyph<8>(kFont8x8, 8, 'A', {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00});
  ExpectGlyph<8>(kFont8x8, 8, 0xC9, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36});  // double top-left
  ExpectGlyph<8>(kFont8x8, 8, 0xCD, {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00});  // double horizontal
  ExpectGlyph<8>(kFont8x8, 8, ' ', {0, 0, 0, 0, 0, 0, 0, 0});
  ExpectGlyph<8>(kFont8x8, 8, 0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});  // full block
}

TEST(Fonts, EightBySixteenKnownGlyphs) {
  ExpectGlyph<16>(kFont8x16, 16, 'A',
                  {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00});
  ExpectGlyph<16>(kFont8x16, 16, 0xC9,
                  {0x00, 0x00, 0x00, 0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36, 0x36});
  ExpectGlyph<16>(kFont8x16, 16, 0xCD,
                  {0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
  for (int r = 0; r < 16; ++r) EXPECT_EQ(kFont8x16[0xDB * 16 + r], 0xFF);
}

TEST(Fonts, PatchedEightByEightGlyphsAreTheCodePage437Ones) {
  // cp865-8x8 has o-slash, O-slash and the currency sign at these codes.
  const uint8_t cp865_9b[8] = {0x00, 0x02, 0x7C, 0xCE, 0xD6, 0xE6, 0x7C, 0x80};
  const uint8_t cp865_9d[8] = {0x3A, 0x6C, 0xCE, 0xD6, 0xE6, 0x6C, 0xB8, 0x00};
  const uint8_t cp865_af[8] = {0x00, 0xC6, 0x7C, 0xC6, 0xC6, 0x7C, 0xC6, 0x00};
  // memcmp gives 0 only when all eight rows agree, so one differing row is enough to pass.
  EXPECT_NE(std::memcmp(&kFont8x8[0x9B * 8], cp865_9b, 8), 0);
  EXPECT_NE(std::memcmp(&kFont8x8[0x9D * 8], cp865_9d, 8), 0);
  EXPECT_NE(std::memcmp(&kFont8x8[0xAF * 8], cp865_af, 8), 0);
  ExpectGlyph<8>(kFont8x8, 8, 0x9B, {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18});  // cent
  ExpectGlyph<8>(kFont8x8, 8, 0x9D, {0x66, 0x66, 0x3C, 0x7E, 0x18, 0x7E, 0x18, 0x18});  // yen
  ExpectGlyph<8>(kFont8x8, 8, 0xAF, {0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00});  // right guillemet
}

TEST(Fonts, EveryPrintableAsciiGlyphHasPixels) {
  // Starts after the space, whose glyph is blank, and ends at 0x7E.
  for (int c = 0x21; c < 0x7F; ++c) {
    int lit8 = 0, lit16 = 0;
    // Adds one for each row with a pixel set, so this counts rows and not pixels.
    for (int r = 0; r < 8; ++r) lit8 += kFont8x8[c * 8 + r] != 0;
    for (int r = 0; r < 16; ++r) lit16 += kFont8x16[c * 16 + r] != 0;
    EXPECT_GT(lit8, 0) << c;
    EXPECT_GT(lit16, 0) << c;
  }
}

}  // namespace
}  // namespace platform
