#pragma once
// Bitmap fonts of the PC, in code page 437 order: one byte per pixel row,
// bit 7 = the leftmost pixel.  Generated at build time (tools/psf2cpp) from
// the console-data fonts; see tools/CMakeLists.txt.
#include <cstdint>

namespace platform {

// 8x8 cells: the graphics modes' text.
extern const uint8_t kFont8x8[256 * 8];
// 8x16 cells: the text mode's look (80x25 -> 640x400 pixels).
extern const uint8_t kFont8x16[256 * 16];

}  // namespace platform
