#include "plot/plot_settings.h"

#include <cmath>

namespace plot {
namespace {

constexpr float kNoValue = 9000.0f;  // CondMin / InphMin with nothing loaded
constexpr float kNoStation = 1e20f;  // StationMin with nothing loaded

// Axis ranges whose width is 0, or that have no data, keep their tics.
void TicsFor(float data_min, float no_data, float from, float to, float& minor, float& major) {
  const float width = std::fabs(to - from);
  if (data_min != no_data && width != 0.0f) AutoTics(width, minor, major);
}

}  // namespace

void AutoTics(float width, float& minor, float& major) {
  // The factor is the program's single-precision constant, not 1 / ln 10:
  // it makes a width of exactly 100 give 10 (floor of 1.99998).
  const float exponent = std::floor(std::log(width) * 0.43429f);
  major = std::pow(10.0f, exponent);
  minor = major * 0.1f;
}

void SetAxisComponents(char component_sel, PlotState& st) {
  st.AxisComponent2 = 'X';
  if (component_sel == 'Q') {
    st.AxisComponent1 = 'C';
  } else if (component_sel == 'I') {
    st.AxisComponent1 = 'I';
  } else {
    st.AxisComponent1 = 'C';
    st.AxisComponent2 = 'I';
  }
}

void SetEntryDefaults(store::SurveyStore& s, PlotState& st) {
  s.GridLines = 'N';
  st.AxisComponent1 = st.AxisComponent2 = 'X';
  s.PlotGaps = 2;
  st.PlotMarkers = 1;

  bool has_q = false, has_other = false, has_v = false, has_h = false, has_1 = false, has_2 = false;
  for (int line = 1; line <= s.LineCount; ++line) {
    const store::ProfileLine& l = s.Line[line];
    (l.LineComponent == 'Q' ? has_q : has_other) = true;
    if (l.LineMode == 'V') has_v = true;
    if (l.LineMode == 'H') has_h = true;
    if (l.LineOrient == '1') has_1 = true;
    if (l.LineOrient == '2') has_2 = true;
  }
  // With no line loaded there is no line 1 to take the selections from:
  // they read "Both".
  const bool any = s.LineCount > 0;
  const store::ProfileLine& first = s.Line[1];
  s.PlotModeSel = (has_v && has_h) || !any ? 'B' : first.LineMode;
  s.PlotComponentSel = (has_q && has_other) || !any ? 'B' : first.LineComponent;
  s.PlotOrientSel = (has_1 && has_2) || !any ? 'B' : first.LineOrient;
  SetAxisComponents(s.PlotComponentSel, st);

  s.PlotStationFrom = s.StationMin;
  s.PlotStationTo = s.StationMax;
  s.PlotCondFrom = s.CondMin;
  s.PlotCondTo = s.CondMax;
  s.PlotInphFrom = s.InphMin;
  s.PlotInphTo = s.InphMax;
  TicsFor(s.CondMin, kNoValue, s.PlotCondFrom, s.PlotCondTo, s.CondTicMinor, s.CondTicMajor);
  TicsFor(s.InphMin, kNoValue, s.PlotInphFrom, s.PlotInphTo, s.InphTicMinor, s.InphTicMajor);
  TicsFor(s.StationMin, kNoStation, s.PlotStationFrom, s.PlotStationTo, s.StationTicMinor,
          s.StationTicMajor);

  BuildPanels(s);
  st.EntryModeSel = s.PlotModeSel;
  st.EntryOrientSel = s.PlotOrientSel;
}

void BuildPanels(store::SurveyStore& s) {
  if (s.PlotModeSel == '\0' || s.PlotModeSel == ' ') s.PlotModeSel = 'B';
  if (s.PlotComponentSel == '\0' || s.PlotComponentSel == ' ') s.PlotComponentSel = 'B';
  const char excluded_mode = s.PlotModeSel == 'V' ? 'H' : s.PlotModeSel == 'H' ? 'V' : '\0';
  const char excluded_component = s.PlotComponentSel == 'Q'   ? 'I'
                                  : s.PlotComponentSel == 'I' ? 'Q'
                                                              : '\0';

  // The whole table starts empty, so that nothing a selection left in the
  // panels beyond the shown ones can come back into the new panels.
  for (auto& panel : s.PanelMember) panel.fill(0);
  int panels = 0;
  for (int line = 1; line <= s.LineCount; ++line) {
    const std::string& name = s.Line[line].LineName;
    bool seen = false;
    for (int earlier = 1; earlier < line && !seen; ++earlier)
      seen = s.Line[earlier].LineName == name;
    if (seen) continue;
    const int panel = panels + 1;
    bool any = false;
    for (int member = line; member <= s.LineCount; ++member) {
      const store::ProfileLine& l = s.Line[member];
      if (l.LineName != name || l.LineComponent == excluded_component ||
          l.LineMode == excluded_mode)
        continue;
      s.PanelMember[panel][member] = 1;
      any = true;
    }
    if (any) panels = panel;  // else the panel is taken back
  }
  s.PanelCount = static_cast<int16_t>(panels);
  s.PanelTotal = s.PanelCount;
}

}  // namespace plot
