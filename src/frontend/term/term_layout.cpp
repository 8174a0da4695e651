#include "frontend/term/term_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace frontend::term {

bool FitsPcScreen(int cols, int rows) { return cols >= kMinCols && rows >= kMinRows; }

Rect TextArea(int cols, int rows) {
  return Rect{std::max(0, (cols - kMinCols) / 2), std::max(0, (rows - kMinRows) / 2), kMinCols, kMinRows};
}

Rect GraphicsArea(int cols, int rows, double cell_aspect) {
  if (!(cell_aspect > 0.1 && cell_aspect < 10)) cell_aspect = 2.0;
  // Width in cells of a 4:3 picture h cells high: h * aspect * 4 / 3.
  int h = rows;
  int w = static_cast<int>(std::lround(h * cell_aspect * 4.0 / 3.0));
  if (w > cols) {
    w = cols;
    h = static_cast<int>(std::lround(w * 3.0 / (4.0 * cell_aspect)));
  }
  w = std::clamp(w, std::min(kMinCols, cols), cols);
  h = std::clamp(h, std::min(kMinRows, rows), rows);
  return Rect{(cols - w) / 2, (rows - h) / 2, w, h};
}

std::pair<int, int> OverlayCell(int row, int col, int text_rows, const Rect& area) {
  // The column where the character's 8x8 pixel box starts, the row where
  // its middle lies, scaled to the area.
  int x = static_cast<int>(static_cast<long>(col) * area.w / 80);
  int y = static_cast<int>((static_cast<long>(row) * 8 + 4) * area.h / (std::max(1, text_rows) * 8L));
  x = std::clamp(x, 0, std::max(0, area.w - 1));
  y = std::clamp(y, 0, std::max(0, area.h - 1));
  return {x, y};
}

int OverlayRank(int row, int text_rows, const Rect& area) {
  if (row == 0 || row == text_rows - 1) return -1;
  const int y = OverlayCell(row, 0, text_rows, area).second;
  // Distances in pixels of the picture, times the terminal's rows (to stay
  // in integers): the row's middle, and the terminal row's middle.
  const long height = static_cast<long>(std::max(1, text_rows)) * 8;
  const long row_middle = (static_cast<long>(row) * 8 + 4) * 2 * std::max(1, area.h);
  const long cell_middle = (2L * y + 1) * height;
  return static_cast<int>(std::abs(row_middle - cell_middle));
}

ColourDepth ChooseDepth(bool has_colours, int colours, int colour_pairs) {
  if (!has_colours) return ColourDepth::kMono;
  if (colours >= 16 && colour_pairs >= PairCount(ColourDepth::k16Full)) return ColourDepth::k16Full;
  if (colours >= 16 && colour_pairs >= PairCount(ColourDepth::k16)) return ColourDepth::k16;
  if (colours >= 8 && colour_pairs >= PairCount(ColourDepth::k8)) return ColourDepth::k8;
  return ColourDepth::kMono;
}

int CursesColour(int pc_colour) {
  static constexpr int kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  pc_colour &= 15;
  return kMap[pc_colour & 7] + (pc_colour & 8);
}

int PcColour(int curses_colour) {
  // The map swaps 1 and 4, and 3 and 6: it is its own inverse.
  return CursesColour(curses_colour);
}

CellLook LookFor(int fg, int bg, bool blink, ColourDepth depth) {
  fg &= 15;
  bg &= 7;
  CellLook look;
  look.blink = blink;
  switch (depth) {
    case ColourDepth::k16Full:
    case ColourDepth::k16:
      look.pair = fg * 8 + bg;
      break;
    case ColourDepth::k8:
      look.pair = (fg & 7) * 8 + bg;
      look.bold = (fg & 8) != 0;
      break;
    case ColourDepth::kMono:
      look.bold = (fg & 8) != 0;
      look.reverse = bg != 0;
      break;
  }
  return look;
}

// Pairs 0-127 are fg * 8 + bg for the text screen; with k16Full pairs
// 128-383 are 128 + fg * 16 + bg for the mosaic.
constexpr int kMosaicPairs = 128;

CellLook MosaicLook(int fg, int bg, ColourDepth depth) {
  if (depth != ColourDepth::k16Full) return LookFor(fg, bg & 7, false, depth);
  CellLook look;
  look.pair = kMosaicPairs + (fg & 15) * 16 + (bg & 15);
  return look;
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::k16Full:
      return kMosaicPairs + 16 * 16;
    case ColourDepth::k16:
      return 16 * 8;
    case ColourDepth::k8:
      return 8 * 8;
    case ColourDepth::kMono:
      return 1;
  }
  return 1;
}

std::pair<int, int> PairColours(int pair) {
  if (pair >= kMosaicPairs) {
    const int p = pair - kMosaicPairs;
    return {CursesColour(p / 16), CursesColour(p % 16)};
  }
  return {CursesColour(pair / 8), CursesColour(pair % 8)};
}

}  // namespace frontend::term
