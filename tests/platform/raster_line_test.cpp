// The line routine against a plain pixel-by-pixel trace: the same pixels,
// the same style pattern position afterwards, nothing written off the plane.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/raster.h"

namespace platform {
namespace {

// The plain trace: one Bresenham step at a time, every pixel checked
// against the plane.
void ReferenceLine(std::vector<uint8_t>& px, int w, int h, int x1, int y1, int x2, int y2,
                   uint8_t colour, uint16_t style, int& bit) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1;
  const int sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  for (;;) {
    if ((style & (1u << bit)) && x >= 0 && y >= 0 && x < w && y < h)
      px[static_cast<size_t>(y) * w + x] = colour;
    bit = bit == 0 ? 15 : bit - 1;
    if (x == x2 && y == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

// A plane with guard bytes before and after it.
struct GuardedPlane {
  static constexpr size_t kGuard = 4096;
  static constexpr uint8_t kGuardByte = 0xEE;
  int w, h;
  std::vector<uint8_t> bytes;
  GuardedPlane(int width, int height)
      : w(width), h(height) {
    const size_t size = static_cast<size_t>(width) * height;
    bytes.assign(kGuard, kGuardByte);
    bytes.resize(kGuard + size, 0);
    bytes.resize(kGuard * 2 + size, kGuardByte);
  }
  Plane plane() { return Plane{bytes.data() + kGuard, w, h}; }
  std::vector<uint8_t> pixels() const {
    return std::vector<uint8_t>(bytes.begin() + kGuard, bytes.end() - kGuard);
  }
  bool guards_intact() const {
    for (size_t i = 0; i < kGuard; ++i)
      if (bytes[i] != kGuardByte || bytes[bytes.size() - 1 - i] != kGuardByte) return false;
    return true;
  }
};

struct Segment {
  int x1, y1, x2, y2;
  uint16_t style;
  int bit;
};

std::string Describe(const Segment& s) {
  return "(" + std::to_string(s.x1) + "," + std::to_string(s.y1) + ")-(" + std::to_string(s.x2) + "," +
         std::to_string(s.y2) + ") style " + std::to_string(s.style) + " bit " + std::to_string(s.bit);
}

// Draws each segment into its own plane with both routines, and also all of
// them one after the other into one plane, the pattern position running on
// as along a box's sides.
void ExpectSameAsReference(int w, int h, const std::vector<Segment>& segments) {
  GuardedPlane all(w, h);
  std::vector<uint8_t> all_ref(static_cast<size_t>(w) * h, 0);
  int all_bit = 15, all_ref_bit = 15;
  int colour = 1;
  for (const Segment& s : segments) {
    GuardedPlane fast(w, h);
    std::vector<uint8_t> ref(static_cast<size_t>(w) * h, 0);
    int fast_bit = s.bit, ref_bit = s.bit;
    RasterLine(fast.plane(), s.x1, s.y1, s.x2, s.y2, 9, s.style, fast_bit);
    ReferenceLine(ref, w, h, s.x1, s.y1, s.x2, s.y2, 9, s.style, ref_bit);
    ASSERT_TRUE(fast.guards_intact()) << Describe(s);
    ASSERT_EQ(fast.pixels(), ref) << Describe(s);
    ASSERT_EQ(fast_bit, ref_bit) << Describe(s);

    colour = colour % 15 + 1;
    RasterLine(all.plane(), s.x1, s.y1, s.x2, s.y2, static_cast<uint8_t>(colour), s.style, all_bit);
    ReferenceLine(all_ref, w, h, s.x1, s.y1, s.x2, s.y2, static_cast<uint8_t>(colour), s.style, all_ref_bit);
  }
  EXPECT_TRUE(all.guards_intact());
  EXPECT_EQ(all.pixels(), all_ref);
  EXPECT_EQ(all_bit, all_ref_bit);
}

constexpr uint16_t kStyles[] = {0xFFFF, 0xAAAA, 0xF0F0, 0x7777, 0x8000, 0x0001, 0x0000, 0xFF00};

std::vector<Segment> RandomSegments(std::mt19937& rng, int count, int lo, int hi) {
  std::uniform_int_distribution<int> coord(lo, hi);
  std::uniform_int_distribution<int> pick(0, 2 * static_cast<int>(std::size(kStyles)) - 1);
  std::uniform_int_distribution<int> bit(0, 15);
  std::vector<Segment> out;
  for (int i = 0; i < count; ++i) {
    // Half of them solid, as the curves are.
    const int p = pick(rng);
    const uint16_t style = p < static_cast<int>(std::size(kStyles)) ? kStyles[p] : 0xFFFF;
    out.push_back({coord(rng), coord(rng), coord(rng), coord(rng), style, bit(rng)});
  }
  return out;
}

TEST(RasterLine, RandomSegmentsInsideAcrossAndOutsideTheClip) {
  struct Case {
    int w, h, lo, hi, count;
  };
  const Case cases[] = {
      {37, 23, 0, 22, 3000},       // both ends inside
      {37, 23, -40, 80, 6000},     // inside, across and wholly outside
      {640, 480, -700, 1400, 600}, // the graphics screen, ends far off it
      {1, 1, -5, 5, 800},          // a one-pixel plane
      {5, 300, -20, 320, 1500},    // tall and narrow
      {300, 5, -20, 320, 1500},    // wide and flat
  };
  std::mt19937 rng(20261224);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    ExpectSameAsReference(c.w, c.h, RandomSegments(rng, c.count, c.lo, c.hi));
  }
}

// Every octant and the lines between them, from ends inside and ends off
// the plane, with every starting pattern position.
TEST(RasterLine, EveryOctantAndEverySlope) {
  std::vector<Segment> segments;
  const int centres[][2] = {{20, 15}, {-6, 7}, {45, 33}, {3, -4}};
  for (const auto& c : centres) {
    for (int ex = -25; ex <= 25; ++ex) {
      for (int ey = -25; ey <= 25; ey += (std::abs(ex) == 25 ? 1 : 50)) {
        for (uint16_t style : {uint16_t{0xFFFF}, uint16_t{0xF0F0}}) {
          segments.push_back({c[0], c[1], c[0] + ex, c[1] + ey, style, (ex + ey + 64) % 16});
          segments.push_back({c[0], c[1], c[0] + ey, c[1] + ex, style, (ex * 3 + 80) % 16});
        }
      }
    }
  }
  ExpectSameAsReference(40, 30, segments);
}

// Shallow lines whose rows are filled as runs, with clipping in the middle
// of a run and at its ends.
TEST(RasterLine, ShallowRunsClippedAtAnyPoint) {
  std::vector<Segment> segments;
  for (int x1 = -12; x1 <= 4; ++x1)
    for (int dy = 0; dy <= 6; ++dy)
      for (int len : {17, 30, 41, 63}) {
        segments.push_back({x1, 2, x1 + len, 2 + dy, 0xFFFF, 15});
        segments.push_back({x1 + len, 2 + dy, x1, 2, 0xFFFF, 15});
        segments.push_back({x1 + len, -dy, x1, 7 + dy, 0xFFFF, 15});
      }
  ExpectSameAsReference(32, 8, segments);
}

// Ends tens of thousands of pixels away (a curve point far off its panel):
// only the visible pixels are worked, and they are still the trace's.
TEST(RasterLine, FarEndsGiveTheTraceWithinThePlane) {
  const std::vector<Segment> segments = {
      {300, 200, 310, 31000, 0xFFFF, 15},  {300, 200, 310, -31000, 0xFFFF, 15},
      {-30000, 5, 639, 470, 0xFFFF, 15},   {-30000, -29000, 31000, 30000, 0xAAAA, 3},
      {32767, 240, -32768, 241, 0xFFFF, 15}, {100, -32768, 101, 32767, 0x7777, 9},
      {-40000, -40000, -39000, -39999, 0xFFFF, 15},
  };
  ExpectSameAsReference(640, 480, segments);
}

// Ends near the limits of int: nothing is drawn off the plane, the visible
// part is the line's, and it does not take a step per pixel of its length.
TEST(RasterLine, EndsNearTheLimitsOfIntStayOnThePlane) {
  GuardedPlane p(64, 48);
  int bit = 15;
  RasterLine(p.plane(), -2000000000, 20, 2000000000, 20, 5, 0xFFFF, bit);
  RasterLine(p.plane(), 10, -2000000000, 11, 2000000000, 6, 0xFFFF, bit);
  EXPECT_TRUE(p.guards_intact());
  const std::vector<uint8_t> px = p.pixels();
  // The row is whole; the steep line crosses it with one pixel a row (its
  // step to column 11 falls at y = 0, half way along).
  for (int x = 0; x < 64; ++x) EXPECT_NE(px[20 * 64 + x], 0) << x;
  int column_pixels = 0;
  for (int y = 0; y < 48; ++y) column_pixels += (px[y * 64 + 10] == 6) + (px[y * 64 + 11] == 6);
  EXPECT_EQ(column_pixels, 48);
  EXPECT_EQ(px[0 * 64 + 11], 6);
}

// A batch draws what its lines drawn one call each would: each line's
// pattern from bit 15, the styled ones in the batch's pattern, the others
// solid; lines on, across and off the plane mixed, one-point lines among
// them.
TEST(RasterSegments, SameAsOneCallPerLine) {
  struct Case {
    int w, h, lo, hi, count;
  };
  const Case cases[] = {
      {64, 40, 0, 39, 400},        // both ends inside
      {64, 40, -30, 90, 400},      // inside, across and outside
      {640, 480, -700, 1400, 200}, // the graphics screen
      {7, 300, -5, 310, 300},      // tall and narrow: steep lines
  };
  std::mt19937 rng(1224);
  for (const Case& c : cases) {
    std::uniform_int_distribution<int> coord(c.lo, c.hi);
    std::uniform_int_distribution<int> near(-3, 3);
    std::uniform_int_distribution<int> kind(0, 3);
    for (uint16_t style : kStyles) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " style " + std::to_string(style));
      std::vector<RasterSegment> batch;
      for (int i = 0; i < c.count; ++i) {
        RasterSegment s{coord(rng), coord(rng), 0, 0, kind(rng) != 0};
        if (kind(rng) == 0) {  // one point
          s.x2 = s.x1;
          s.y2 = s.y1;
        } else if (kind(rng) == 0) {  // a short one, as a curve's
          s.x2 = s.x1 + near(rng);
          s.y2 = s.y1 + 6 * near(rng);
        } else {
          s.x2 = coord(rng);
          s.y2 = coord(rng);
        }
        batch.push_back(s);
      }
      GuardedPlane fast(c.w, c.h), plain(c.w, c.h);
      RasterSegments(fast.plane(), batch.data(), static_cast<int>(batch.size()), 11, style);
      for (const RasterSegment& s : batch) {
        int bit = 15;
        RasterLine(plain.plane(), s.x1, s.y1, s.x2, s.y2, 11, s.styled ? style : 0xFFFF, bit);
      }
      EXPECT_TRUE(fast.guards_intact());
      EXPECT_EQ(fast.pixels(), plain.pixels());
    }
  }
}

}  // namespace
}  // namespace platform
