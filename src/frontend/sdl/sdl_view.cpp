/*
 * Turns the virtual screen into ARGB pixels and computes window placement and blink timing, with
 * no SDL calls and no state kept between calls. A caller takes a phase from BlinkPhaseAt, paints a
 * Frame with PaintFrame, may lay PaintQuestion over it, and then asks PlacePicture where that
 * frame goes in the output. BlinkUsed says what MsToNextBlink has to watch, so a waiting caller
 * can sleep until the picture would next differ. PaintQuestion needs a frame that has already been
 * painted, because it takes its size from there and writes into the existing pixels.
 */
#include "frontend/sdl/sdl_view.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts.h"

namespace frontend {

using platform::Cell;
using platform::Screen;

// ---------------------------------------------------------------- blinking

BlinkPhase BlinkPhaseAt(uint64_t ms) {
  // Even-numbered periods are on, odd ones off: at 120 ms the cursor is in period 1 (off) while
  // the text is still in period 0 (on).
  return BlinkPhase{(ms / kTextBlinkMs) % 2 == 0, (ms / kCursorBlinkMs) % 2 == 0};
}

uint64_t MsToNextBlink(uint64_t ms, bool text, bool cursor) {
  uint64_t next = 0;
  auto consider = [&](uint64_t period) {
    // The wait runs from 1 to the whole period and is never 0, which leaves 0 free to mean that
    // nothing is watched. At 230 ms the text has 228 ms left and the cursor 112, so 112 is
    // returned.
    const uint64_t wait = period - ms % period;
    next = next == 0 ? wait : std::min(next, wait);
  };
  if (text) consider(kTextBlinkMs);
  if (cursor) consider(kCursorBlinkMs);
  return next;
}

// ---------------------------------------------------------------- the picture

namespace {

uint32_t Argb(int colour) { return 0xFF000000u | platform::PaletteRgb(colour); }

void PaintText(const Screen& screen, BlinkPhase phase, Frame& frame) {
  constexpr int kW = platform::kTextCols * 8;
  frame.width = kW;
  frame.height = platform::kTextRows * 16;
  frame.argb.resize(static_cast<size_t>(frame.width) * frame.height);
  const std::vector<Cell> cells = screen.VisibleCells();
  const bool cursor = screen.cursor_visible() && phase.cursor_on;
  // The screen counts cursor rows and columns from 1, the loops below from 0.
  const int cursor_row = screen.visible_cursor_row() - 1;
  const int cursor_col = screen.visible_cursor_col() - 1;
  for (int row = 0; row < platform::kTextRows; ++row) {
    for (int col = 0; col < platform::kTextCols; ++col) {
      const Cell& cell = cells[static_cast<size_t>(row) * platform::kTextCols + col];
      const uint32_t bg = Argb((cell.attr >> 4) & 0x07);
      const bool hidden = (cell.attr & 0x80) && !phase.text_on;
      // A hidden character is drawn in its own background colour, so the cell is still filled
      // completely; no pixel of an earlier frame survives in the reused buffer.
      const uint32_t fg = hidden ? bg : Argb(cell.attr & 0x0F);
      const uint8_t* glyph = &platform::kFont8x16[cell.ch * 16];
      const bool cursor_here = cursor && row == cursor_row && col == cursor_col;
      uint32_t* out = &frame.argb[static_cast<size_t>(row) * 16 * kW + col * 8];
      for (int r = 0; r < 16; ++r, out += kW) {
        if (cursor_here && r >= 14) {
          // Taken from the attribute rather than from fg, which equals the background while a
          // blinking character is hidden and would make the cursor vanish with it.
          const uint32_t c = Argb(cell.attr & 0x0F);
          std::fill(out, out + 8, c);
          continue;
        }
        const uint8_t bits = glyph[r];
        for (int b = 0; b < 8; ++b) out[b] = (bits & (0x80 >> b)) ? fg : bg;
      }
    }
  }
}

void PaintGraphics(const Screen& screen, Frame& frame) {
  frame.width = screen.width();
  frame.height = screen.height();
  const std::vector<uint8_t>& fb = screen.framebuffer();
  frame.argb.resize(fb.size());
  uint32_t palette[16];
  for (int i = 0; i < 16; ++i) palette[i] = Argb(i);
  if (screen.mode() == 2) {
    for (int i = 1; i < 16; ++i) palette[i] = 0xFFFFFFFFu;
  }
  // The mask keeps the index inside the 16-entry table whatever byte the framebuffer holds.
  for (size_t i = 0; i < fb.size(); ++i) frame.argb[i] = palette[fb[i] & 15];
}

}  // namespace

void PaintFrame(const Screen& screen, BlinkPhase phase, Frame& frame) {
  if (screen.graphics()) {
    PaintGraphics(screen, frame);
  } else {
    PaintText(screen, phase, frame);
  }
}

void PaintQuestion(Frame& frame, const std::vector<std::string>& lines) {
  if (frame.width <= 0 || frame.height <= 0) return;
  size_t longest = 0;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  // Two columns of margin and border on each side, cut to what the frame holds. A longest line of
  // 42 characters gives 46 columns, 368 pixels, so the box starts at x 136 in a 640-pixel frame.
  const int cols = std::min(static_cast<int>(longest) + 4, frame.width / 8);
  const int rows = std::min(static_cast<int>(lines.size()) + 2, frame.height / 16);
  const int left = (frame.width - cols * 8) / 2;
  const int top = (frame.height - rows * 16) / 2;
  const uint32_t fg = Argb(15);
  const uint32_t bg = Argb(4);
  auto put = [&](int row, int col, uint8_t ch) {
    const uint8_t* glyph = &platform::kFont8x16[ch * 16];
    for (int r = 0; r < 16; ++r) {
      uint32_t* out = &frame.argb[static_cast<size_t>(top + row * 16 + r) * frame.width + left + col * 8];
      for (int b = 0; b < 8; ++b) out[b] = (glyph[r] & (0x80 >> b)) ? fg : bg;
    }
  };
  for (int row = 0; row < rows; ++row) {
    for (int col = 0; col < cols; ++col) {
      const bool top_or_bottom = row == 0 || row == rows - 1;
      const bool side = col == 0 || col == cols - 1;
      uint8_t ch = ' ';
      if (top_or_bottom && side) {
        ch = row == 0 ? (col == 0 ? 0xC9 : 0xBB) : (col == 0 ? 0xC8 : 0xBC);
      } else if (top_or_bottom) {
        ch = 0xCD;
      } else if (side) {
        ch = 0xBA;
      } else {
        // Inner rows run from 1 to rows - 2, and rows is at most the line count plus 2, so the
        // index stays in range even when the box is cut short.
        const std::string& line = lines[static_cast<size_t>(row - 1)];
        // Negative when the line is wider than a box cut to the frame; the line then loses
        // characters at both ends.
        const int start = (cols - static_cast<int>(line.size())) / 2;
        const int i = col - start;
        if (i >= 0 && i < static_cast<int>(line.size())) ch = static_cast<uint8_t>(line[static_cast<size_t>(i)]);
      }
      put(row, col, ch);
    }
  }
}

BlinkUse BlinkUsed(const Screen& screen) {
  BlinkUse use;
  if (screen.graphics()) return use;
  use.cursor = screen.cursor_visible();
  // The visible page is the one examined, since blinking cells on another page change nothing in
  // the picture.
  const platform::TextPage& page = screen.page(screen.visible_page());
  use.text = std::any_of(page.begin(), page.end(), [](const Cell& c) { return (c.attr & 0x80) != 0; });
  return use;
}

// ---------------------------------------------------------------- the layout

Placement PlacePicture(int src_w, int src_h, int out_w, int out_h) {
  if (src_w <= 0 || src_h <= 0 || out_w <= 0 || out_h <= 0) return {};
  // Height over width of one pixel on a 4:3 monitor, in blocks.
  const double shape = 3.0 * src_w / (4.0 * src_h);
  // Shapes further off than this are not taken while a smaller scale is
  // left to try (640x350 at one block per pixel is 27 % off, and is taken:
  // it is the smallest).
  constexpr double kTolerance = 0.3;
  auto centred = [&](int w, int h) { return Placement{(out_w - w) / 2, (out_h - h) / 2, w, h}; };
  // Tries the widest whole scale first. For 640x400 in 1280x960 the shape is 1.2 and sx 2 gives an
  // ideal of 2.4; sy 3 would need 1200 rows, so sy 2 is taken, 17 % off, giving 1280x800 at y 80.
  for (int sx = out_w / src_w; sx >= 1; --sx) {
    const double ideal = sx * shape;
    int best_sy = 0;
    double best_error = 0;
    for (const int sy : {static_cast<int>(std::floor(ideal)), static_cast<int>(std::ceil(ideal))}) {
      if (sy < 1 || static_cast<long>(sy) * src_h > out_h) continue;
      const double error = std::abs(sy / static_cast<double>(sx) - shape) / shape;
      if (best_sy == 0 || error < best_error) best_sy = sy, best_error = error;
    }
    if (best_sy != 0 && (best_error <= kTolerance || sx == 1)) return centred(sx * src_w, best_sy * src_h);
  }
  // Not even one block per pixel: shrink the one-block shape to fit.
  const int sy1 = std::max(1, static_cast<int>(std::lround(shape)));
  // One factor for both directions keeps the shape: 640x200 in 320x240 counts as 640x400, f is
  // 0.5, and the result is 320x200 at y 20.
  const double f = std::min(static_cast<double>(out_w) / src_w, static_cast<double>(out_h) / (src_h * sy1));
  const int w = std::max(1, static_cast<int>(src_w * f));
  const int h = std::max(1, static_cast<int>(src_h * sy1 * f));
  return centred(w, h);
}

// Scale 1 is returned untested, even where it does not fit. A usable 1920x1080 gives 2, as 3 would
// need 1440 rows; a frame 130 pixels high brings it down to 1, because 960 + 130 exceeds 1080.
int FittingScale(int usable_w, int usable_h, int frame_w, int frame_h) {
  int scale = 1;
  while ((scale + 1) * kWindowBaseWidth + frame_w <= usable_w && (scale + 1) * kWindowBaseHeight + frame_h <= usable_h)
    ++scale;
  return scale;
}

}  // namespace frontend
