/*
 * Draws the profile plot: stacked panels with curves, tics, grid lines and labels, and the key bar
 * above them. DrawPanels works out the panel height and the pixel scales, stores them in
 * PlotState, then walks the panel lines, drawing each shown line's curves with DrawCurve and
 * closing every panel with DrawPanelAxes. The scales must therefore be set before any axis is
 * drawn. Curves and tics pass through a LinePen, which collects segments of one colour and sends
 * them to the screen in batches, so it has to be flushed before anything else is drawn over them.
 */
#include "plot/plot_render.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "drawing/drawing_rules.h"
#include "ui/numtext.h"

namespace plot {
namespace {

constexpr int kAxisColour = 7;
// Size of the fixed star array in DrawCurve; comment markers beyond this number on one curve are
// not drawn.
constexpr int kMaxStars = 200;
// A tic series with more tics than this on its axis would be a solid band:
// it is left out, as is a series with an increment of 0.
constexpr double kMaxTics = 10000;
// Curve points whose pixel row would lie this far from row 0 are left out.
constexpr float kFarRow = 31000.0f;

// Calls visit(d) for the multiples d = n x step, n = 0, 1, 2, ..., from 0
// towards `end` until d passes it (d > end for a positive step, d < end for
// a negative one).  The multiples between 0 and `start` (on the step's
// side of 0) lie outside the caller's range and are skipped unvisited.
template <typename Visit>
void ForEachTic(float step, float end, float start, Visit visit) {
  if (!(step != 0.0f) || !std::isfinite(step)) return;
  const double last = std::floor(static_cast<double>(end) / step);
  double first = 0;
  const double to_start = static_cast<double>(start) / step;
  // The walk starts up to two steps before start so that rounding cannot lose the first tic;
  // callers must therefore filter out values before their range. With step 10, start 25 and end
  // 45, first is 2 - 1 = 1 and the visits are 10, 20, 30 and 40.
  if (to_start > 1) first = std::floor(to_start) - 1;
  const double count = last - first;
  if (!std::isfinite(count) || count > kMaxTics) return;
  // The two extra steps allow for rounding in last. Normally the break below ends the loop when d
  // passes end.
  const int steps = static_cast<int>(std::max(count, 0.0)) + 2;
  for (int i = 0; i <= steps; ++i) {
    // Each tic is multiplied out afresh rather than added to the last one, so rounding errors do
    // not build up along the axis.
    const float d = static_cast<float>(first + i) * step;
    if (step > 0 ? d > end : d < end) break;
    visit(d);
  }
}

// Lines of one colour, gathered and handed to the screen a batch at a time
// (a curve's segments, markers and stars; a panel's tics and grid lines):
// in one colour the order they are drawn in does not change the picture.
// Whatever else draws meanwhile (text) flushes the pen first.
class LinePen {
 public:
  LinePen(platform::Screen& scr, int colour, uint16_t pattern)
      : scr_(scr), colour_(colour), pattern_(pattern) {}
  // A copy would hold the same pending segments and its destructor would draw them a second time.
  LinePen(const LinePen&) = delete;
  LinePen& operator=(const LinePen&) = delete;
  ~LinePen() { Flush(); }

  // A segment of zero length: it lights one pixel and sets the point from which the next To
  // starts.
  void Dot(int x, int y) { Add(x, y, x, y, false); }
  // Styled, from the last point drawn.
  void To(int x, int y) { Add(last_x_, last_y_, x, y, true); }
  void Solid(int x1, int y1, int x2, int y2) { Add(x1, y1, x2, y2, false); }
  void Flush() {
    scr_.Segments(batch_.data(), n_, colour_, pattern_);
    n_ = 0;
  }

 private:
  void Add(int x1, int y1, int x2, int y2, bool styled) {
    if (n_ == kBatch) Flush();
    // Every kind of segment moves the last point, Solid included. Code that draws a symbol in the
    // middle of a curve must return to the curve with Dot before the next To.
    batch_[static_cast<size_t>(n_++)] = platform::RasterSegment{x1, y1, x2, y2, styled};
    last_x_ = x2;
    last_y_ = y2;
  }
  static constexpr int kBatch = 512;
  platform::Screen& scr_;
  const int colour_;
  const uint16_t pattern_;
  int n_ = 0;
  int last_x_ = 0, last_y_ = 0;
  std::array<platform::RasterSegment, kBatch> batch_;
};

void Line(platform::Screen& scr, int x1, int y1, int x2, int y2, int colour) {
  scr.Line(x1, y1, x2, y2, colour);  // solid
}

// Text over the lines gathered so far: they are drawn first.
void WriteAt(LinePen& pen, platform::Screen& scr, int row, int col, const std::string& text) {
  pen.Flush();
  scr.Locate(row, col);
  scr.Print(text);
}

std::string TrimLeft(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// Label of a station tic on the last text row, centred under the tic.
void StationLabel(korvel::Korvel& k, LinePen& pen, float x, float d, float major) {
  platform::Screen& scr = k.pc.screen();
  // Text columns are 8 pixels wide, so x = 320 gives column 40. Labels from column 76 on are left
  // out, as they would come too near the right edge.
  const int c = drawing::Nearest(x / 8.0f);
  if (c >= 76) return;
  const int row = k.GraphicTextRows;
  // A major step with a fraction, such as 2.5, needs a decimal in its labels. For whole steps the
  // pattern has one place more than the digits of d, which leaves room for a minus sign.
  if (std::fabs(major - std::trunc(major)) > 1e-5f) {
    WriteAt(pen, scr, row, c - 2, ui::FormatPattern("###.#", d));
    return;
  }
  const float a = std::fabs(d);
  if (a < 10) {
    WriteAt(pen, scr, row, c - 1, ui::FormatPattern("##", d));
  } else if (a < 100) {
    WriteAt(pen, scr, row, c - 1, ui::FormatPattern("###", d));
  } else if (a < 1000) {
    WriteAt(pen, scr, row, c - 2, ui::FormatPattern("####", d));
  } else if (a < 10000) {
    WriteAt(pen, scr, row, c - 2, ui::FormatPattern("#####", d));
  } else {
    WriteAt(pen, scr, row, c - 3, ui::FormatPattern("######", d));
  }
}

void DrawStationAxis(korvel::Korvel& k, LinePen& pen, const PlotState& st, const PanelSlot& slot,
                     bool first_panel) {
  const store::SurveyStore& s = *k.store;
  const bool grid = s.GridLines == 'V' || s.GridLines == 'B';
  const float from = s.PlotStationFrom;
  const float to = s.PlotStationTo;
  auto x_of = [&](float d) {
    return (d - from) * st.StationScale + static_cast<float>(st.PlotLeftX);
  };
  // Needed because ForEachTic may visit tics that lie before the start of the range.
  auto within = [&](float d) { return from <= d && d <= to; };

  auto series = [&](float major, float minor, float end, float start) {
    ForEachTic(major, end, start, [&](float d) {
      if (!within(d)) return;
      const float x = x_of(d);
      const int px = drawing::Nearest(x);
      if (grid) {
        pen.Solid(px, slot.top, px, slot.bottom);
      } else {
        pen.Solid(px, slot.bottom, px, slot.bottom - 3);
      }
      // The panels share one station scale, so the labels on the last text row are written once,
      // with the first panel.
      if (first_panel) StationLabel(k, pen, x, d, major);
    });
    ForEachTic(minor, end, start, [&](float d) {
      if (!within(d)) return;
      const int px = drawing::Nearest(x_of(d));
      pen.Solid(px, slot.bottom, px, slot.bottom - 2);
      if (grid) pen.Solid(px, slot.top, px, slot.top + 2);
    });
  };
  const float major = s.StationTicMajor;
  const float minor = s.StationTicMinor;
  // ForEachTic walks away from 0, so the two signs take two passes. For -20 to 50 with step 10,
  // the first visits 0 to 50 and the second, with negated steps, 0 to -20.
  series(major, minor, to, from);
  if (from < 0 && minor > 0) series(-major, -minor, from, to);
}

// One component axis: side 0 left (of two), 1 both sides (one component),
// 2 right (of two).
void DrawComponentAxis(korvel::Korvel& k, LinePen& pen, const PanelSlot& slot, char letter, int side,
                       float scale) {
  platform::Screen& scr = k.pc.screen();
  const store::SurveyStore& s = *k.store;
  const bool conductivity = letter == 'C';
  const float from = conductivity ? s.PlotCondFrom : s.PlotInphFrom;
  const float to = conductivity ? s.PlotCondTo : s.PlotInphTo;
  float minor = conductivity ? s.CondTicMinor : s.InphTicMinor;
  float major = conductivity ? s.CondTicMajor : s.InphTicMajor;
  const bool grid = s.GridLines == 'H' || s.GridLines == 'B';
  const int rows = k.GraphicTextRows;
  const float bottom = static_cast<float>(slot.bottom);
  const int left = kPlotLeftX, right = kPlotRightX;

  float bound = from, end = to;
  // With no positive part the walk has to go down from 0, so the limits change places and the
  // steps change sign. For -40 to -10 with step 10, bound is -10 and end is -40; the visit to 0 is
  // rejected by passes, and -10 to -40 are drawn.
  if (!(to > 0)) {
    bound = to;
    end = from;
    major = -major;
    minor = -minor;
  }
  auto y_of = [&](float d) { return bottom - (d - from) * scale; };

  auto label = [&](float yd, float d, float m) {
    // Turns a pixel row into a text row. With 25 text rows and a GraphicMaxY of 184, yd = 92 gives
    // 25 x 96 / 200 = 12. The first row and the last, which holds the station labels, are kept
    // free.
    const int r =
        drawing::Nearest(static_cast<float>(rows) * (yd + 4.0f) / static_cast<float>(k.GraphicMaxY + 16));
    if (!(1 < r && r < rows)) return;
    const float am = std::fabs(m);
    if (side < 2) {
      if (am < 1) {
        WriteAt(pen, scr, r, 1, ui::FormatPattern("##.#", d));
      } else if (TrimLeft(ui::NumText(d)).size() <= 4) {
        WriteAt(pen, scr, r, 1, ui::FormatPattern("####", d));
      }
      return;
    }
    // The right-hand labels have little room at column 77: numbers longer than three characters,
    // and series with a step of 100 or more, get none.
    if (r >= rows - 1) return;
    if (am < 1) {
      WriteAt(pen, scr, r, 77, ui::FormatPattern("##.#", d));
    } else if (am < 100) {
      const size_t len = ui::NumText(d).size();
      if (len < 3) {
        WriteAt(pen, scr, r, 77, ui::FormatPattern("##", d));
      } else if (len == 3) {
        WriteAt(pen, scr, r, 77, ui::FormatPattern("###", d));
      }
    }
  };

  auto series = [&](float m_large, float m_small, float e, float b) {
    auto passes = [&](float d, float step) { return step > 0 ? d >= b : d <= b; };
    ForEachTic(m_large, e, b, [&](float d) {
      if (!passes(d, m_large)) return;
      const float yd = y_of(d);
      const int y = drawing::Nearest(yd);
      if (grid) {
        // A grid line spans the whole panel, so with two components only the left axis draws them;
        // the right axis adds just its labels and small tics.
        if (side < 2) pen.Solid(left, y, right, y);
      } else {
        if (side < 2) pen.Solid(left, y, left + 5, y);
        if (side > 0) pen.Solid(right - 5, y, right, y);
      }
      label(yd, d, m_large);
    });
    ForEachTic(m_small, e, b, [&](float d) {
      if (!passes(d, m_small)) return;
      const int y = drawing::Nearest(y_of(d));
      if (side < 2) pen.Solid(left, y, left + 3, y);
      if (side > 0) pen.Solid(right - 3, y, right, y);
    });
  };

  series(major, minor, end, bound);
  // The range straddles 0: the first pass covered the positive side, so a zero line is drawn and a
  // second pass goes down to bound. Only one axis draws the zero line, from its own scale.
  if (bound < 0 && end > 0) {
    if (side < 2) {
      const int y0 = drawing::Nearest(bottom - std::fabs(bound) * scale);
      pen.Solid(left, y0, right, y0);
    }
    series(-major, -minor, bound, 0.0f);
  }
}

}  // namespace

PanelSlot SlotOf(int k, int h) {
  PanelSlot slot;
  // Slots count from 1. With h = 100, slot 2 runs from 108 to 206 and slot 3 starts at 208. The
  // drawn height is h - 2, the same figure DrawPanels divides by the value range.
  slot.top = (k - 1) * h + 8;
  slot.bottom = slot.top + h - 2;
  return slot;
}

void SetCurveAppearance(korvel::Korvel& k, int line, int component) {
  store::ProfileLine& l = k.store->Line[line];
  if (k.display.screen_mode == 2) {
    l.LineColour[component] = 1;
    // In this mode all curves get colour 1, so the line pattern has to tell them apart. Horizontal
    // curves take a pattern of their own only when both modes are plotted.
    const bool h_of_both = k.store->PlotModeSel == 'B' && l.LineMode == 'H';
    if (component == 1) {
      l.LineStyle[component] = h_of_both ? 30583.0f : -1.0f;  // 7777 hex, solid
    } else {
      l.LineStyle[component] = h_of_both ? -3856.0f : -21846.0f;  // F0F0, AAAA hex
    }
    return;
  }
  l.LineStyle[component] = -1.0f;
  const int base = l.LineOrient == '1' ? 0 : 4;
  const int n = (l.LineMode == 'V' ? 0 : 2) + component;
  // Orientation adds 0 or 4, mode 0 or 2 and component 1 or 2, giving indices 1 to 8. Orientation
  // 1, vertical, component 1 is entry 1; the other orientation, horizontal, component 2 is 4 + 2 +
  // 2 = 8.
  l.LineColour[component] = k.ProfileColour[static_cast<size_t>(base + n)];
}

void DrawCurve(platform::Screen& scr, const store::SurveyStore& s, int line,
               float store::SurveyPoint::*values, float station_scale, float scale, float axis_from,
               int bottom, float style, int colour, int16_t markers, int16_t gaps,
               float& station_from, float& station_to) {
  // Equal limits, such as the 0 and 0 that DrawPanels passes, ask for the whole plotted range.
  // Reversed limits are swapped and the result is clipped to the axis; the caller gets the limits
  // actually used back through the references.
  if (station_from == station_to) {
    station_from = s.PlotStationFrom;
    station_to = s.PlotStationTo;
  } else if (station_from > station_to) {
    std::swap(station_from, station_to);
  }
  station_from = std::max(station_from, s.PlotStationFrom);
  station_to = std::min(station_to, s.PlotStationTo);
  const float from = station_from, to = station_to;
  auto inside = [from, to](float station) { return from <= station && station <= to; };

  LinePen pen(scr, colour, drawing::StylePattern(style));
  const float axis_station = s.PlotStationFrom;
  const float fbottom = static_cast<float>(bottom);
  const bool marked = markers == 1;
  const store::SurveyPoint* const points = s.Point.data();
  const int last = s.Line[line].LinePointRange[2];
  std::array<int, kMaxStars> stars{};
  int star_count = 0;
  int x = 0, y = 0;
  bool have_y = false;  // no point of this curve has had its row computed yet

  int i = s.Line[line].LinePointRange[1];
  while (i <= last) {
    // Search for the next point inside the window.
    while (i <= last &&
           (points[i].PointFlag == store::kCommentMarkerFlag || !inside(points[i].Station)))
      ++i;
    if (i > last) break;
    bool pen_up = true;
    bool first = true;
    for (; i <= last; ++i) {
      const store::SurveyPoint& p = points[i];
      const int flag = p.PointFlag;
      if (flag == store::kCommentMarkerFlag) {
        // A comment marker takes the x of the point before it. That x is already set, because this
        // loop is entered only at an ordinary point inside the window. Drawing waits until the
        // curve is done, as the strokes would move the pen.
        if (star_count < kMaxStars) stars[static_cast<size_t>(star_count++)] = x;
        continue;
      }
      if (!inside(p.Station)) {
        // The run ends; the search goes on after this point.
        if (have_y) pen.Dot(x, y);
        ++i;
        break;
      }
      x = drawing::Nearest((p.Station - axis_station) * station_scale) + kPlotLeftX;
      const float v = p.*values;
      if (v > store::kSkippedAbove) {
        // A skipped value breaks the curve: the next good point starts with a dot instead of a
        // line across the hole.
        pen_up = true;
        continue;
      }
      const float offset = (v - axis_from) * scale;
      // Written as a negated test so that NaN is left out too, before the offset is rounded to a
      // pixel row. The pen stays down, so the next point joins the last one drawn.
      if (!(std::fabs(fbottom - offset) < kFarRow)) continue;
      y = bottom - drawing::Nearest(offset);
      have_y = true;
      // Flags 2 and 3 start a segment, and the gap setting decides whether it is joined to the one
      // before. Flag 3 also counts as a fiducial marker in the test below.
      if (flag == 2 || flag == 3) pen_up = drawing::PenUpAtSegmentStart(s, i, first, gaps);
      if (pen_up) {
        pen.Dot(x, y);
      } else {
        pen.To(x, y);
      }
      if ((flag == 1 || flag == 3) && marked) {
        pen.Solid(x, bottom - 5, x, bottom - 10);
        pen.Solid(x - 2, bottom - 7, x, bottom - 5);
        pen.Solid(x, bottom - 5, x + 2, bottom - 7);
        // Brings the pen back from the arrow to the curve, so that the next To starts at this
        // point.
        pen.Dot(x, y);
      }
      pen_up = false;
      first = false;
    }
  }

  for (int n = 0; n < star_count; ++n) {
    const int sx = stars[static_cast<size_t>(n)];
    pen.Solid(sx, bottom - 5, sx, bottom - 9);
    pen.Solid(sx - 2, bottom - 5, sx + 2, bottom - 9);
    pen.Solid(sx - 2, bottom - 9, sx + 2, bottom - 5);
    pen.Solid(sx - 2, bottom - 7, sx + 2, bottom - 7);
  }
}

void DrawPanelAxes(korvel::Korvel& k, const PlotState& st, const PanelSlot& slot, bool first_panel) {
  platform::Screen& scr = k.pc.screen();
  const store::SurveyStore& s = *k.store;
  scr.SetForeground(kAxisColour);  // labels too
  LinePen pen(scr, kAxisColour, 0xFFFF);
  DrawStationAxis(k, pen, st, slot, first_panel);
  auto scale_of = [&](char letter) { return letter == 'C' ? st.CondScale : st.InphScale; };
  if (s.PlotComponentSel == 'B') {
    DrawComponentAxis(k, pen, slot, st.AxisComponent1, 0, scale_of(st.AxisComponent1));
    DrawComponentAxis(k, pen, slot, st.AxisComponent2, 2, scale_of(st.AxisComponent2));
  } else {
    DrawComponentAxis(k, pen, slot, st.AxisComponent1, 1, scale_of(st.AxisComponent1));
  }
  // The frame goes straight to the screen and not through the pen, so the pending tics must be
  // drawn first.
  pen.Flush();
  if (s.GridLines == 'B' || s.GridLines == 'V') {
    scr.Box(kPlotLeftX, slot.bottom, kPlotRightX, slot.top, kAxisColour, false);
  } else {
    // The order matters: each LineTo goes on from the end of the line before, down the left side,
    // along the bottom and up the right, leaving the top open.
    Line(scr, kPlotLeftX, slot.top, kPlotLeftX, slot.bottom, kAxisColour);
    scr.LineTo(kPlotRightX, slot.bottom, kAxisColour);
    scr.LineTo(kPlotRightX, slot.top, kAxisColour);
  }
}

void DrawPanels(korvel::Korvel& k, PlotState& st) {
  store::SurveyStore& s = *k.store;
  if (s.PanelCount <= 0) return;
  platform::Screen& scr = k.pc.screen();
  st.PlotLeftX = kPlotLeftX;
  st.PlotRightX = kPlotRightX;
  // Whole-number division, so leftover rows stay unused: 340 / 3 gives 113. The return above keeps
  // a panel count of 0 from reaching it.
  st.PanelHeight = static_cast<int16_t>(k.GraphicMaxY / s.PanelCount);
  const int h = st.PanelHeight;
  st.StationScale =
      static_cast<float>(kPlotRightX - kPlotLeftX) / (s.PlotStationTo - s.PlotStationFrom);
  // Pixels per unit. With h = 102 and a range of 0 to 50 this is 100 / 50 = 2, so in slot 1, whose
  // bottom is 108, a value of 20 lands on row 68.
  st.CondScale = static_cast<float>(h - 2) / (s.PlotCondTo - s.PlotCondFrom);
  st.InphScale = static_cast<float>(h - 2) / (s.PlotInphTo - s.PlotInphFrom);

  // A panel's axes are drawn after its curves: when the walk reaches the
  // next panel (or ends), the panel before it is finished.
  PanelSlot slot;
  int slot_number = 0;
  auto finish_panel = [&] {
    if (slot_number > 0) DrawPanelAxes(k, st, slot, slot_number == 1);
  };
  drawing::ForEachPanelLine(s, [&](const drawing::PanelLine& pl) {
    if (pl.first) {
      // The old panel has to be finished before slot is overwritten, since finish_panel reads it.
      // This comes before the shown test, so a panel whose lines are all hidden still gets its
      // axes.
      finish_panel();
      slot_number = pl.slot;
      slot = SlotOf(pl.slot, h);
    }
    if (!pl.shown) return;
    const int line = pl.line;
    const store::ProfileLine& l = s.Line[line];
    if (s.PlotComponentSel != 'Q' && l.LineComponent != 'Q') {
        // Must come before DrawCurve, which is handed the style and colour this call stores in the
        // line. Inphase goes first, so conductivity lies on top where the two cross.
        SetCurveAppearance(k, line, 2);
        float from = 0, to = 0;
        DrawCurve(scr, s, line, &store::SurveyPoint::Inph, st.StationScale, st.InphScale,
                  s.PlotInphFrom, slot.bottom, l.LineStyle[2], l.LineColour[2], st.PlotMarkers,
                  s.PlotGaps, from, to);
      }
      if (s.PlotComponentSel != 'I' && l.LineComponent != 'I') {
        SetCurveAppearance(k, line, 1);
        float from = 0, to = 0;
        DrawCurve(scr, s, line, &store::SurveyPoint::Cond, st.StationScale, st.CondScale,
                  s.PlotCondFrom, slot.bottom, l.LineStyle[1], l.LineColour[1], st.PlotMarkers,
                  s.PlotGaps, from, to);
      }
  });
  // No further line follows to trigger the axes of the last panel, so they are drawn here.
  finish_panel();
}

void DrawKeyBar(korvel::Korvel& k) {
  static constexpr std::pair<const char*, const char*> kKeys[] = {
      {"F1", "Modify "}, {"F2", "Param "}, {"F3", "Edit "}, {"F4", "Geom "}, {"F5", "Status "},
      {"F6", "Select "}, {"F7", "Merge "}, {"F8", "Plot "}, {"F9", "Save "}, {"F10", "Exit"}};
  platform::Screen& scr = k.pc.screen();
  k.ui.ClearRow(1, 1);
  // Names and words follow one another at the cursor; the blank that ends a word is the gap before
  // the next key.
  for (const auto& [name, word] : kKeys) {
    k.ui.SetColour(4, 99);
    scr.Print(name);
    k.ui.SetColour(15, 99);
    scr.Print(word);
  }
  scr.NewLine();
  k.ui.SetColour(7, 99);
}

}  // namespace plot
