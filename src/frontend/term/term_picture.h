#pragma once
// The graphics framebuffer as terminal output: a mosaic of character cells
// in the PC's colours (for any terminal), or an image in the sixel or kitty
// graphics protocol (for terminals that draw pixels).
//
// The pictures have at most 16 colours and thin lines, which makes both
// simple to do exactly and fast: the mosaic reduces the picture to the grid
// of its symbols' parts and names the symbol for each cell's pattern; the
// images are written out in the PC palette.  (libchafa, made for
// photographs, took 4-9 ms a frame for the mosaic and 17-21 ms for an
// image, and faded one-pixel lines; see bench/term_bench.cpp.)
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/term/term_layout.h"
#include "platform/render.h"
#include "platform/screen.h"

namespace frontend::term {

// A picture as PC colours (0-15), row by row: the graphics framebuffer.
struct IndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};

// The visible graphics screen as it looks (in mode 2 colour 1 is white).
IndexedPicture PictureOf(const platform::Screen& screen);
// Any picture, each pixel taken as the nearest PC colour.
IndexedPicture PictureOf(const platform::PixelImage& image);

// The characters a mosaic is made of.
enum class MosaicSymbols {
  kBlock,    // quadrants: 2x2 parts a cell, in every font
  kSextant,  // sextants: 2x3 parts (Unicode 13; fonts of recent years)
  kBraille,  // braille dots: 2x4 parts, dots in one colour on another
};

struct MosaicCell {
  char32_t ch = U' ';
  uint8_t fg = 0;  // PC colours: 0-15
  uint8_t bg = 0;  // 0-15 with ColourDepth::k16Full, else 0-7
  bool operator==(const MosaicCell&) const = default;
};

// Turns pictures in the PC palette into cells.
class Mosaic {
 public:
  Mosaic(MosaicSymbols symbols, ColourDepth depth) : symbols_(symbols), depth_(depth) {}

  // The picture scaled to cols x rows cells, row by row.  Each part of a
  // cell takes the commonest colour of the pixels under it other than the
  // picture's background (its commonest colour), so that a line one pixel
  // wide still fills the parts it crosses.  A cell shows at most two
  // colours: a part of a third takes the nearer of them.  Pixels of colours
  // outside the PC palette count as the nearest palette colour.
  const std::vector<MosaicCell>& Render(const IndexedPicture& picture, int cols, int rows);

 private:
  MosaicSymbols symbols_;
  ColourDepth depth_;
  std::vector<uint8_t> grid_;  // the parts of all cells
  std::vector<MosaicCell> cells_;
};

// The symbol for a pattern of a cell's parts in the foreground colour.
// Parts are numbered row by row, left part first: bit 2 * row + column.
char32_t QuadrantSymbol(unsigned pattern);  // 4 bits
char32_t SextantSymbol(unsigned pattern);   // 6 bits
char32_t BrailleSymbol(unsigned pattern);   // 8 bits

enum class ImageProtocol { kSixel, kKitty };

// Encodes pictures as escape sequences that draw them at the cursor over
// cols x rows cells of cell_width x cell_height pixels each.
class ImageEncoder {
 public:
  explicit ImageEncoder(ImageProtocol protocol) : protocol_(protocol) {}

  ImageProtocol protocol() const { return protocol_; }
  // Sixel: the picture scaled to the cells' pixels, in a colour register
  // per PC colour used.  Kitty: the picture as it is, compressed RGB, which
  // the terminal scales to the cells.
  std::string Encode(const IndexedPicture& picture, int cols, int rows, int cell_width, int cell_height);

 private:
  ImageProtocol protocol_;
};

// Removes every kitty image from the screen (and from the terminal's memory).
inline constexpr const char kKittyDeleteAll[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace frontend::term
