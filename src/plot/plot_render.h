#pragma once
// The drawing of the plot screen: panel slots, curves, axes, labels, grid
// lines and frames on the graphics screen, and the function-key bar.
#include <cstdint>

#include "platform/screen.h"
#include "plot/plot_state.h"
#include "korvel/korvel_state.h"
#include "store/survey_store.h"

namespace plot {

// Pixel rows of the k-th drawn panel (1 = top) for panels h rows high.  Row
// 1 of the text screen stays free for the function-key bar.
struct PanelSlot {
  int top = 0;
  int bottom = 0;
};
PanelSlot SlotOf(int k, int h);

// LineColour and LineStyle of the line's component (1 conductivity, 2
// inphase) for the screen mode: the 2-colour screen tells components and
// modes apart by line patterns, the others by the colours of the colour
// setup.
void SetCurveAppearance(korvel::Korvel& k, int line, int component);

// Draws one component of one line into the panel whose bottom pixel row is
// given.  values is &SurveyPoint::Cond or &SurveyPoint::Inph; style is the
// 16-bit pattern held as a real (-1 solid).  station_from and station_to
// narrow the curve to a window (both equal: the whole station axis); they
// come back clamped to the axis.  Reads the store, changes nothing in it.
void DrawCurve(platform::Screen& screen, const store::SurveyStore& s, int line,
               float store::SurveyPoint::*values, float station_scale, float scale, float axis_from,
               int bottom, float style, int colour, int16_t markers, int16_t gaps,
               float& station_from, float& station_to);

// The station axis and the component axes of one panel, its grid lines and
// frame; labels the station axis on the last text row when first_panel.
void DrawPanelAxes(korvel::Korvel& k, const PlotState& st, const PanelSlot& slot, bool first_panel);

// Computes PanelHeight and the scales into st and draws every panel that
// has a line to show, with its curves and axes, on the current graphics
// screen.  Needs PanelCount > 0.
void DrawPanels(korvel::Korvel& k, PlotState& st);

// The function-key bar on text row 1; the text colour is 7 afterwards.
void DrawKeyBar(korvel::Korvel& k);

}  // namespace plot
