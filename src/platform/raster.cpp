#include "platform/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// The set-up works in 128 bits: with int ends the products of a length and
// a step count reach 2^65.  The inner loops stay in 64 bits.
__extension__ typedef __int128 Wide;

// a / b rounded down and up, for b > 0.
Wide FloorDiv(Wide a, Wide b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
Wide CeilDiv(Wide a, Wide b) { return -FloorDiv(-a, b); }

uint16_t RotateLeft(uint16_t v, int k) {
  k &= 15;
  return k == 0 ? v : static_cast<uint16_t>((v << k) | (v >> (16 - k)));
}

// The steps t of [lo, hi] at which a + s x t lies in [0, size).
inline void ClipSteps(int64_t a, int s, int64_t size, int64_t& lo, int64_t& hi) {
  if (s > 0) {
    lo = std::max<int64_t>(lo, -a);
    hi = std::min<int64_t>(hi, size - 1 - a);
  } else {
    lo = std::max<int64_t>(lo, a - (size - 1));
    hi = std::min<int64_t>(hi, a);
  }
}

// A line with both ends on the plane, in plain ints and a pointer: the
// curves' segments and the tics, a few pixels each, where the set-up counts
// as much as the pixels.
inline __attribute__((always_inline)) void OnPlaneLine(const Plane& plane, int x1, int y1, int x2, int y2, uint8_t colour, uint16_t style,
                 int& bit) {
  const ptrdiff_t w = plane.width;
  int dx = x2 - x1, dy = y2 - y1;
  ptrdiff_t sx = 1, sy = w;
  if (dx < 0) {
    dx = -dx;
    sx = -1;
  }
  if (dy < 0) {
    dy = -dy;
    sy = -w;
  }
  const bool x_major = dx >= dy;
  const int big = x_major ? dx : dy, small = x_major ? dy : dx;
  const ptrdiff_t along = x_major ? sx : sy, across = x_major ? sy : sx;
  const int first_bit = bit & 15;
  bit = (first_bit - (big + 1)) & 15;
  uint8_t* p = plane.pixels + y1 * w + x1;
  const int two_big = 2 * big, two_small = 2 * small;
  int rem = big;
  if (style == 0xFFFF) {
    if (small == 0 && x_major) {
      std::memset(sx > 0 ? p : p - big, colour, static_cast<size_t>(big) + 1);
      return;
    }
    if (x_major && small * 4 <= big && big >= 32) {
      // Long and shallow: each row's run at once.
      for (int n = big + 1;;) {
        const int run = std::min(n, (two_big - rem + two_small - 1) / two_small);
        std::memset(sx > 0 ? p : p - (run - 1), colour, static_cast<size_t>(run));
        n -= run;
        if (n == 0) return;
        p += along * run + across;
        rem += run * two_small - two_big;
      }
    }
    for (int n = big;; --n) {
      *p = colour;
      if (n == 0) return;
      p += along;
      rem += two_small;
      if (rem >= two_big) {
        rem -= two_big;
        p += across;
      }
    }
  }
  uint16_t pattern = RotateLeft(style, 15 - first_bit);
  for (int n = big;; --n) {
    if (pattern & 0x8000u) *p = colour;
    if (n == 0) return;
    pattern = RotateLeft(pattern, 1);
    p += along;
    rem += two_small;
    if (rem >= two_big) {
      rem -= two_big;
      p += across;
    }
  }
}

// A line with an end off the plane: clipped once, then drawn.
__attribute__((noinline)) void ClippedLine(const Plane& plane, int x1, int y1, int x2, int y2,
                                           uint8_t colour, uint16_t style, int& bit) {
  const int64_t dx = static_cast<int64_t>(x2) - x1;
  const int64_t dy = static_cast<int64_t>(y2) - y1;
  const int64_t adx = dx < 0 ? -dx : dx;
  const int64_t ady = dy < 0 ? -dy : dy;
  const bool x_major = adx >= ady;
  const int64_t big = x_major ? adx : ady;    // steps along the longer axis
  const int64_t small = x_major ? ady : adx;  // of them, steps along the shorter one
  const int sx = dx < 0 ? -1 : 1;
  const int sy = dy < 0 ? -1 : 1;
  const int first_bit = bit & 15;
  bit = static_cast<int>((first_bit - (big + 1)) & 15);
  const int64_t w = plane.width, h = plane.height;
  if (w <= 0 || h <= 0) return;

  // The steps t whose pixels lie on the plane: t0 .. t1, a contiguous
  // range, as both coordinates move one way only.  The shorter axis has
  // moved on by j(t) = floor((2 small t + big) / (2 big)) steps at step t
  // (0 or 1 more each step); rem is the remainder of that division.
  int64_t t0 = 0, t1 = big;
  int64_t j = 0, rem = big;
  const int64_t two_big = 2 * big, two_small = 2 * small;
  {
    const int64_t a1 = x_major ? x1 : y1, b1 = x_major ? y1 : x1;
    const int sa = x_major ? sx : sy, sb = x_major ? sy : sx;
    ClipSteps(a1, sa, x_major ? w : h, t0, t1);
    int64_t j_lo = 0, j_hi = small;  // steps along the shorter axis
    ClipSteps(b1, sb, x_major ? h : w, j_lo, j_hi);
    if (t0 > t1 || j_lo > j_hi) return;
    if (small > 0) {
      if (j_lo > 0) t0 = std::max<int64_t>(t0, static_cast<int64_t>(CeilDiv(Wide(two_big) * j_lo - big, two_small)));
      if (j_hi < small)
        t1 = std::min<int64_t>(t1, static_cast<int64_t>(CeilDiv(Wide(two_big) * j_hi + big, two_small)) - 1);
      if (t0 > t1) return;
    }
    if (big > 0 && t0 > 0) {
      const Wide num = Wide(two_small) * t0 + big;
      j = static_cast<int64_t>(num / two_big);
      rem = static_cast<int64_t>(num % two_big);
    }
  }
  const int64_t x = x1 + static_cast<int64_t>(sx) * (x_major ? t0 : j);
  const int64_t y = y1 + static_cast<int64_t>(sy) * (x_major ? j : t0);
  uint8_t* const px = plane.pixels;
  ptrdiff_t i = static_cast<ptrdiff_t>(y * w + x);
  const ptrdiff_t along = x_major ? sx : static_cast<ptrdiff_t>(sy * w);
  const ptrdiff_t across = x_major ? static_cast<ptrdiff_t>(sy * w) : sx;
  int64_t n = t1 - t0 + 1;

  if (style == 0xFFFF) {
    if (x_major && small * 4 <= big && big >= 32) {
      // Long and shallow: each row's run at once.
      for (;;) {
        int64_t run = n;
        if (small > 0) {
          const int64_t left = two_big - rem + two_small - 1;
          run = std::min<int64_t>(n, left < INT32_MAX ? static_cast<int32_t>(left) / static_cast<int32_t>(two_small)
                                                     : left / two_small);
        }
        uint8_t* const first = px + (sx > 0 ? i : i - (run - 1));
        if (run <= 16) {
          for (int64_t k = 0; k < run; ++k) first[k] = colour;
        } else {
          std::memset(first, colour, static_cast<size_t>(run));
        }
        n -= run;
        if (n == 0) break;
        i += along * run + across;
        rem += run * two_small - two_big;
      }
      return;
    }
    for (;;) {
      px[i] = colour;
      if (--n == 0) break;
      i += along;
      rem += two_small;
      if (rem >= two_big) {
        rem -= two_big;
        i += across;
      }
    }
    return;
  }

  // Styled: the pattern turned so that bit 15 belongs to the first pixel
  // shown.
  uint16_t pattern = RotateLeft(style, 15 - static_cast<int>((first_bit - t0) & 15));
  for (;;) {
    if (pattern & 0x8000u) px[i] = colour;
    if (--n == 0) break;
    pattern = RotateLeft(pattern, 1);
    i += along;
    rem += two_small;
    if (rem >= two_big) {
      rem -= two_big;
      i += across;
    }
  }
}

}  // namespace

void RasterLine(const Plane& plane, int x1, int y1, int x2, int y2, uint8_t colour,
                uint16_t style, int& bit) {
  const unsigned w = static_cast<unsigned>(plane.width), h = static_cast<unsigned>(plane.height);
  if (static_cast<unsigned>(x1) < w && static_cast<unsigned>(x2) < w && static_cast<unsigned>(y1) < h &&
      static_cast<unsigned>(y2) < h) {
    OnPlaneLine(plane, x1, y1, x2, y2, colour, style, bit);
  } else {
    ClippedLine(plane, x1, y1, x2, y2, colour, style, bit);
  }
}

void RasterSegments(const Plane& plane, const RasterSegment* segments, int n, uint8_t colour,
                    uint16_t style) {
  const unsigned w = static_cast<unsigned>(plane.width), h = static_cast<unsigned>(plane.height);
  for (const RasterSegment* s = segments; s != segments + n; ++s) {
    const uint16_t pattern = s->styled ? style : uint16_t{0xFFFF};
    int bit = 15;
    if (static_cast<unsigned>(s->x1) < w && static_cast<unsigned>(s->x2) < w &&
        static_cast<unsigned>(s->y1) < h && static_cast<unsigned>(s->y2) < h) {
      OnPlaneLine(plane, s->x1, s->y1, s->x2, s->y2, colour, pattern, bit);
    } else {
      ClippedLine(plane, s->x1, s->y1, s->x2, s->y2, colour, pattern, bit);
    }
  }
}

}  // namespace platform
