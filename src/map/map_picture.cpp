/*
 * Draws a survey grid as a coloured map with survey lines, points, a colour bar and a scale bar,
 * on a text-mode style screen or into an RGB image. DrawMap takes the geometry from LayOut, turns
 * each pixel into a fraction from 0 to 1 of the grid's range through Place and Sample, and leaves
 * it to the canvas to make colours of fractions and inks. Later parts are painted over earlier
 * ones, so the order of drawing matters. Pixels count from 0, text rows and columns from 1, in
 * cells of 8 pixels.
 */
#include "map/map_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/fonts.h"
#include "platform/map_module.h"

namespace map {
namespace {

// The 16-colour screen's ramp, dark to light through the hues: blue, light
// blue, cyan, light cyan, green, light green, yellow, brown, light red, red.
constexpr std::array<int, 10> kScreenRamp{1, 9, 3, 11, 2, 10, 14, 6, 12, 4};

constexpr std::array<uint32_t, 9> kRampAnchors{0x440154, 0x472D7B, 0x3B528B, 0x2C728E, 0x21908C,
                                               0x27AD81, 0x5CC863, 0xAADC32, 0xFDE725};

int ScreenInk(Ink ink) {
  switch (ink) {
    case Ink::kBackground: return 0;
    case Ink::kText: return 15;
    case Ink::kFrame: return 7;
    case Ink::kLine: return 15;
    case Ink::kPoint: return 0;
    case Ink::kPointRim: return 15;
  }
  return 15;
}

uint32_t ImageInk(Ink ink) {
  switch (ink) {
    case Ink::kBackground: return 0xFFFFFF;
    case Ink::kText: return 0x000000;
    case Ink::kFrame: return 0x404040;
    case Ink::kLine: return 0xFFFFFF;
    case Ink::kPoint: return 0x000000;
    case Ink::kPointRim: return 0xFFFFFF;
  }
  return 0;
}

// The mark is compared in single precision because the grid holds floats; NaN and infinity count
// as no data too.
bool Valid(float v) { return v != static_cast<float>(platform::kGridNoData) && std::isfinite(v); }

// floor(v) for v well within the range of int.
inline int Floor(double v) {
  // The cast cuts toward zero, which is one too high for negative fractions: -0.3 becomes 0, then
  // -1.
  const int i = static_cast<int>(v);
  return i > v ? i - 1 : i;
}

// lround(v) for v from 0 up.
inline long RoundUp(double v) {
  // Halves go up: 2.5 gives 3 and 2.4 gives 2.
  const long i = static_cast<long>(v);
  return v - static_cast<double>(i) >= 0.5 ? i + 1 : i;
}

// Where a row (or column) of pictures falls between the grid's nodes: the
// node before it, the one after, the share of the one after, and the
// nearest node.
struct Between {
  int before, after, nearest;
  double share;
};

// With 5 nodes, f = 2.3 gives before 2, after 3, share 0.3 and nearest 2. Beyond the outer nodes
// the value is held: f = -0.5 gives node 0 with share 0, and f = 4.5 gives node 4 as both
// neighbours, so the share makes no difference.
Between Place(double f, int nodes) {
  Between b;
  b.before = std::clamp(Floor(f), 0, nodes - 1);
  b.after = std::min(b.before + 1, nodes - 1);
  b.share = std::clamp(f - b.before, 0.0, 1.0);
  b.nearest = std::clamp(static_cast<int>(std::lround(f)), 0, nodes - 1);
  return b;
}

// The grid's value between its nodes: bilinear between the four nodes
// around it, the nearest node's where one of them has no data.
bool Sample(const SurveyGrid& g, const Between& col, const Between& row, double& value) {
  const size_t nx = g.plan.nx;
  const float* r0 = &g.values[static_cast<size_t>(row.before) * nx];
  const float* r1 = &g.values[static_cast<size_t>(row.after) * nx];
  const float v00 = r0[col.before], v10 = r0[col.after], v01 = r1[col.before], v11 = r1[col.after];
  // One corner without data would spoil the whole blend, so all four have to be valid.
  if (Valid(v00) && Valid(v10) && Valid(v01) && Valid(v11)) {
    const double ax = col.share, ay = row.share;
    // Blends along the two rows first, then between them: corners 0 and 10 over 20 and 30, with
    // both shares 0.5, give 5 and 25, then 15.
    value = (v00 * (1 - ax) + v10 * ax) * (1 - ay) + (v01 * (1 - ax) + v11 * ax) * ay;
    return true;
  }
  const float v = g.values[static_cast<size_t>(row.nearest) * nx + static_cast<size_t>(col.nearest)];
  // The nearest node has no data either; the caller leaves this pixel unpainted.
  if (!Valid(v)) return false;
  value = v;
  return true;
}

// Bresenham's line in whole numbers, both ends included. dy is held negative, and both tests use
// the same e2, so one pass can step in x and y together: from (0,0) to (2,1) it paints (0,0),
// (1,1) and (2,1). The guard stops a line after 100000 pixels, so far-off ends cannot hold up the
// drawing for long.
void LinePixels(Canvas& c, int x0, int y0, int x1, int y1, Ink ink) {
  const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (int guard = 0; guard < 100000; ++guard) {
    c.Pixel(x0, y0, ink);
    if (x0 == x1 && y0 == y1) break;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

// The corners belong to the frame, so callers pass coordinates one pixel outside the area to be
// framed.
void Rect(Canvas& c, int x0, int y0, int x1, int y1, Ink ink) {
  LinePixels(c, x0, y0, x1, y0, ink);
  LinePixels(c, x1, y0, x1, y1, ink);
  LinePixels(c, x1, y1, x0, y1, ink);
  LinePixels(c, x0, y1, x0, y0, ink);
}

void Centred(Canvas& c, int row, const std::string& text, Ink ink) {
  // On a canvas 640 pixels wide there are 80 columns, and a text of 20 characters starts in column
  // 31. Longer texts lose their end.
  const int cols = c.width() / 8;
  std::string t = text.size() > static_cast<size_t>(cols) ? text.substr(0, static_cast<size_t>(cols)) : text;
  c.Text(row, (cols - static_cast<int>(t.size())) / 2 + 1, t, ink);
}

}  // namespace

uint32_t RampRgb(double t) {
  // The anchors' red, green and blue as numbers.
  static const auto channels = [] {
    std::array<std::array<double, 3>, kRampAnchors.size()> c{};
    for (size_t i = 0; i < kRampAnchors.size(); ++i) {
      c[i] = {static_cast<double>((kRampAnchors[i] >> 16) & 0xFF), static_cast<double>((kRampAnchors[i] >> 8) & 0xFF),
              static_cast<double>(kRampAnchors[i] & 0xFF)};
    }
    return c;
  }();
  // A value that is not finite is made 0 first, since clamp would let NaN through to the index
  // below.
  t = std::clamp(std::isfinite(t) ? t : 0.0, 0.0, 1.0);
  const double f = t * (kRampAnchors.size() - 1);
  // Held to the last pair of anchors, so t = 1 gives f = 8, i = 7 and a = 1 instead of reading
  // past the end. t = 0.5 falls exactly on anchor 4.
  const size_t i = std::min(static_cast<size_t>(f), kRampAnchors.size() - 2);
  const double a = f - static_cast<double>(i);
  const std::array<double, 3>&p = channels[i], &q = channels[i + 1];
  // Each blend lies between two channel values, so it stays within 0 to 255 and does not spill
  // into its neighbour's bits.
  return static_cast<uint32_t>(RoundUp(p[0] + (q[0] - p[0]) * a)) << 16 |
         static_cast<uint32_t>(RoundUp(p[1] + (q[1] - p[1]) * a)) << 8 |
         static_cast<uint32_t>(RoundUp(p[2] + (q[2] - p[2]) * a));
}

// ---- the canvases

void Canvas::RampRow(int x, int y, const double* t, const uint8_t* paint, int n) {
  for (int i = 0; i < n; ++i) {
    // Pixels with a paint of 0 keep what is already on the canvas.
    if (paint[i]) RampPixel(x + i, y, t[i]);
  }
}

void Canvas::Fill(Ink ink) {
  for (int y = 0; y < height(); ++y) {
    for (int x = 0; x < width(); ++x) Pixel(x, y, ink);
  }
}

void ScreenCanvas::RampPixel(int x, int y, double t) {
  if (screen_.mode() == 2) {
    // Two colours: the share of lit pixels tells the value (ordered
    // dithering over 4 x 4 pixels, 17 levels).
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // The added 0.5 makes both ends exact: t = 0 lights no pixel of a 4 x 4 block, t = 1 all 16,
    // and t = 0.5 the eight with thresholds 0 to 7.
    screen_.PSet(x, y, t * 16 > kBayer[y & 3][x & 3] + 0.5 ? 1 : 0);
    return;
  }
  // t = 0.37 falls in band 3, colour 11; t = 1 would give band 10 and is held to 9.
  const int band = std::clamp(static_cast<int>(t * kScreenRamp.size()), 0, static_cast<int>(kScreenRamp.size()) - 1);
  screen_.PSet(x, y, kScreenRamp[static_cast<size_t>(band)]);
}

void ScreenCanvas::Pixel(int x, int y, Ink ink) { screen_.PSet(x, y, ScreenInk(ink)); }

void ScreenCanvas::Text(int row, int col, const std::string& text, Ink ink) {
  if (row < 1 || row > screen_.text_rows() || col < 1 || col > 80) return;
  // The screen's colours are put back afterwards, so drawing does not change the caller's.
  const int fg = screen_.foreground(), bg = screen_.background();
  screen_.SetColour(ScreenInk(ink), 0);
  screen_.Locate(row, col);
  // Cut at column 80: a text from column 78 keeps three characters.
  screen_.Print(text.substr(0, static_cast<size_t>(81 - col)));
  screen_.SetColour(fg, bg);
}

// 0 means there are no separate bands, and DrawMap then leaves the bar's values unrounded.
int ScreenCanvas::RampSteps() const { return screen_.mode() == 2 ? 0 : static_cast<int>(kScreenRamp.size()); }

void ImageCanvas::RampPixel(int x, int y, double t) {
  if (x >= 0 && y >= 0 && x < image_.width && y < image_.height) image_.set_rgb(x, y, RampRgb(t));
}

void ImageCanvas::RampRow(int x, int y, const double* t, const uint8_t* paint, int n) {
  if (y < 0 || y >= image_.height) return;
  // With x = -3 the loop starts at i = 3, which lands in column 0, so t and paint stay in step
  // with the pixels. Clipping here spares a test for each pixel.
  for (int i = std::max(0, -x); i < n && x + i < image_.width; ++i) {
    if (!paint[i]) continue;
    const uint32_t rgb = RampRgb(t[i]);
    // Rows follow each other from the top, four bytes to a pixel.
    uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * image_.width + static_cast<size_t>(x + i)) * 4];
    p[0] = static_cast<uint8_t>(rgb >> 16), p[1] = static_cast<uint8_t>(rgb >> 8), p[2] = static_cast<uint8_t>(rgb);
    p[3] = 0xFF;
  }
}

void ImageCanvas::Fill(Ink ink) {
  const uint32_t rgb = ImageInk(ink);
  const uint8_t px[4] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), 0xFF};
  // The bound is written as i + 4 so that an empty image writes nothing.
  for (size_t i = 0; i + 4 <= image_.rgba.size(); i += 4) std::memcpy(&image_.rgba[i], px, 4);
}

void ImageCanvas::Pixel(int x, int y, Ink ink) {
  if (x >= 0 && y >= 0 && x < image_.width && y < image_.height) image_.set_rgb(x, y, ImageInk(ink));
}

void ImageCanvas::Text(int row, int col, const std::string& text, Ink ink) {
  const uint32_t fg = ImageInk(ink);
  for (size_t i = 0; i < text.size(); ++i) {
    const int x0 = (col - 1 + static_cast<int>(i)) * 8, y0 = (row - 1) * 8;
    // The cast keeps characters above 127 from becoming negative indexes. A glyph is eight bytes,
    // one for each row, with the highest bit at the left.
    const uint8_t* glyph = &platform::kFont8x8[static_cast<uint8_t>(text[i]) * 8];
    for (int gy = 0; gy < 8; ++gy) {
      for (int gx = 0; gx < 8; ++gx) {
        const int x = x0 + gx, y = y0 + gy;
        // Clipped by pixel, so a character partly outside the image still shows its inner part.
        if (x < 0 || y < 0 || x >= image_.width || y >= image_.height) continue;
        // Text goes on the paper's white, as on the screen on its black.
        image_.set_rgb(x, y, (glyph[gy] & (0x80 >> gx)) ? fg : ImageInk(Ink::kBackground));
      }
    }
  }
}

// ---- layout and numbers

MapLayout LayOut(const GridPlan& plan, int width, int height) {
  MapLayout l;
  // Pixels kept free around the map: the right margin holds the colour bar and its labels, the top
  // the titles, the bottom the scale bar. A 640 x 480 canvas leaves 512 x 384 for the map.
  constexpr int kLeft = 16, kTop = 48, kRight = 112, kBottom = 48;
  const int avail_w = std::max(16, width - kLeft - kRight);
  const int avail_h = std::max(16, height - kTop - kBottom);
  const double gw = plan.cell * plan.nx, gh = plan.cell * plan.ny;
  // One scale, in pixels per metre, for both directions keeps the map's proportions. A 500 x 200 m
  // grid in 512 x 384 pixels gets min(1.024, 1.92) = 1.024 and a map of 512 x 205.
  l.scale = std::min(avail_w / gw, avail_h / gh);
  l.map_w = std::clamp(static_cast<int>(std::lround(gw * l.scale)), 1, avail_w);
  l.map_h = std::clamp(static_cast<int>(std::lround(gh * l.scale)), 1, avail_h);
  l.map_x = kLeft + (avail_w - l.map_w) / 2;
  l.map_y = kTop + (avail_h - l.map_h) / 2;
  l.bar_w = 16;
  l.bar_x = width - kRight + 16;
  l.bar_y = kTop + 8;
  l.bar_h = std::max(8, avail_h - 16);
  // The text column that starts at least one pixel beyond the bar's four-pixel tick marks; for
  // bar_x = 544 it is 72.
  l.label_col = (l.bar_x + l.bar_w + 8) / 8 + 1;
  l.scale_row = (l.map_y + l.map_h) / 8 + 4;
  return l;
}

double ScaleBarLength(double longest) {
  // Written as a negation so that NaN gives 0 too.
  if (!(longest > 0)) return 0;
  const double p = std::pow(10.0, std::floor(std::log10(longest)));
  // The largest of 5, 2 or 1 times a power of ten that fits: for 37, p is 10, 50 is too long, and
  // 20 is returned.
  for (double m : {5.0, 2.0, 1.0}) {
    if (m * p <= longest) return m * p;
  }
  // Reached when rounding in log10 or pow leaves p just above longest.
  return p;
}

std::vector<double> BarTicks(double low, double high, int most) {
  // Two entries even when both ends are equal, because DrawMap reads ticks[0] and ticks[1].
  if (!(high > low) || most < 2) return {low, high};
  const double raw = (high - low) / (most - 1);
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  // Stays in force when raw is more than 5 * p: a raw step of 7 becomes 10.
  double step = 10 * p;
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * p >= raw) {
      step = m * p;
      break;
    }
  }
  std::vector<double> ticks;
  // Starts at the first multiple of step not below low: 3 to 47 with most = 5 gives raw 11, step
  // 20 and ticks 20 and 40. The small allowance keeps a last tick that repeated adding has pushed
  // just past high.
  for (double v = std::ceil(low / step) * step; v <= high + step * 1e-9; v += step) {
    // Rounding left over near zero would otherwise show up as a tiny number or a minus sign.
    ticks.push_back(std::fabs(v) < step * 1e-9 ? 0.0 : v);
  }
  // Fewer than two round values: the ends themselves.
  if (ticks.size() < 2) ticks = {low, high};
  return ticks;
}

std::string TickText(double value, double step) {
  // As many decimals as the step has (to a thousandth of itself: the
  // readings are single precision).
  step = std::fabs(step);
  int decimals = 0;
  // Counts how often the step must be multiplied by ten to come out whole, at most four times:
  // 0.25, 2.5, 25 gives two decimals.
  for (double scaled = step; decimals < 4 && std::fabs(scaled - std::round(scaled)) > 1e-3 * std::max(1.0, scaled);
       scaled *= 10) {
    ++decimals;
  }
  return NumberText(value, decimals);
}

// ---- the picture

void DrawMap(Canvas& c, const MapPicture& pic) {
  const SurveyGrid& g = *pic.grid;
  const GridPlan& s = g.plan;
  c.Fill(Ink::kBackground);
  const MapLayout l = LayOut(s, c.width(), c.height());
  const double range = g.high > g.low ? g.high - g.low : 0;
  // A grid with a single value has no range to divide by, so it takes the middle of the ramp.
  auto fraction = [&](double v) { return range > 0 ? (v - g.low) / range : 0.5; };

  // The colour map: each pixel's place between the nodes, the columns'
  // worked out once for every row.
  const auto node_place = [&](double world, double origin, double sign, int nodes) {
    // A node's value belongs to the middle of its cell, hence the 0.5: half a cell in from the
    // edge gives exactly 0. The sign is -1 for rows, which count downward from y_max.
    return Place(sign * (world - origin) / s.cell - 0.5, nodes);
  };
  std::vector<Between> columns(static_cast<size_t>(l.map_w));
  for (int px = 0; px < l.map_w; ++px) {
    columns[static_cast<size_t>(px)] = node_place(s.x_min + (px + 0.5) / l.scale, s.x_min, 1, static_cast<int>(s.nx));
  }
  std::vector<double> t(static_cast<size_t>(l.map_w));
  std::vector<uint8_t> paint(static_cast<size_t>(l.map_w));
  for (int py = 0; py < l.map_h; ++py) {
    const Between row = node_place(s.y_max - (py + 0.5) / l.scale, s.y_max, -1, static_cast<int>(s.ny));
    for (int px = 0; px < l.map_w; ++px) {
      double v = 0;
      // Without data v stays 0, but paint is 0 as well, so that fraction is not drawn.
      paint[static_cast<size_t>(px)] = Sample(g, columns[static_cast<size_t>(px)], row, v);
      t[static_cast<size_t>(px)] = fraction(v);
    }
    c.RampRow(l.map_x, l.map_y + py, t.data(), paint.data(), l.map_w);
  }
  Rect(c, l.map_x - 1, l.map_y - 1, l.map_x + l.map_w, l.map_y + l.map_h, Ink::kFrame);

  // The survey lines, then their points on top.
  auto to_px = [&](const MapPoint& p, int& x, int& y) {
    // Rounded down, not toward zero, so a point just left of the map lands outside it and not in
    // its first column.
    x = l.map_x + static_cast<int>(std::floor((p.x - s.x_min) * l.scale));
    y = l.map_y + static_cast<int>(std::floor((s.y_max - p.y) * l.scale));
  };
  const std::vector<MapPoint>& pts = *pic.points;
  for (size_t i = 1; i < pts.size(); ++i) {
    // Joins neighbours of the same survey line only, and leaves a gap where a new segment starts.
    if (pts[i].line != pts[i - 1].line || pts[i].segment_start) continue;
    int x0, y0, x1, y1;
    to_px(pts[i - 1], x0, y0);
    to_px(pts[i], x1, y1);
    LinePixels(c, x0, y0, x1, y1, Ink::kLine);
  }
  for (const MapPoint& p : pts) {
    int x, y;
    to_px(p, x, y);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) c.Pixel(x + dx, y + dy, Ink::kPoint);
    }
  }

  // The colour bar: highest value at the top.
  const int steps = c.RampSteps();
  for (int y = 0; y < l.bar_h; ++y) {
    double t = 1.0 - (y + 0.5) / l.bar_h;
    // Moves t to the middle of its band, so the bar shows exactly the canvas's colours with no
    // rounding trouble at their edges: with 10 steps 0.37 becomes 0.35.
    if (steps > 0) t = (std::floor(t * steps) + 0.5) / steps;
    for (int x = 0; x < l.bar_w; ++x) c.RampPixel(l.bar_x + x, l.bar_y + y, t);
  }
  Rect(c, l.bar_x - 1, l.bar_y - 1, l.bar_x + l.bar_w, l.bar_y + l.bar_h, Ink::kFrame);
  c.Text(l.bar_y / 8 - 1, l.bar_x / 8 - 1, ComponentUnit(pic.component), Ink::kText);
  // About one tick for every 40 pixels of the bar, between 2 and 11.
  const std::vector<double> ticks = BarTicks(g.low, g.high, std::clamp(l.bar_h / 40, 2, 11));
  double step = ticks[1] - ticks[0];
  if (step == 0) step = ticks[0] != 0 ? ticks[0] : 1;  // one value: as many decimals as it has
  int last_row = -1;
  for (double v : ticks) {
    const int y = l.bar_y + static_cast<int>(std::lround((1.0 - fraction(v)) * (l.bar_h - 1)));
    for (int x = 0; x < 4; ++x) c.Pixel(l.bar_x + l.bar_w + 1 + x, y, Ink::kFrame);
    const int row = y / 8 + 1;
    // Two ticks can fall in one text row; both get their mark, but only the first its label.
    if (row == last_row) continue;
    c.Text(row, l.label_col, TickText(v, step), Ink::kText);
    last_row = row;
  }

  // The scale bar under the map, in the survey's metres.
  const double metres = ScaleBarLength(0.4 * l.map_w / l.scale);
  if (metres > 0) {
    const int len = std::max(1, static_cast<int>(std::lround(metres * l.scale)));
    // Puts the left end in the middle of a text cell, so the "0" stands centred below it: map_x =
    // 16 gives x0 = 20, inside column 3.
    const int x0 = ((l.map_x + 7) / 8) * 8 + 4, y0 = (l.scale_row - 2) * 8 + 2;
    for (int y = y0; y < y0 + 4; ++y) {
      // The two halves get different inks, which marks the middle of the length.
      for (int x = x0; x <= x0 + len; ++x) c.Pixel(x, y, (x - x0) * 2 < len ? Ink::kText : Ink::kFrame);
    }
    for (int y = y0 - 3; y < y0 + 4; ++y) c.Pixel(x0, y, Ink::kText), c.Pixel(x0 + len, y, Ink::kText);
    const std::string label = NumberText(metres, -1) + " m";
    c.Text(l.scale_row, x0 / 8 + 1, "0", Ink::kText);
    const int end_col = (x0 + len) / 8 + 1 - static_cast<int>(label.size()) / 2;
    // Centred under the right end, but moved right on a short bar so that a blank column stays
    // after the "0".
    c.Text(l.scale_row, std::max(x0 / 8 + 3, end_col), label, Ink::kText);
  }

  Centred(c, 2, pic.title, Ink::kText);
  Centred(c, 4, pic.method, Ink::kText);
  if (!pic.hint.empty()) Centred(c, c.height() / 8, pic.hint, Ink::kText);
}

}  // namespace map
