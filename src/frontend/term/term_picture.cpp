/*
 * Turns a screen or an RGBA image into a picture of PC colour indexes, and that picture into
 * mosaic characters or into one sixel or kitty escape string. The mosaic samples the picture into
 * a grid of parts, two across and two to four down per cell, then reduces each cell to two colours
 * and a bit pattern that the symbol functions map to a character. Patterns number the parts row by
 * row from the upper left, bit 0 first, and both sides must agree on this. The grid and the cells
 * are members reused between renders, so the returned reference shows the latest one.
 */
#include "frontend/term/term_picture.h"

#include <zlib.h>

#include <algorithm>
#include <array>

#include "platform/screen.h"

namespace frontend::term {

namespace {

// Packs red, green and blue as 0xRRGGBB and ignores the alpha byte: 255, 128, 0 gives 0xFF8000.
uint32_t PixelRgb(const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; }

// The squared distance is enough for comparing. The channels are made signed before subtracting,
// as unsigned differences would wrap; the largest sum, 3 * 255 * 255 = 195075, fits a 32-bit long.
long ColourDistance(uint32_t a, uint32_t b) {
  const long dr = static_cast<long>((a >> 16) & 0xFF) - static_cast<long>((b >> 16) & 0xFF);
  const long dg = static_cast<long>((a >> 8) & 0xFF) - static_cast<long>((b >> 8) & 0xFF);
  const long db = static_cast<long>(a & 0xFF) - static_cast<long>(b & 0xFF);
  return dr * dr + dg * dg + db * db;
}

// The PC colour (0-15) of an RGB value: exact for the palette, else the
// nearest palette colour.
int NearestPcColour(uint32_t rgb) {
  int best = 0;
  // Negative means no candidate yet. The strict comparison below keeps the lower colour number on
  // a tie.
  long best_d = -1;
  for (int i = 0; i < 16; ++i) {
    const uint32_t p = platform::PaletteRgb(i);
    if (p == rgb) return i;
    const long d = ColourDistance(p, rgb);
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

}  // namespace

// ---------------------------------------------------------------- pictures

IndexedPicture PictureOf(const platform::Screen& screen) {
  IndexedPicture picture{screen.width(), screen.height(), screen.framebuffer()};
  // In this mode any nonzero pixel becomes 15, so the picture holds just black and bright white.
  if (screen.mode() == 2) {
    for (uint8_t& p : picture.pixels) p = p ? 15 : 0;
  }
  return picture;
}

IndexedPicture PictureOf(const platform::PixelImage& image) {
  IndexedPicture picture{image.width, image.height, {}};
  const std::size_t n = static_cast<std::size_t>(image.width) * image.height;
  picture.pixels.resize(n);
  // No packed pixel has its top byte set, so this value cannot match and the first pixel is looked
  // up. After that, a run of equal pixels costs one palette search.
  uint32_t last_in = 0xFFFFFFFF;
  uint8_t last_out = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const uint32_t rgb = PixelRgb(&image.rgba[i * 4]);
    if (rgb != last_in) {
      last_in = rgb;
      last_out = static_cast<uint8_t>(NearestPcColour(rgb));
    }
    picture.pixels[i] = last_out;
  }
  return picture;
}

// ---------------------------------------------------------------- symbols

char32_t QuadrantSymbol(unsigned pattern) {
  // Bit 0 is the upper left quarter, bit 1 the upper right, bit 2 the lower left, bit 3 the lower
  // right; pattern 5 (1 + 4) is therefore the left half block.
  static constexpr char32_t kQuadrants[16] = {
      U' ',      U'\u2598', U'\u259D', U'\u2580', U'\u2596', U'\u258C', U'\u259E', U'\u259B',
      U'\u2597', U'\u259A', U'\u2590', U'\u259C', U'\u2584', U'\u2599', U'\u259F', U'\u2588',
  };
  return kQuadrants[pattern & 15];
}

char32_t SextantSymbol(unsigned pattern) {
  pattern &= 63;
  // The sextants are numbered by their pattern, leaving out the four that
  // other blocks already draw.
  if (pattern == 0) return U' ';
  if (pattern == 63) return U'\u2588';
  if (pattern == 21) return U'\u258C';  // the left column
  if (pattern == 42) return U'\u2590';  // the right column
  // Each pattern left out moves the later ones down by one: 1 gives U+1FB00, 22 gives U+1FB14 and
  // 62 gives U+1FB3B.
  return static_cast<char32_t>(0x1FB00 + pattern - 1 - (pattern > 21 ? 1 : 0) - (pattern > 42 ? 1 : 0));
}

char32_t BrailleSymbol(unsigned pattern) {
  // Braille numbers its dots down the left column (1, 2, 3, 7), then down
  // the right (4, 5, 6, 8).
  static constexpr unsigned kDot[8] = {0x01, 0x08, 0x02, 0x10, 0x04, 0x20, 0x40, 0x80};
  // Bits arrive row by row and are moved to Braille's own order: pattern 3, the top two dots,
  // becomes 0x01 | 0x08 and so U+2809.
  unsigned dots = 0;
  for (int i = 0; i < 8; ++i) {
    if (pattern & (1u << i)) dots |= kDot[i];
  }
  return dots == 0 ? U' ' : static_cast<char32_t>(0x2800 + dots);
}

// ---------------------------------------------------------------- mosaic

const std::vector<MosaicCell>& Mosaic::Render(const IndexedPicture& image, int cols, int rows) {
  // At least one cell each way, so the divisions by the grid's size below cannot be by zero.
  cols = std::max(1, cols);
  rows = std::max(1, rows);
  cells_.assign(static_cast<std::size_t>(cols) * rows, MosaicCell{});
  if (image.width <= 0 || image.height <= 0) return cells_;

  std::array<std::size_t, 16> totals{};
  for (uint8_t p : image.pixels) ++totals[p & 15];
  // The commonest colour of the whole picture counts as its background; on a tie the lower number
  // wins.
  const int background = static_cast<int>(std::max_element(totals.begin(), totals.end()) - totals.begin());

  // The parts of every cell.
  const int sy = symbols_ == MosaicSymbols::kBlock ? 2 : symbols_ == MosaicSymbols::kSextant ? 3 : 4;
  const int gw = cols * 2;
  const int gh = rows * sy;
  grid_.resize(static_cast<std::size_t>(gw) * gh);
  for (int gy = 0; gy < gh; ++gy) {
    const int y0 = static_cast<int>(static_cast<long>(gy) * image.height / gh);
    // A part covers at least one pixel row even when the grid is finer than the picture: with 200
    // rows on 400 parts, part 0 would otherwise span 0 to 0. As gy < gh, the range stays inside
    // the picture.
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long>(gy + 1) * image.height / gh));
    for (int gx = 0; gx < gw; ++gx) {
      const int x0 = static_cast<int>(static_cast<long>(gx) * image.width / gw);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long>(gx + 1) * image.width / gw));
      // Most parts are of one colour: found without counting.
      const uint8_t first = image.pixels[static_cast<std::size_t>(y0) * image.width + x0] & 15;
      bool uniform = true;
      for (int y = y0; y < y1 && uniform; ++y) {
        const uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
        for (int x = x0; x < x1; ++x) {
          if ((row[x] & 15) != first) {
            uniform = false;
            break;
          }
        }
      }
      int chosen = first;
      // In a mixed part the commonest colour other than the background wins, even if the
      // background covers more of it, so thin lines survive shrinking. A mixed part has at least
      // one such colour.
      if (!uniform) {
        std::array<int, 16> count{};
        for (int y = y0; y < y1; ++y) {
          const uint8_t* row = &image.pixels[static_cast<std::size_t>(y) * image.width];
          for (int x = x0; x < x1; ++x) ++count[row[x] & 15];
        }
        int best = 0;
        for (int c = 0; c < 16; ++c) {
          if (c != background && count[c] > best) {
            best = count[c];
            chosen = c;
          }
        }
      }
      grid_[static_cast<std::size_t>(gy) * gw + gx] = static_cast<uint8_t>(chosen);
    }
  }

  // The colours the terminal can show: on 8 colours the dark halves; in
  // monochrome the background against everything else.
  auto reduce = [&](int c) {
    switch (depth_) {
      case ColourDepth::k8:
        return c & 7;
      case ColourDepth::kMono:
        return c == background ? 0 : 15;
      default:
        return c;
    }
  };
  // Colours 8-15 can be a cell's background only at the full depth.
  auto background_ok = [&](int c) { return depth_ == ColourDepth::k16Full || c < 8; };
  const int parts = 2 * sy;
  const unsigned all = (1u << parts) - 1;
  auto symbol = [&](unsigned pattern) {
    switch (symbols_) {
      case MosaicSymbols::kBlock:
        return QuadrantSymbol(pattern);
      case MosaicSymbols::kSextant:
        return SextantSymbol(pattern);
      case MosaicSymbols::kBraille:
        break;
    }
    return BrailleSymbol(pattern);
  };

  for (int cy = 0; cy < rows; ++cy) {
    for (int cx = 0; cx < cols; ++cx) {
      std::array<int, 8> part{};
      std::array<int, 16> count{};
      for (int r = 0; r < sy; ++r) {
        for (int c = 0; c < 2; ++c) {
          const int colour = reduce(grid_[static_cast<std::size_t>(cy * sy + r) * gw + cx * 2 + c]);
          // The index here is also the part's bit number in the pattern, so it must follow the
          // symbol functions' order.
          part[r * 2 + c] = colour;
          ++count[colour];
        }
      }
      // The cell's two colours: its commonest, and the next.
      int a = 0;
      for (int c = 1; c < 16; ++c) {
        // Starting from colour 0 is harmless when the cell lacks it, since any colour present has
        // a higher count.
        if (count[c] > count[a]) a = c;
      }
      int b = -1;
      for (int c = 0; c < 16; ++c) {
        if (c != a && count[c] > 0 && (b < 0 || count[c] > count[b])) b = c;
      }
      MosaicCell& cell = cells_[static_cast<std::size_t>(cy) * cols + cx];
      if (b < 0) {
        // One colour: a blank, or a full block where the background cannot
        // take the colour.
        cell = background_ok(a) ? MosaicCell{U' ', static_cast<uint8_t>(a), static_cast<uint8_t>(a)}
                                : MosaicCell{U'\u2588', static_cast<uint8_t>(a), 0};
        continue;
      }
      unsigned pattern_b = 0;  // the parts shown in colour b
      const uint32_t rgb_a = platform::PaletteRgb(a);
      const uint32_t rgb_b = platform::PaletteRgb(b);
      for (int i = 0; i < parts; ++i) {
        const int c = part[i];
        // A third or later colour joins whichever of the two is nearer in RGB; a tie goes to a.
        const bool is_b = c == b || (c != a && ColourDistance(platform::PaletteRgb(c), rgb_b) <
                                                   ColourDistance(platform::PaletteRgb(c), rgb_a));
        if (is_b) pattern_b |= 1u << i;
      }
      // b draws on a, unless the background cannot be a; braille dots are
      // what stands out from the picture's background.
      int fg = b;
      int bg = a;
      unsigned pattern = pattern_b;
      const bool swap = symbols_ == MosaicSymbols::kBraille ? (b == reduce(background) && a != reduce(background))
                                                            : (!background_ok(a) && background_ok(b));
      // Exchanging the colours means inverting the pattern, so the same parts keep the same
      // colours. With 16 colours and 128 pairs, a = 15 and b = 1 becomes 15 drawn on 1.
      if (swap) {
        std::swap(fg, bg);
        pattern = all & ~pattern_b;
      }
      // The background is still bright when neither colour could serve, or when braille kept it;
      // its dark half is used, 12 becoming 4.
      if (!background_ok(bg)) bg &= 7;
      cell = MosaicCell{symbol(pattern), static_cast<uint8_t>(fg), static_cast<uint8_t>(bg)};
    }
  }
  return cells_;
}

// ---------------------------------------------------------------- images

namespace {

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const uint8_t* data, std::size_t n) {
  std::string out;
  out.reserve((n + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < n; i += 3) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += kBase64[(v >> 6) & 63];
    out += kBase64[v & 63];
  }
  // One byte left over gives two characters and "==", two bytes give three and "=": the single
  // byte 0x4D becomes "TQ==".
  if (i < n) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (i + 1 < n ? uint32_t(data[i + 1]) << 8 : 0);
    out += kBase64[v >> 18];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < n ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// A sixel colour register's value: percent of full, rounded.
int Percent(uint32_t channel) { return static_cast<int>((channel * 100 + 127) / 255); }

void AppendRun(std::string& out, char ch, int n) {
  // The repeat form takes at least three characters, so it saves nothing on runs shorter than
  // four.
  if (n >= 4) {
    out += '!';
    out += std::to_string(n);
    out += ch;
  } else {
    out.append(static_cast<std::size_t>(n), ch);
  }
}

}  // namespace

// The cell's pixel size matters to sixel alone, which is scaled here; kitty gets the picture at
// its own size and the terminal fits it to cols x rows.
std::string ImageEncoder::Encode(const IndexedPicture& image, int cols, int rows, int cell_width,
                                 int cell_height) {
  if (image.width <= 0 || image.height <= 0) return "";
  cols = std::max(1, cols);
  rows = std::max(1, rows);

  if (protocol_ == ImageProtocol::kKitty) {
    std::vector<uint8_t> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    for (std::size_t i = 0, n = rgb.size() / 3; i < n; ++i) {
      const uint32_t c = platform::PaletteRgb(image.pixels[i]);
      rgb[i * 3] = static_cast<uint8_t>(c >> 16);
      rgb[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
      rgb[i * 3 + 2] = static_cast<uint8_t>(c);
    }
    // compressBound gives room for the worst case; compress2 then replaces packed_size with the
    // length really written. Should it fail, the raw RGB goes out without the o=z key.
    uLongf packed_size = compressBound(static_cast<uLong>(rgb.size()));
    std::vector<uint8_t> packed(packed_size);
    const bool compressed = compress2(packed.data(), &packed_size, rgb.data(), static_cast<uLong>(rgb.size()), 1) == Z_OK;
    const std::string payload =
        compressed ? Base64(packed.data(), packed_size) : Base64(rgb.data(), rgb.size());
    // q=2: the terminal sends no answers (they would come back as input);
    // the payload goes in chunks of at most 4096 bytes.
    std::string out;
    constexpr std::size_t kChunk = 4096;
    for (std::size_t at = 0; at < payload.size() || at == 0; at += kChunk) {
      // A payload of 10000 goes as 4096, 4096 and 1808 characters. The chunk size is a multiple of
      // four, so no base64 group is split, and m=1 announces that more follows.
      const bool last = at + kChunk >= payload.size();
      out += "\x1b_G";
      if (at == 0) {
        out += "a=T,q=2,f=24,";
        if (compressed) out += "o=z,";
        out += "s=" + std::to_string(image.width) + ",v=" + std::to_string(image.height) + ",c=" +
               std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
      }
      out += last ? "m=0;" : "m=1;";
      out.append(payload, at, kChunk);
      out += "\x1b\\";
      if (last) break;
    }
    return out;
  }

  // Sixel: scaled to the cells' pixels.
  const int w = cols * std::max(1, cell_width);
  const int h = rows * std::max(1, cell_height);
  std::vector<int> src_x(static_cast<std::size_t>(w));
  for (int x = 0; x < w; ++x) src_x[x] = static_cast<int>(static_cast<long>(x) * image.width / w);

  // The second parameter, 1, leaves undrawn pixels as they were; the quoted part gives square
  // pixels and the size w x h.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(w) + ";" + std::to_string(h);
  bool used[16] = {};
  for (uint8_t c : image.pixels) used[c & 15] = true;
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    const uint32_t rgb = platform::PaletteRgb(c);
    // The 2 selects RGB in percent, so a channel of 170 is sent as 67.
    out += "#" + std::to_string(c) + ";2;" + std::to_string(Percent(rgb >> 16)) + ";" +
           std::to_string(Percent((rgb >> 8) & 0xFF)) + ";" + std::to_string(Percent(rgb & 0xFF));
  }
  // Bands of six rows: for each colour in the band, its pixels as one line
  // of sixel characters, lines of a band overprinted ($), bands ended (-).
  std::vector<uint8_t> bits(static_cast<std::size_t>(16) * w);
  for (int band = 0; band < h; band += 6) {
    std::fill(bits.begin(), bits.end(), 0);
    bool present[16] = {};
    // The last band may be short: a height of 400 ends with a band of four rows.
    for (int r = 0; r < 6 && band + r < h; ++r) {
      const int sy = static_cast<int>(static_cast<long>(band + r) * image.height / h);
      const uint8_t* row = &image.pixels[static_cast<std::size_t>(sy) * image.width];
      for (int x = 0; x < w; ++x) {
        const uint8_t c = row[src_x[x]] & 15;
        // Each colour has its own line of w bytes, in which bit 0 is the band's top pixel.
        bits[static_cast<std::size_t>(c) * w + x] |= static_cast<uint8_t>(1u << r);
        present[c] = true;
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if (!present[c]) continue;
      if (!first) out += '$';
      first = false;
      out += "#" + std::to_string(c);
      const uint8_t* line = &bits[static_cast<std::size_t>(c) * w];
      int end = w;
      while (end > 0 && line[end - 1] == 0) --end;  // no trailing empty sixels
      for (int x = 0; x < end;) {
        int n = 1;
        while (x + n < end && line[x + n] == line[x]) ++n;
        // Adding 63 makes the six bits printable: 0 is '?', all six set (63) is '~'.
        AppendRun(out, static_cast<char>(63 + line[x]), n);
        x += n;
      }
    }
    out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace frontend::term
