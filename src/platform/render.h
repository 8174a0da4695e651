#pragma once
// The visible screen as a picture: the text page drawn with the 8x16 font
// (80x25 cells -> 640x400 pixels; blinking shown steady), or the graphics
// framebuffer at its own size (mode 2: colour 1 white on black).  Colours
// are the 16-colour PC palette (PaletteRgb).
#include <cstdint>
#include <vector>

#include "platform/screen.h"

namespace platform {

// Pixels as R, G, B, A bytes, row by row from the top.
struct PixelImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4

  PixelImage() = default;
  PixelImage(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * h * 4, 0) {}
  uint32_t rgb(int x, int y) const;  // 0xRRGGBB
  void set_rgb(int x, int y, uint32_t rgb);
  bool operator==(const PixelImage&) const = default;
};

constexpr int kTextPixelWidth = kTextCols * 8;    // 640
constexpr int kTextPixelHeight = kTextRows * 16;  // 400

// One text page with the 8x16 font.  With show_cursor, the cursor at
// (cursor_row, cursor_col) is drawn as an underline in the cell's
// foreground colour (rows 14 and 15 of the cell).
PixelImage RenderTextPage(const TextPage& page, bool show_cursor = false, int cursor_row = 1,
                          int cursor_col = 1);

// The visible screen: the visible text page (with the cursor when
// show_cursor and the screen's cursor is on) or the framebuffer.
PixelImage RenderScreen(const Screen& screen, bool show_cursor = false);

}  // namespace platform
