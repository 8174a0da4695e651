#include "frontend/term/term_picture.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "platform/screen.h"

namespace frontend::term {
namespace {

using platform::PaletteRgb;
using platform::PixelImage;

// 640x480 in 16 upright stripes of 40 pixels, stripe k in PC colour k.
PixelImage Stripes() {
  PixelImage image(640, 480);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) image.set_rgb(x, y, PaletteRgb(x / 40));
  }
  return image;
}

// The one colour a cell shows when it is filled evenly; -1 for a cell
// showing two.
int SolidColour(const MosaicCell& cell) {
  if (cell.ch == U' ') return cell.bg;
  if (cell.ch == U'\u2588') return cell.fg;
  return -1;
}

// Every PC colour comes through the mosaic as itself on a 16-colour
// terminal, and as its dark half on an 8-colour one.
TEST(TermMosaic, KeepsThePcColours) {
  struct Case {
    ColourDepth depth;
    int colours;  // colour k shows as k % colours
  };
  for (const Case& c : {Case{ColourDepth::k16Full, 16}, Case{ColourDepth::k16, 16}, Case{ColourDepth::k8, 8}}) {
    Mosaic mosaic(MosaicSymbols::kBlock, c.depth);
    const std::vector<MosaicCell>& cells = mosaic.Render(PictureOf(Stripes()), 80, 25);
    ASSERT_EQ(cells.size(), 80u * 25u);
    for (int row = 0; row < 25; ++row) {
      for (int stripe = 0; stripe < 16; ++stripe) {
        // The middle cells of the stripe's five (at the edges the scaling
        // may blend a neighbour in).
        for (int col = stripe * 5 + 1; col < stripe * 5 + 4; ++col) {
          EXPECT_EQ(SolidColour(cells[row * 80 + col]), stripe % c.colours)
              << "depth " << c.colours << " row " << row << " col " << col;
        }
      }
    }
  }
}

TEST(TermMosaic, SplitsACellBetweenTwoColours) {
  // One cell: top half white, bottom half blue.  The background pen can
  // only be a dark colour, so white must be the foreground.
  PixelImage image(8, 16);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) image.set_rgb(x, y, PaletteRgb(y < 8 ? 15 : 1));
  }
  Mosaic mosaic(MosaicSymbols::kBlock, ColourDepth::k16);  // 8 backgrounds
  const std::vector<MosaicCell>& cells = mosaic.Render(PictureOf(image), 1, 1);
  ASSERT_EQ(cells.size(), 1u);
  EXPECT_EQ(cells[0], (MosaicCell{U'\u2580', 15, 1}));

  // Left half green, right half black: a left half block, or its mirror.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) image.set_rgb(x, y, PaletteRgb(x < 4 ? 10 : 0));
  }
  const MosaicCell split = mosaic.Render(PictureOf(image), 1, 1)[0];
  EXPECT_TRUE(split == (MosaicCell{U'\u258C', 10, 0}) || split == (MosaicCell{U'\u2590', 0, 10}))
      << std::hex << static_cast<uint32_t>(split.ch) << " " << int(split.fg) << "/" << int(split.bg);
}

// A one-pixel line keeps its colour and crosses every row of cells.
TEST(TermMosaic, SymbolSetsUseTheirCharacters) {
  // A diagonal line on black: braille dots, or blocks and sextants.
  PixelImage image(640, 480);
  for (int i = 0; i < 480; ++i) image.set_rgb(i, i, PaletteRgb(14));
  struct Case {
    MosaicSymbols symbols;
    char32_t lo, hi;  // the range drawn characters come from (besides blank and full)
  };
  const Case cases[] = {
      {MosaicSymbols::kBraille, U'\u2800', U'\u28FF'},
      {MosaicSymbols::kBlock, U'\u2580', U'\u259F'},
      {MosaicSymbols::kSextant, U'\u2580', U'\U0001FB3B'},
  };
  for (const Case& c : cases) {
    Mosaic mosaic(c.symbols, ColourDepth::k16Full);
    const std::vector<MosaicCell>& cells = mosaic.Render(PictureOf(image), 80, 25);
    std::set<int> rows_drawn;
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const MosaicCell& cell = cells[i];
      if (cell.ch == U' ') {
        EXPECT_EQ(cell.bg, 0);
        continue;
      }
      rows_drawn.insert(static_cast<int>(i / 80));
      EXPECT_TRUE(cell.ch >= c.lo && cell.ch <= c.hi) << std::hex << static_cast<uint32_t>(cell.ch);
      EXPECT_EQ(std::minmax(cell.fg, cell.bg), std::minmax<uint8_t>(0, 14))
          << std::hex << static_cast<uint32_t>(cell.ch) << " " << int(cell.fg) << "/" << int(cell.bg);
    }
    EXPECT_EQ(rows_drawn.size(), 25u);
  }
}

TEST(TermMosaic, SymbolsForPatterns) {
  struct Case {
    char32_t (*symbol)(unsigned);
    unsigned pattern;  // bit 2 * row + column
    char32_t ch;
  };
  const Case cases[] = {
      {QuadrantSymbol, 0b0000, U' '},         {QuadrantSymbol, 0b0011, U'\u2580'},
      {QuadrantSymbol, 0b0101, U'\u258C'},    {QuadrantSymbol, 0b1001, U'\u259A'},
      {QuadrantSymbol, 0b1000, U'\u2597'},    {QuadrantSymbol, 0b1111, U'\u2588'},
      {SextantSymbol, 0, U' '},               {SextantSymbol, 1, U'\U0001FB00'},
      {SextantSymbol, 20, U'\U0001FB13'},     {SextantSymbol, 21, U'\u258C'},
      {SextantSymbol, 22, U'\U0001FB14'},     {SextantSymbol, 42, U'\u2590'},
      {SextantSymbol, 62, U'\U0001FB3B'},     {SextantSymbol, 63, U'\u2588'},
      {BrailleSymbol, 0, U' '},               {BrailleSymbol, 1u << 0, U'\u2801'},
      {BrailleSymbol, 1u << 1, U'\u2808'},    {BrailleSymbol, 1u << 4, U'\u2804'},
      {BrailleSymbol, 1u << 6, U'\u2840'},    {BrailleSymbol, 1u << 7, U'\u2880'},
      {BrailleSymbol, 0xFF, U'\u28FF'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.symbol(c.pattern), c.ch) << c.pattern;
  }
}

// A sixel image decoded again: the colour registers and the pixels it
// paints.
PixelImage DecodeSixel(const std::string& s) {
  const std::size_t q = s.find('q');
  std::size_t i = q + 1;
  int w = 0, h = 0;
  if (s[i] == '"') {
    int pan, pad;
    std::sscanf(s.c_str() + i + 1, "%d;%d;%d;%d", &pan, &pad, &w, &h);
    while (i < s.size() && (s[i] == '"' || s[i] == ';' || std::isdigit(static_cast<unsigned char>(s[i])))) ++i;
  }
  PixelImage image(w, h);
  uint32_t regs[256] = {};
  int colour = 0, x = 0, band = 0;
  auto number = [&]() {
    int n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) n = n * 10 + (s[i++] - '0');
    return n;
  };
  while (i < s.size() && s[i] != '\x1b') {
    const char ch = s[i];
    if (ch == '#') {
      ++i;
      colour = number();
      if (s[i] == ';') {
        ++i;
        number();  // 2: RGB
        ++i;
        const int r = number();
        ++i;
        const int g = number();
        ++i;
        const int b = number();
        // Percentages keep two digits: back to the PC's levels 0, 85, 170, 255.
        auto level = [](int pct) { return static_cast<uint32_t>((pct * 3 + 50) / 100 * 85); };
        regs[colour] = (level(r) << 16) | (level(g) << 8) | level(b);
      }
    } else if (ch == '$') {
      x = 0, ++i;
    } else if (ch == '-') {
      x = 0, band += 6, ++i;
    } else {
      int n = 1;
      if (ch == '!') {
        ++i;
        n = number();
      }
      const int bits = s[i++] - 63;
      for (int k = 0; k < n; ++k, ++x) {
        for (int r = 0; r < 6; ++r) {
          if ((bits & (1 << r)) && x < w && band + r < h) image.set_rgb(x, band + r, regs[colour]);
        }
      }
    }
  }
  return image;
}

// Sixel: the picture at the cells' pixel size (here twice its own), in the
// PC's colours exactly.
TEST(TermImage, SixelFramesDecodeToThePicture) {
  PixelImage picture = Stripes();
  for (int i = 0; i < 480; ++i) picture.set_rgb(i, i, PaletteRgb(15));  // and a thin line
  ImageEncoder sixel(ImageProtocol::kSixel);
  const std::string s = sixel.Encode(PictureOf(picture), 64, 24, 20, 40);
  ASSERT_EQ(s.rfind("\x1bP0;1;0q\"1;1;1280;960", 0), 0u);
  EXPECT_NE(s.find("#15;2;100;100;100"), std::string::npos);  // white
  EXPECT_NE(s.find("#6;2;67;33;0"), std::string::npos);       // brown
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
  const PixelImage decoded = DecodeSixel(s);
  ASSERT_EQ(decoded.width, 1280);
  ASSERT_EQ(decoded.height, 960);
  int wrong = 0;
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) wrong += decoded.rgb(x, y) != picture.rgb(x / 2, y / 2);
  }
  EXPECT_EQ(wrong, 0);
}

std::vector<uint8_t> FromBase64(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const std::size_t v = kAlphabet.find(c);
    if (v == std::string::npos) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

// Kitty: the picture as it is, in chunks the terminal puts together and
// scales to the cells.
TEST(TermImage, KittyFramesCarryThePicture) {
  const PixelImage picture = Stripes();
  ImageEncoder kitty(ImageProtocol::kKitty);
  const std::string k = kitty.Encode(PictureOf(picture), 64, 24, 10, 20);
  ASSERT_EQ(k.rfind("\x1b_Ga=T,q=2,f=24,o=z,s=640,v=480,c=64,r=24,m=", 0), 0u);
  std::string payload;
  std::size_t chunks = 0;
  bool last_seen = false;
  for (std::size_t at = 0; at < k.size();) {
    ASSERT_EQ(k.compare(at, 3, "\x1b_G"), 0);
    const std::size_t semi = k.find(';', at);
    const std::size_t end = k.find("\x1b\\", semi);
    ASSERT_NE(end, std::string::npos);
    const std::string keys = k.substr(at + 3, semi - at - 3);
    EXPECT_FALSE(last_seen);
    last_seen = keys.find("m=0") != std::string::npos;
    EXPECT_LE(end - semi - 1, 4096u);
    payload += k.substr(semi + 1, end - semi - 1);
    ++chunks;
    at = end + 2;
  }
  EXPECT_TRUE(last_seen);
  const std::vector<uint8_t> packed = FromBase64(payload);
  std::vector<uint8_t> rgb(640 * 480 * 3);
  uLongf size = rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (int x = 0; x < 640; x += 13) {
    const uint32_t want = picture.rgb(x, 100);
    const uint8_t* p = &rgb[(100 * 640 + x) * 3];
    EXPECT_EQ((uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2], want) << x;
  }
}

}  // namespace
}  // namespace frontend::term
