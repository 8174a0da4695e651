// DrawCurve against the same curve drawn one screen call a point: the
// plain form of the drawing (PSet for a point the pen comes down at, LineTo
// from the last point drawn, Line for markers and comment stars), over many
// generated curves with every kind of point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "drawing/drawing_rules.h"
#include "platform/screen.h"
#include "plot/plot_render.h"
#include "store/survey_store.h"

namespace plottest {
namespace {

// Draws a curve in the simplest way, one screen call after another, as the yardstick for
// plot::DrawCurve. For each generated line both functions draw on screens of their own with the
// same settings, and then the adjusted station ranges and the whole framebuffers must agree. The
// loop carries a pen state from point to point and relies on the last point that Screen remembers,
// so the order of its calls is part of the expected result. Station bounds are passed by reference
// and come back clipped to the plot range.
void PlainCurve(platform::Screen& scr, const store::SurveyStore& s, int line,
                float store::SurveyPoint::*values, float station_scale, float scale, float axis_from,
                int bottom, float style, int colour, int16_t markers, int16_t gaps,
                float& station_from, float& station_to) {
  // Equal bounds ask for the whole plot range, and reversed ones are swapped. With a plot range of
  // 0 to 120, 90 and 30 become 30 to 90.
  if (station_from == station_to) {
    station_from = s.PlotStationFrom;
    station_to = s.PlotStationTo;
  } else if (station_from > station_to) {
    std::swap(station_from, station_to);
  }
  station_from = std::max(station_from, s.PlotStationFrom);
  station_to = std::min(station_to, s.PlotStationTo);
  auto inside = [&](float station) { return station_from <= station && station <= station_to; };
  const uint16_t pattern = drawing::StylePattern(style);
  const int last = s.Line[line].LinePointRange[2];
  std::array<int, 200> stars{};
  int star_count = 0;
  int x = 0, y = 0;
  bool have_y = false;
  int i = s.Line[line].LinePointRange[1];
  while (i <= last) {
    // Comment markers met before the first point inside the range are passed over here, so they
    // get no star.
    while (i <= last &&
           (s.Point[i].PointFlag == store::kCommentMarkerFlag || !inside(s.Point[i].Station)))
      ++i;
    if (i > last) break;
    bool pen_up = true;
    bool first = true;
    for (; i <= last; ++i) {
      const store::SurveyPoint& p = s.Point[i];
      if (p.PointFlag == store::kCommentMarkerFlag) {
        // A comment takes the x of the last point inside the range, even one whose value was
        // skipped. The star itself has to wait, since drawing it now would move the last point in
        // the middle of the curve.
        if (star_count < 200) stars[static_cast<size_t>(star_count++)] = x;
        continue;
      }
      if (!inside(p.Station)) {
        // The line pattern may have left the last pixel blank, so it is set outright when the
        // curve leaves the range. The outer loop then looks for the next point inside.
        if (have_y) scr.PSet(x, y, colour);
        ++i;
        break;
      }
      // The distance is counted from the plot's start and not from station_from, so a narrower
      // range hides parts of the curve without shifting the rest.
      x = drawing::Nearest((p.Station - s.PlotStationFrom) * station_scale) + plot::kPlotLeftX;
      const float v = p.*values;
      if (v > store::kSkippedAbove) {
        pen_up = true;
        continue;
      }
      const float offset = (v - axis_from) * scale;
      // The test is written as "not less than" so that NaN is passed over too, as comparisons with
      // NaN are false. The pen state stays as it is, so the next point can be joined across the
      // gap, unlike after a skipped value.
      if (!(std::fabs(static_cast<float>(bottom) - offset) < 31000.0f)) continue;
      y = bottom - drawing::Nearest(offset);
      have_y = true;
      if (p.PointFlag == 2 || p.PointFlag == 3) pen_up = drawing::PenUpAtSegmentStart(s, i, first, gaps);
      if (pen_up) {
        scr.PSet(x, y, colour);
      } else {
        scr.LineTo(x, y, colour, pattern);
      }
      if ((p.PointFlag == 1 || p.PointFlag == 3) && markers == 1) {
        scr.Line(x, bottom - 5, x, bottom - 10, colour);
        scr.Line(x - 2, bottom - 7, x, bottom - 5, colour);
        scr.Line(x, bottom - 5, x + 2, bottom - 7, colour);
        // The marker's lines have moved the last point to the arrow. Setting the curve's pixel
        // again brings it back, or the next LineTo would start from the arrow.
        scr.PSet(x, y, colour);
      }
      pen_up = false;
      first = false;
    }
  }
  for (int n = 0; n < star_count; ++n) {
    const int sx = stars[static_cast<size_t>(n)];
    scr.Line(sx, bottom - 5, sx, bottom - 9, colour);
    scr.Line(sx - 2, bottom - 5, sx + 2, bottom - 9, colour);
    scr.Line(sx - 2, bottom - 9, sx + 2, bottom - 5, colour);
    scr.Line(sx - 2, bottom - 7, sx + 2, bottom - 7, colour);
  }
}

// A line of `count` points from a station that walks on by 0 to 12 (now
// and then backwards), values mostly within the panel, some skipped, some
// far off it, flags of every kind and comment markers among them.
int GeneratedLine(store::SurveyStore& s, std::mt19937& rng, int count) {
  const int line = ++s.LineCount;
  store::ProfileLine& l = s.Line[line];
  l.LineName = "G" + std::to_string(line);
  l.LineComponent = 'B';
  // Points are numbered from 1 and the range includes both ends, so the new line begins just after
  // the last point in use.
  l.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
  std::uniform_int_distribution<int> step(-2, 12);
  std::uniform_int_distribution<int> kind(0, 39);
  std::uniform_real_distribution<float> value(-20.0f, 140.0f);
  float station = static_cast<float>(step(rng)) * 3.0f - 10.0f;
  for (int i = 0; i < count; ++i) {
    store::SurveyPoint& p = s.Point[++s.PointCount];
    station += static_cast<float>(step(rng)) * 0.75f;
    p.Station = station;
    p.Cond = value(rng);
    p.Inph = value(rng);
    const int k = kind(rng);
    // Of the 40 equally likely values, 0 to 2 give flags 1 to 3 and 3 gives a comment marker, so
    // about one point in ten has a flag. Values 4 to 8 spoil a reading instead.
    p.PointFlag = k < 3 ? static_cast<int16_t>(k + 1) : k == 3 ? store::kCommentMarkerFlag : 0;
    if (k == 4) p.Cond = 9000.0f;                       // skipped
    if (k == 5) p.Inph = 9000.0f;
    if (k == 6) p.Cond = i % 2 ? 2.0e6f : -2.0e6f;      // far off the panel
    if (k == 7) p.Cond = std::nanf("");
    if (k == 8) p.Cond = 1.0e5f;                        // off the screen, not far
  }
  l.LinePointRange[2] = s.PointCount;
  return line;
}

TEST(CurveDrawing, SameAsOneScreenCallAPoint) {
  auto store = std::make_unique<store::SurveyStore>();
  store::SurveyStore& s = *store;
  store::ResetStore(s);
  s.PlotStationFrom = 0;
  s.PlotStationTo = 120;
  // The fixed seed repeats the same raw numbers on each run, so a curve number in a failure
  // message can be found again with the same library.
  std::mt19937 rng(24122026);
  const float styles[] = {-1.0f, -21846.0f, -3856.0f, 30583.0f, 1.0f};
  const int modes[] = {12, 9, 2};
  std::uniform_int_distribution<int> count(1, 90);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  std::uniform_real_distribution<float> window(-20.0f, 140.0f);
  for (int n = 0; n < 600; ++n) {
    // A line adds at most 90 points, so the store is emptied while there is still room for one.
    // The reset is followed by setting the plot range again.
    if (s.PointCount > store::kMaxPoints - 100 || s.LineCount >= store::kLineSlots - 1) {
      store::ResetStore(s);
      s.PlotStationFrom = 0;
      s.PlotStationTo = 120;
    }
    const int line = GeneratedLine(s, rng, count(rng));
    // One random number is split by division into all the settings. For 100 the mode is modes[1] =
    // 9, the style styles[3], gaps and markers are 0, Inph is drawn and bottom is 8.
    const int r = pick(rng);
    const int mode = modes[r % 3];
    const float style = styles[(r / 3) % 5];
    const int16_t gaps = static_cast<int16_t>((r / 15) % 3);
    const int16_t markers = static_cast<int16_t>((r / 45) % 2);
    const bool cond = (r / 90) % 2 == 0;
    const int bottom = 8 + (r / 180) % 200;
    const float scale = 0.2f + static_cast<float>((r / 36000) % 7) * 0.6f;
    float from = 0, to = 0;
    // About a third of the curves get a range of their own, in either order and partly outside the
    // plot. The others keep 0 and 0, which stands for the whole range.
    if ((r / 7) % 3 == 0) {
      from = window(rng);
      to = window(rng);
    }
    SCOPED_TRACE("curve " + std::to_string(n) + " mode " + std::to_string(mode) + " style " +
                 std::to_string(style) + " gaps " + std::to_string(gaps) + " markers " +
                 std::to_string(markers) + " window " + std::to_string(from) + ".." +
                 std::to_string(to));
    platform::Screen fast, plain;
    ASSERT_TRUE(fast.SetMode(mode));
    ASSERT_TRUE(plain.SetMode(mode));
    // Both functions change their bounds, so each needs its own copies.
    float fast_from = from, fast_to = to, plain_from = from, plain_to = to;
    const auto values = cond ? &store::SurveyPoint::Cond : &store::SurveyPoint::Inph;
    plot::DrawCurve(fast, s, line, values, 4.9f, scale, 10.0f, bottom, style, 5, markers, gaps,
                    fast_from, fast_to);
    PlainCurve(plain, s, line, values, 4.9f, scale, 10.0f, bottom, style, 5, markers, gaps,
               plain_from, plain_to);
    EXPECT_EQ(fast_from, plain_from);
    EXPECT_EQ(fast_to, plain_to);
    // The last point drawn is where a line from it starts.
    fast.LineTo(0, 0, 14);
    plain.LineTo(0, 0, 14);
    // A difference ends the test at once, and the trace names the curve and its settings.
    ASSERT_EQ(fast.framebuffer(), plain.framebuffer());
  }
}

}  // namespace
}  // namespace plottest
