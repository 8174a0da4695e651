/*
 * Checks the conversion between code page 437 bytes and Unicode, one character at a time and as
 * UTF-8 text. Known pairs fix the table at chosen points, and the loops over the bytes then show
 * that the way back finds the same byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437.h"

namespace platform {
namespace {

TEST(Cp437, KnownCharacters) {
  struct Case {
    uint8_t byte;
    char32_t cp;
  };
  const Case cases[] = {
      {0x00, U' '},    {0x01, U'☺'},    {0x02, U'☻'}, {0x03, U'♥'}, {0x0D, U'♪'}, {0x10, U'►'},
      {0x11, U'◄'},    {0x18, U'↑'},    {0x1F, U'▼'}, {' ', U' '},  {'A', U'A'},  {'~', U'~'},
      {0x7F, U'⌂'},    {0x80, U'Ç'},    {0x81, U'ü'}, {0x9B, U'¢'}, {0x9D, U'¥'}, {0xAF, U'»'},
      {0xB0, U'░'},    {0xB3, U'│'},    {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xBB, U'╗'},
      {0xDB, U'█'},    {0xE1, U'ß'},    {0xE6, U'µ'}, {0xF8, U'°'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.cp) << int(c.byte);
    // Byte 0 shows as a blank, and a blank goes back to 0x20, so it has no way back to test.
    if (c.byte != 0) {
      EXPECT_EQ(UnicodeToCp437(c.cp), c.byte) << int(c.byte);
    }
  }
}

TEST(Cp437, AllBytesRoundTripThroughUtf8) {
  // 0x00 shows as a blank, so it comes back as 0x20; every other byte has a
  // glyph of its own.
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
  for (int b = 1; b < 256; ++b) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  EXPECT_EQ(Cp437ToUtf8(std::string(1, '\0')), " ");
}

TEST(Cp437, DistinctGlyphsForEveryByte) {
  // Two bytes with one glyph could not both be found again from Unicode. Even 0x20 and 0xFF
  // differ, as blank and no-break space.
  for (int a = 1; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b)
      ASSERT_NE(Cp437ToUnicode(static_cast<uint8_t>(a)), Cp437ToUnicode(static_cast<uint8_t>(b))) << a << " " << b;
}

TEST(Cp437, Utf8Conversion) {
  EXPECT_EQ(Cp437ToUtf8("\xC9\xCD\xBB"), "╔═╗");
  EXPECT_EQ(Utf8ToCp437("╔═╗ ok"), "\xC9\xCD\xBB ok");
  // The literal is split because a hex escape would take in the 5 as another digit.
  EXPECT_EQ(Utf8ToCp437("mS/m ±5°"), "mS/m \xF1" "5\xF8");
  EXPECT_EQ(Utf8ToCp437("€"), "?");             // not in code page 437
  EXPECT_EQ(Utf8ToCp437("a\xFF" "b"), "a?b");    // broken UTF-8
  // Two bytes of a three-byte character are left, and each gives its own question mark.
  EXPECT_EQ(Utf8ToCp437("\xE2\x95"), "??");      // cut short
  // A single character without a byte gives -1; the question mark appears only in converted text.
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);         // alias
  EXPECT_EQ(UnicodeToCp437(U'\r'), 0x0D);        // control code points stand for their bytes
}

}  // namespace
}  // namespace platform
