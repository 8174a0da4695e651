#pragma once
// Lines in a plane of one byte per pixel (the graphics framebuffer).
//
// A line from (x1, y1) to (x2, y2) sets, both ends included, the pixels of
// the step-by-step Bresenham trace: max(|dx|, |dy|) + 1 of them, one for
// each step along the longer axis, the shorter axis moving on at step t by
// floor((2 x short x t + long) / (2 x long)).  The line is clipped to the
// plane once, so that a segment reaching far off the plane costs only the
// pixels it shows; pixels off the plane are left out but still count for
// the style pattern.
#include <cstdint>

namespace platform {

struct Plane {
  uint8_t* pixels;  // width * height bytes, row by row
  int width;
  int height;
};

// Draws the line in the byte value `colour` with the 16-bit style pattern
// (bit 15 first; 0xFFFF solid).  `bit` is the pattern's position for the
// first pixel (15 .. 0); it is left at the position after the last pixel, so
// that the pattern runs on into the next line drawn (a box's sides).
void RasterLine(const Plane& plane, int x1, int y1, int x2, int y2, uint8_t colour,
                uint16_t style, int& bit);

// One line of a batch: solid, or in the batch's style pattern.
struct RasterSegment {
  int x1, y1, x2, y2;
  bool styled;
};

// Draws the lines of the batch in one colour, each as RasterLine draws it
// with its pattern starting at bit 15: the same pixels as n calls, without
// a call and a set-up per line (a curve is hundreds of short segments).
void RasterSegments(const Plane& plane, const RasterSegment* segments, int n, uint8_t colour,
                    uint16_t style);

}  // namespace platform
