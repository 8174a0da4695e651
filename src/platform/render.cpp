/*
 * Turns the emulated screen into an RGBA image, one image pixel per screen pixel. RenderScreen
 * sends text modes through RenderTextPage, which draws glyphs from the 8x16 font, and converts
 * graphics modes straight from the framebuffer. Both write through set_rgb, which makes each pixel
 * opaque.
 */
#include "platform/render.h"

#include "platform/fonts.h"

namespace platform {

uint32_t PixelImage::rgb(int x, int y) const {
  // Nothing checks the range: x and y must lie inside the image. At width 640, pixel (1, 2) starts
  // at byte (2 * 640 + 1) * 4 = 5124.
  const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
}

void PixelImage::set_rgb(int x, int y, uint32_t rgb) {
  uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
  p[0] = static_cast<uint8_t>(rgb >> 16);
  p[1] = static_cast<uint8_t>(rgb >> 8);
  p[2] = static_cast<uint8_t>(rgb);
  p[3] = 0xFF;
}

PixelImage RenderTextPage(const TextPage& page, bool show_cursor, int cursor_row, int cursor_col) {
  PixelImage image(kTextPixelWidth, kTextPixelHeight);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextCols; ++col) {
      const Cell& cell = page[row * kTextCols + col];
      const uint32_t fg = PaletteRgb(cell.attr & 0x0F);
      // Bit 7 of the attribute is dropped: 0x9F gives background 1 and foreground 15.
      const uint32_t bg = PaletteRgb((cell.attr >> 4) & 0x07);
      // Cursor positions count from 1, the loops from 0.
      const bool cursor_here = show_cursor && row + 1 == cursor_row && col + 1 == cursor_col;
      for (int r = 0; r < 16; ++r) {
        uint8_t bits = kFont8x16[cell.ch * 16 + r];
        // The cursor fills the cell's bottom two rows with the foreground colour.
        if (cursor_here && r >= 14) bits = 0xFF;
        for (int b = 0; b < 8; ++b) image.set_rgb(col * 8 + b, row * 16 + r, (bits & (0x80 >> b)) ? fg : bg);
      }
    }
  }
  return image;
}

PixelImage RenderScreen(const Screen& screen, bool show_cursor) {
  if (!screen.graphics()) {
    return RenderTextPage(screen.page(screen.visible_page()), show_cursor && screen.cursor_visible(),
                          screen.visible_cursor_row(), screen.visible_cursor_col());
  }
  const int w = screen.width();
  const int h = screen.height();
  PixelImage image(w, h);
  const std::vector<uint8_t>& fb = screen.framebuffer();
  const bool mono = screen.mode() == 2;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t c = fb[static_cast<size_t>(y) * w + x];
      // In mode 2 any nonzero byte is white, whatever the palette holds.
      image.set_rgb(x, y, mono ? (c ? 0xFFFFFF : 0x000000) : PaletteRgb(c));
    }
  }
  return image;
}

}  // namespace platform
