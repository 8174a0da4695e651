#pragma once
// The PC screen: four 80x25 text pages and the graphics modes 12 (640x480,
// 16 colours), 9 (640x350, 16 colours) and 2 (640x200, 2 colours).
//
// Rows and columns are 1-based as on the PC.  Text written with Print goes to
// the active text page in text mode, and into the framebuffer as 8x8
// character cells in a graphics mode (where a grid of the characters written
// is kept so that dumps can show them).
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/raster.h"

namespace platform {

constexpr int kTextRows = 25;
constexpr int kTextCols = 80;
constexpr int kTextPages = 4;

// Attribute byte as on the PC: bit 7 blink, bits 4-6 background, bits 0-3
// foreground.
struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};

using TextPage = std::array<Cell, kTextRows * kTextCols>;

// Best graphics mode the adapter offers.
enum class Adapter { kVga, kEga, kCga, kNone };

enum class PutMode { kPset, kXor };

// A saved pixel rectangle (GET/PUT).
struct PixelBlock {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // colour indices, row by row
  // Where the block was taken from, and the characters of the text cells
  // that lay wholly inside it (cell row, cell column, from 1), so that
  // putting it back also brings back the text the screen shows there.
  int from_x = 0;
  int from_y = 0;
  struct TextCell {
    int row, col;
    Cell cell;
  };
  std::vector<TextCell> text;
};

class Screen {
 public:
  explicit Screen(Adapter adapter = Adapter::kVga);

  Adapter adapter() const { return adapter_; }

  // ---- modes
  // 0 = text mode; 12, 9, 2 graphics.  Returns false (and leaves the mode as
  // it was) when the adapter lacks the mode.  Switching modes clears the
  // screen (and the graphics text grid).
  // Switching to another mode, as the PC's SCREEN statement does, also
  // blanks all four text pages (grey on black), shows and writes page 0,
  // puts the cursors at (1, 1), resets the colours (text: 7 on 0, graphics:
  // 15 on 0) and puts the last graphics point at the screen's centre.
  // Selecting the mode already set changes nothing.
  bool SetMode(int mode);
  int mode() const { return mode_; }
  bool graphics() const { return mode_ != 0; }
  int width() const { return width_; }          // pixels; 0 in text mode
  int height() const { return height_; }        // pixels; 0 in text mode
  int text_rows() const { return text_rows_; }  // 25 in text mode, 60/43/25 in graphics
  int text_cols() const { return kTextCols; }

  // ---- text pages (text mode)
  void SetActivePage(int page);
  void SetVisiblePage(int page);
  int active_page() const { return active_; }
  int visible_page() const { return visible_; }
  void CopyPage(int from, int to);
  const TextPage& page(int p) const { return pages_.at(p); }
  Cell cell(int page, int row, int col) const;

  // ---- writing (both modes)
  // Current colours: foreground 0-15 (16-31 blinking), background 0-7.
  void SetColour(int fg, int bg);
  void SetForeground(int fg);
  int foreground() const { return fg_; }
  int background() const { return bg_; }
  // Clears the active page (text) or the screen (graphics) to the background
  // colour; the cursor goes to (1, 1).
  void Clear();
  void Locate(int row, int col);
  // Cursor of the active page (text) or of the graphics screen.  After the
  // last column has been written the cursor stays there with a wrap pending
  // (wrap_pending()): the next character goes to the start of the next row
  // (scrolling when needed), and a line end then moves on one row only, so
  // writing the bottom-right cell does not scroll.  Locate and Clear drop a
  // pending wrap.
  int cursor_row() const;
  int cursor_col() const;
  bool wrap_pending() const;
  // Cursor of the visible page (what a front end shows).
  int visible_cursor_row() const;
  int visible_cursor_col() const;
  void SetCursorVisible(bool on) {
    if (cursor_visible_ != on) ++generation_;
    cursor_visible_ = on;
  }
  bool cursor_visible() const { return cursor_visible_; }
  // Writes code page 437 bytes at the cursor; the cursor stays after them.
  // Every byte is a glyph (0x0D, 0x0A, 0x07 ... are not control codes).
  // Past column 80 the text wraps to the next row; below the last row the
  // screen scrolls up one row.
  void Print(std::string_view text);
  // The same, then ends the line.
  void PrintLine(std::string_view text);
  void NewLine();

  // ---- graphics (graphics modes; calls in text mode do nothing)
  // Colours are 0-15 (taken modulo 16); in mode 2 every non-zero colour is
  // 1.  Pixels outside the screen are left out (a line's style pattern
  // still counts them).  In graphics modes Clear() sets every pixel to 0 and
  // text is drawn in the foreground colour on colour 0.
  void PSet(int x, int y, int colour);
  int Point(int x, int y) const;  // -1 outside the screen
  // Line with a 16-bit style pattern (bit 15 first; 0xFFFF solid).  LineTo
  // continues from the last point drawn.
  void Line(int x1, int y1, int x2, int y2, int colour, uint16_t style = 0xFFFF) {
    if (!graphics()) return;
    int bit = 15;
    RasterLine(Plane{fb_.data(), width_, height_}, x1, y1, x2, y2, PixelValue(colour), style, bit);
    last_x_ = x2;
    last_y_ = y2;
    ++generation_;
  }
  void LineTo(int x2, int y2, int colour, uint16_t style = 0xFFFF) {
    Line(last_x_, last_y_, x2, y2, colour, style);
  }
  // Lines in one colour, each as Line draws it (a styled one in `style`, the
  // others solid, a line of one point as PSet sets it), one after the other;
  // the last point drawn is the last line's end.
  void Segments(const RasterSegment* segments, int n, int colour, uint16_t style) {
    if (!graphics() || n <= 0) return;
    RasterSegments(Plane{fb_.data(), width_, height_}, segments, n, PixelValue(colour), style);
    last_x_ = segments[n - 1].x2;
    last_y_ = segments[n - 1].y2;
    ++generation_;
  }
  void Box(int x1, int y1, int x2, int y2, int colour, bool filled, uint16_t style = 0xFFFF);
  PixelBlock Get(int x1, int y1, int x2, int y2) const;
  void Put(int x, int y, const PixelBlock& block, PutMode how);
  // Framebuffer of colour indices (0-15; mode 2 uses 0 and 1), width*height.
  const std::vector<uint8_t>& framebuffer() const { return fb_; }
  // Characters written on the graphics screen, text_rows() x 80 (blank where
  // none), with the foreground colour of each.
  const std::vector<Cell>& graphics_text() const { return gtext_; }

  // ---- for front ends: the visible text grid (text page, or the graphics
  // text grid), rows x 80.
  std::vector<Cell> VisibleCells() const;
  // Raised on every change, so front ends can redraw only when needed.
  uint64_t generation() const { return generation_; }

  // ---- what the screen shows as a vector picture
  // A program that draws something it also has as vectors (the plotter's
  // and the printer's previews) leaves here how to make it as SVG text.  It
  // stands only while the screen is as it was when it was left:
  // VectorPicture() is empty once anything has been drawn, written or
  // switched since, or when nothing was left.
  void SetVectorPicture(std::function<std::string()> make) {
    vector_picture_ = std::move(make);
    vector_generation_ = generation_;
  }
  std::string VectorPicture() const {
    if (!vector_picture_ || vector_generation_ != generation_) return {};
    return vector_picture_();
  }

 private:
  // The framebuffer's value of a colour in the current mode.
  uint8_t PixelValue(int colour) const {
    return mode_ == 2 ? ((colour & 15) != 0 ? 1 : 0) : static_cast<uint8_t>(colour & 15);
  }
  struct Cursor {
    int row = 1;
    int col = 1;
    bool pending = false;  // the last column was written; wrap before the next
  };
  void PutChar(uint8_t ch);
  void ScrollUp();
  void DrawGlyph(int row, int col, uint8_t ch);
  // Calls fn(row, col) for every text cell lying wholly inside the pixels.
  template <typename Fn>
  void ForEachCellInside(int xa, int ya, int xb, int yb, Fn fn) const;
  Cursor& cursor();
  const Cursor& cursor() const;

  Adapter adapter_;
  int mode_ = 0;
  // The mode's geometry, set with the mode.
  int width_ = 0;
  int height_ = 0;
  int text_rows_ = kTextRows;
  int active_ = 0;
  int visible_ = 0;
  std::array<TextPage, kTextPages> pages_{};
  std::array<Cursor, kTextPages> cursors_{};
  Cursor gcursor_;
  int fg_ = 7;
  int bg_ = 0;
  bool cursor_visible_ = false;
  std::vector<uint8_t> fb_;
  std::vector<Cell> gtext_;
  int last_x_ = 0;
  int last_y_ = 0;
  uint64_t generation_ = 0;
  std::function<std::string()> vector_picture_;
  uint64_t vector_generation_ = 0;
};

// Highest mode an adapter offers: 12, 9, 2, or 0 for none.
int BestMode(Adapter adapter);

// 16-colour PC palette as 0xRRGGBB.
uint32_t PaletteRgb(int index);

}  // namespace platform
