/*
 * Keeps the state of a PC screen in memory: four text pages, one framebuffer of colour indices and
 * a grid of the characters drawn in graphics. SetMode picks which of these is live and sizes the
 * buffers, so the writing and drawing methods first ask whether a graphics mode is on. Print feeds
 * bytes to PutChar, which settles a pending wrap, stores a cell or draws a glyph, then moves the
 * cursor. Drawing clips at the framebuffer's edges and records the last point for LineTo. Changes
 * raise generation_, which front ends compare to decide on a redraw and which makes a stored
 * vector picture stale.
 */
#include "platform/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cstdlib>
#include <stdexcept>

#include "platform/fonts.h"

namespace platform {

namespace {

constexpr Cell kBlankText{' ', 0x07};
constexpr Cell kBlankGraphics{' ', 0x00};  // "nothing written here"

// Order of the modes by capability: a mode is there when the adapter's best
// mode is at least as good.
int ModeRank(int mode) {
  // An unknown mode ranks -1, which SetMode refuses on any adapter. An EGA's best mode, 9, has
  // rank 2, so modes 0, 2 and 9 pass and mode 12 with rank 3 does not.
  switch (mode) {
    case 0: return 0;
    case 2: return 1;
    case 9: return 2;
    case 12: return 3;
    default: return -1;
  }
}

struct Geometry {
  int width;
  int height;
  int text_rows;
};

Geometry ModeGeometry(int mode) {
  switch (mode) {
    // Rows are whole 8-pixel character rows: 350 / 8 gives 43 in mode 9, which leaves 6 pixel
    // lines under the text.
    case 12: return {640, 480, 60};
    case 9: return {640, 350, 43};
    case 2: return {640, 200, 25};
    default: return {0, 0, kTextRows};
  }
}

void CheckPage(int page) {
  // Callers index pages_ unchecked after this, so the throw has to come first.
  if (page < 0 || page >= kTextPages) throw std::out_of_range("text page " + std::to_string(page));
}

// Each byte of a glyph row as eight bytes, 0xFF where its bit is set (bit
// 7 the leftmost, lowest address).
constexpr std::array<uint64_t, 256> MakeGlyphMasks() {
  std::array<uint64_t, 256> masks{};
  // Pixel b goes to byte b counted from the low end. For bits = 0x81 the lowest and the highest
  // byte become 0xFF, the glyph row's first and last pixel.
  for (int bits = 0; bits < 256; ++bits)
    for (int b = 0; b < 8; ++b)
      if (bits & (0x80 >> b)) masks[static_cast<size_t>(bits)] |= uint64_t{0xFF} << (8 * b);
  return masks;
}
constexpr std::array<uint64_t, 256> kGlyphMasks = MakeGlyphMasks();

}  // namespace

int BestMode(Adapter adapter) {
  switch (adapter) {
    case Adapter::kVga: return 12;
    case Adapter::kEga: return 9;
    case Adapter::kCga: return 2;
    case Adapter::kNone: return 0;
  }
  return 0;
}

uint32_t PaletteRgb(int index) {
  static constexpr uint32_t kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  // The mask wraps the index into the table, so 16 gives black and -1 gives white.
  return kPalette[index & 15];
}

Screen::Screen(Adapter adapter) : adapter_(adapter) {
  for (TextPage& p : pages_) p.fill(kBlankText);
}

// ---------------------------------------------------------------- modes

bool Screen::SetMode(int mode) {
  const int rank = ModeRank(mode);
  if (rank < 0 || rank > ModeRank(BestMode(adapter_))) return false;
  // Comes after the adapter check and before any reset: choosing the current mode succeeds, keeps
  // the picture and does not raise generation_.
  if (mode == mode_) return true;
  mode_ = mode;
  const Geometry g = ModeGeometry(mode);
  width_ = g.width;
  height_ = g.height;
  text_rows_ = g.text_rows;
  fb_.assign(static_cast<size_t>(g.width) * g.height, 0);
  // The character grid is empty in text mode, so code that indexes gtext_ must check graphics()
  // first.
  gtext_.assign(mode == 0 ? 0 : static_cast<size_t>(g.text_rows) * kTextCols, kBlankGraphics);
  for (TextPage& p : pages_) p.fill(kBlankText);
  cursors_.fill(Cursor{});
  gcursor_ = Cursor{};
  active_ = 0;
  visible_ = 0;
  fg_ = mode == 0 ? 7 : 15;
  bg_ = 0;
  last_x_ = g.width / 2;
  last_y_ = g.height / 2;
  ++generation_;
  return true;
}

// ---------------------------------------------------------------- pages

void Screen::SetActivePage(int page) {
  CheckPage(page);
  active_ = page;
  ++generation_;
}

void Screen::SetVisiblePage(int page) {
  CheckPage(page);
  visible_ = page;
  ++generation_;
}

void Screen::CopyPage(int from, int to) {
  CheckPage(from);
  CheckPage(to);
  // Only the cells are copied; the target page keeps its own cursor.
  pages_[to] = pages_[from];
  ++generation_;
}

Cell Screen::cell(int page, int row, int col) const {
  CheckPage(page);
  if (row < 1 || row > kTextRows || col < 1 || col > kTextCols)
    throw std::out_of_range("text cell " + std::to_string(row) + "," + std::to_string(col));
  // Rows and columns count from 1 and the array from 0: row 2, column 3 is index 82.
  return pages_[page][(row - 1) * kTextCols + (col - 1)];
}

// ---------------------------------------------------------------- writing

void Screen::SetColour(int fg, int bg) {
  // Bit 4 of the foreground is the blink flag. It reaches the attribute byte in text mode, while
  // PixelValue drops it in graphics.
  fg_ = fg & 31;
  bg_ = bg & 7;
  ++generation_;
}

void Screen::SetForeground(int fg) {
  fg_ = fg & 31;
  ++generation_;
}

// Each text page has its own cursor, so returning to a page resumes where its writing stopped.
// Graphics modes share one cursor, whatever page is active.
Screen::Cursor& Screen::cursor() { return graphics() ? gcursor_ : cursors_[active_]; }
const Screen::Cursor& Screen::cursor() const { return graphics() ? gcursor_ : cursors_[active_]; }

int Screen::cursor_row() const { return cursor().row; }
int Screen::cursor_col() const { return cursor().col; }
bool Screen::wrap_pending() const { return cursor().pending; }
int Screen::visible_cursor_row() const { return graphics() ? gcursor_.row : cursors_[visible_].row; }
int Screen::visible_cursor_col() const { return graphics() ? gcursor_.col : cursors_[visible_].col; }

void Screen::Clear() {
  if (graphics()) {
    std::fill(fb_.begin(), fb_.end(), 0);
    std::fill(gtext_.begin(), gtext_.end(), kBlankGraphics);
  } else {
    // Moves the blink flag from bit 4 to bit 7 and packs the colours below it: foreground 20 on
    // background 1 gives 128 + 16 + 4 = 0x94.
    const uint8_t attr = static_cast<uint8_t>(((fg_ & 16) << 3) | (bg_ << 4) | (fg_ & 15));
    pages_[active_].fill(Cell{' ', attr});
  }
  cursor() = Cursor{};
  ++generation_;
}

void Screen::Locate(int row, int col) {
  Cursor& c = cursor();
  // Out-of-range positions are clamped, not refused. PutChar and DrawGlyph index by the cursor
  // without a check of their own and rely on this range.
  c.row = std::clamp(row, 1, text_rows());
  c.col = std::clamp(col, 1, kTextCols);
  c.pending = false;
  ++generation_;
}

void Screen::Print(std::string_view text) {
  // PutChar does not raise generation_ itself; the one increment after the loop covers the whole
  // string.
  for (char ch : text) PutChar(static_cast<uint8_t>(ch));
  ++generation_;
}

void Screen::PrintLine(std::string_view text) {
  Print(text);
  NewLine();
}

void Screen::NewLine() {
  Cursor& c = cursor();
  // Dropping the pending wrap makes a line end after column 80 move one row, not two: from row 5
  // it goes to row 6.
  c.pending = false;
  c.col = 1;
  if (c.row < text_rows()) {
    ++c.row;
  } else {
    ScrollUp();
  }
  ++generation_;
}

void Screen::PutChar(uint8_t ch) {
  Cursor& c = cursor();
  // The wrap left by the previous character is carried out now, before the cell is written, so a
  // full bottom row scrolls only when another character follows.
  if (c.pending) {
    c.pending = false;
    c.col = 1;
    if (c.row < text_rows()) {
      ++c.row;
    } else {
      ScrollUp();
    }
  }
  if (graphics()) {
    DrawGlyph(c.row, c.col, ch);
  } else {
    const uint8_t attr = static_cast<uint8_t>(((fg_ & 16) << 3) | (bg_ << 4) | (fg_ & 15));
    pages_[active_][(c.row - 1) * kTextCols + (c.col - 1)] = Cell{ch, attr};
  }
  if (c.col == kTextCols) {
    c.pending = true;
  } else {
    ++c.col;
  }
}

void Screen::ScrollUp() {
  if (graphics()) {
    const int w = width();
    const int text_height = text_rows() * 8;
    // Moves the picture up 8 pixel lines. The overlapping copy works because the target lies
    // before the source. Pixel lines below the last whole text row, such as the last 6 in mode 9,
    // stay put.
    std::copy(fb_.begin() + 8 * w, fb_.begin() + text_height * w, fb_.begin());
    std::fill(fb_.begin() + (text_height - 8) * w, fb_.begin() + text_height * w, 0);
    std::copy(gtext_.begin() + kTextCols, gtext_.end(), gtext_.begin());
    std::fill(gtext_.end() - kTextCols, gtext_.end(), kBlankGraphics);
  } else {
    TextPage& p = pages_[active_];
    std::copy(p.begin() + kTextCols, p.end(), p.begin());
    // The new bottom row takes the current colours, not those of the row that moved up.
    const uint8_t attr = static_cast<uint8_t>(((fg_ & 16) << 3) | (bg_ << 4) | (fg_ & 15));
    std::fill(p.end() - kTextCols, p.end(), Cell{' ', attr});
  }
  ++generation_;
}

void Screen::DrawGlyph(int row, int col, uint8_t ch) {
  const size_t w = static_cast<size_t>(width_);
  const uint8_t colour = PixelValue(fg_);
  // Repeats the colour in all eight bytes, so one AND with the mask gives a whole glyph row.
  // Colour 5 with glyph byte 0x81 gives pixels 5,0,0,0,0,0,0,5; the zeros overwrite what was
  // there.
  const uint64_t fill = uint64_t{colour} * 0x0101010101010101u;
  // Needs a row and column inside the text grid, as the cursor keeps them; nothing is clipped
  // here.
  uint8_t* line = &fb_[static_cast<size_t>((row - 1) * 8) * w + static_cast<size_t>((col - 1) * 8)];
  const uint8_t* glyph = &kFont8x8[ch * 8];
  for (int r = 0; r < 8; ++r, line += w) {
    // Byte order in memory is the pixel order whatever the host's: the
    // masks are built for a little-endian word.
    uint64_t pixels = kGlyphMasks[glyph[r]] & fill;
    if constexpr (std::endian::native == std::endian::big) pixels = __builtin_bswap64(pixels);
    std::memcpy(line, &pixels, 8);
  }
  gtext_[static_cast<size_t>(row - 1) * kTextCols + (col - 1)] = Cell{ch, colour};
}

// ---------------------------------------------------------------- graphics

void Screen::PSet(int x, int y, int colour) {
  if (!graphics()) return;
  // A point outside the screen is not drawn but still becomes the last point, so a following
  // LineTo starts from there.
  if (x >= 0 && y >= 0 && x < width_ && y < height_) fb_[static_cast<size_t>(y) * width_ + x] = PixelValue(colour);
  last_x_ = x;
  last_y_ = y;
  ++generation_;
}

int Screen::Point(int x, int y) const {
  if (!graphics() || x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  return fb_[static_cast<size_t>(y) * width() + x];
}

void Screen::Box(int x1, int y1, int x2, int y2, int colour, bool filled, uint16_t style) {
  if (!graphics()) return;
  const int w = width_;
  const int h = height_;
  const uint8_t c = PixelValue(colour);
  const int xa = std::min(x1, x2), xb = std::max(x1, x2);
  const int ya = std::min(y1, y2), yb = std::max(y1, y2);
  if (filled) {
    // The style does not apply to a filled box (as QBasic's LINE ... BF).
    const int left = std::max(xa, 0), right = std::min(xb, w - 1);
    // A box wholly off to one side leaves left above right; the memset length would then turn into
    // a huge unsigned number.
    if (left <= right) {
      for (int y = std::max(ya, 0); y <= std::min(yb, h - 1); ++y)
        std::memset(&fb_[static_cast<size_t>(y) * w + left], c, static_cast<size_t>(right - left + 1));
    }
    // A character it paints over, wholly or in part, is gone from the text
    // grid too (the grid is what the terminal and the screen dump show): a
    // window drawn over a plot must not show the plot's labels beside its
    // own text.
    const int first_col = std::max(1, xa / 8 + 1), last_col = std::min(kTextCols, xb / 8 + 1);
    const int first_row = std::max(1, ya / 8 + 1), last_row = std::min(text_rows(), yb / 8 + 1);
    for (int row = first_row; row <= last_row; ++row)
      for (int col = first_col; col <= last_col; ++col)
        gtext_[static_cast<size_t>(row - 1) * kTextCols + col - 1] = kBlankGraphics;
  } else {
    // Clockwise from the top-left corner, every pixel once; the style
    // pattern runs on round the box.
    int bit = 15;
    const Plane plane{fb_.data(), w, h};
    auto side = [&](int ax, int ay, int bx, int by) { RasterLine(plane, ax, ay, bx, by, c, style, bit); };
    // Each side starts one pixel past the corner already drawn. A box from (0,0) to (2,2) takes 3
    // + 2 + 2 + 1 = 8 pixels. The conditions drop sides that would retrace a box one pixel high or
    // wide.
    side(xa, ya, xb, ya);
    if (yb > ya) {
      side(xb, ya + 1, xb, yb);
      if (xb > xa) {
        side(xb - 1, yb, xa, yb);
        if (yb - 1 >= ya + 1) side(xa, yb - 1, xa, ya + 1);
      }
    }
  }
  // The second corner as the caller gave it, not the sorted one.
  last_x_ = x2;
  last_y_ = y2;
  ++generation_;
}

template <typename Fn>
void Screen::ForEachCellInside(int xa, int ya, int xb, int yb, Fn fn) const {
  // Rounds the start up and the end down to cell borders: x from 12 to 31 gives columns 3 and 4,
  // which span pixels 16 to 31.
  const int first_col = std::max(1, (xa + 7) / 8 + 1);
  const int last_col = std::min(kTextCols, (xb + 1) / 8);
  const int first_row = std::max(1, (ya + 7) / 8 + 1);
  const int last_row = std::min(text_rows(), (yb + 1) / 8);
  for (int row = first_row; row <= last_row; ++row)
    for (int col = first_col; col <= last_col; ++col) fn(row, col);
}

PixelBlock Screen::Get(int x1, int y1, int x2, int y2) const {
  PixelBlock block;
  if (!graphics()) return block;
  const int xa = std::min(x1, x2), xb = std::max(x1, x2);
  const int ya = std::min(y1, y2), yb = std::max(y1, y2);
  block.width = xb - xa + 1;
  block.height = yb - ya + 1;
  block.pixels.reserve(static_cast<size_t>(block.width) * block.height);
  // Point gives -1 outside the screen, stored here as 0, so the block keeps its full size when the
  // rectangle hangs over an edge.
  for (int y = ya; y <= yb; ++y)
    for (int x = xa; x <= xb; ++x) block.pixels.push_back(static_cast<uint8_t>(std::max(Point(x, y), 0)));
  block.from_x = xa;
  block.from_y = ya;
  ForEachCellInside(xa, ya, xb, yb, [&](int row, int col) {
    block.text.push_back({row, col, gtext_[static_cast<size_t>(row - 1) * kTextCols + col - 1]});
  });
  return block;
}


void Screen::Put(int x, int y, const PixelBlock& block, PutMode how) {
  if (!graphics()) return;
  const int w = width();
  const int h = height();
  const uint8_t mask = mode_ == 2 ? 1 : 15;
  for (int r = 0; r < block.height; ++r) {
    const int py = y + r;
    if (py < 0 || py >= h) continue;
    for (int col = 0; col < block.width; ++col) {
      const int px = x + col;
      if (px < 0 || px >= w) continue;
      const size_t i = static_cast<size_t>(r) * block.width + col;
      // Tolerates a block whose pixel list is shorter than its width and height promise.
      if (i >= block.pixels.size()) continue;
      uint8_t& dst = fb_[static_cast<size_t>(py) * w + px];
      const uint8_t src = block.pixels[i] & mask;
      // XOR with the same block at the same place a second time restores the old pixels. It leaves
      // the character grid alone.
      dst = how == PutMode::kXor ? static_cast<uint8_t>(dst ^ src) : src;
    }
  }
  if (how == PutMode::kPset && x >= 0 && y >= 0) {
    // The cells the block covers show what it held: its own characters when
    // it goes back cell for cell, else nothing.
    const int dx = x - block.from_x, dy = y - block.from_y;
    // Characters can return only if the block moved by whole cells. Taken at x = 16 and put at x =
    // 40, dx is 24 and column 3 becomes column 6.
    const bool aligned = dx % 8 == 0 && dy % 8 == 0;
    ForEachCellInside(x, y, x + block.width - 1, y + block.height - 1, [&](int row, int col) {
      gtext_[static_cast<size_t>(row - 1) * kTextCols + col - 1] = kBlankGraphics;
    });
    if (aligned) {
      // Runs after the blanking, which would otherwise wipe these cells. The shift can carry a
      // cell off the grid, hence the range check.
      for (const auto& t : block.text) {
        const int row = t.row + dy / 8, col = t.col + dx / 8;
        if (row >= 1 && row <= text_rows() && col >= 1 && col <= kTextCols)
          gtext_[static_cast<size_t>(row - 1) * kTextCols + col - 1] = t.cell;
      }
    }
  }
  ++generation_;
}

// ---------------------------------------------------------------- front ends

std::vector<Cell> Screen::VisibleCells() const {
  // The grid has text_rows() rows here, up to 60, so the result's size depends on the mode.
  if (graphics()) return gtext_;
  const TextPage& p = pages_[visible_];
  return std::vector<Cell>(p.begin(), p.end());
}

}  // namespace platform
