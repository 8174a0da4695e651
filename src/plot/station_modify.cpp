/*
 * Changes the stations of survey lines in the store by dialog on the plot screen: a new start or
 * final station, a new increment, reversal, or one shift for all drawn lines. Run asks for the
 * operation and passes each line concerned to Process, which treats it whole or hands it to
 * ProcessSegments; the free functions below do the arithmetic on runs of points. Every change is
 * framed by erasing the curve at its old stations and drawing it at the new ones. Panel height and
 * scales come from the last drawing in PlotState and are not recomputed here, so that drawing must
 * have been made.
 */
#include "plot/station_modify.h"

#include <string>

#include "drawing/drawing_rules.h"
#include "plot/curve_editor.h"
#include "plot/plot_render.h"
#include "ui/numtext.h"

namespace plot {
namespace {

store::SurveyPoint& P(store::SurveyStore& s, int i) { return s.Point[static_cast<size_t>(i)]; }

// Holds references only, so the Korvel, its store and the PlotState must outlive it. The store is
// edited in place and there is no undo.
class StationDialog {
 public:
  StationDialog(korvel::Korvel& k, PlotState& st) : k_(k), st_(st), s_(*k.store) {}

  void Run(int line, bool all_lines);

 private:
  // The components drawn for a line.
  bool DrawsCond(const store::ProfileLine& l) const {
    // A line marked 'B' carries both components and follows the menu's selection: with 'Q'
    // selected it shows conductivity only.
    return l.LineComponent != 'I' && !(l.LineComponent == 'B' && s_.PlotComponentSel == 'I');
  }
  bool DrawsInph(const store::ProfileLine& l) const {
    return l.LineComponent != 'Q' && !(l.LineComponent == 'B' && s_.PlotComponentSel == 'Q');
  }
  // For a panel height of 100, slot 2 ends at row 206. A line without a panel has slot 0 and would
  // give row 6, so Run checks the slot before anything is drawn.
  int Bottom(int line) const { return SlotOfLine(s_, line) * st_.PanelHeight + 6; }
  // raise 8 highlights, -1 erases; the window is a station range (both 0:
  // the whole axis).
  void Draw(int line, int raise, float from = 0, float to = 0);
  void Prompt(const std::string& text, int column);
  std::string Read(int length);
  void Process(int line, char op, bool all_lines, float shift);
  void ProcessSegments(int line, char op);

  korvel::Korvel& k_;
  PlotState& st_;
  store::SurveyStore& s_;
};

void StationDialog::Draw(int line, int raise, float from, float to) {
  const store::ProfileLine& l = s_.Line[static_cast<size_t>(line)];
  const int bottom = Bottom(line);
  platform::Screen& scr = k_.pc.screen();
  auto one = [&](int component) {
    const bool cond = component == 1;
    // Erasing means tracing the same curve in colour 0, which works only while the store still
    // holds the stations it was drawn with.
    const int colour = raise < 0 ? 0 : l.LineColour[component] + raise;
    // DrawCurve writes the clamped window back, so each component starts from fresh copies.
    float a = from, b = to;
    DrawCurve(scr, s_, line, cond ? &store::SurveyPoint::Cond : &store::SurveyPoint::Inph,
              st_.StationScale, cond ? st_.CondScale : st_.InphScale,
              cond ? s_.PlotCondFrom : s_.PlotInphFrom, bottom, l.LineStyle[component], colour,
              st_.PlotMarkers, s_.PlotGaps, a, b);
  };
  if (DrawsInph(l)) one(2);
  if (DrawsCond(l)) one(1);
}

void StationDialog::Prompt(const std::string& text, int column) {
  k_.ui.ClearRow(1, 1);
  k_.ui.SetColour(7, 99);
  k_.pc.screen().Locate(1, column);
  k_.pc.screen().Print(text);
}

std::string StationDialog::Read(int length) { return ReadAnswer(k_.ui, length); }

// Repeats question and change until Esc, or until a shift for all lines is refused. The line index
// must be valid even with all_lines, because its name is read in both cases.
void StationDialog::Run(int line, bool all_lines) {
  if (!all_lines && SlotOfLine(s_, line) == 0) return;
  if (!all_lines) Draw(line, 8);
  const std::string name = s_.Line[static_cast<size_t>(line)].LineName;
  for (;;) {
    char op = 0;
    float shift = 0;
    while (op == 0) {
      Prompt("(S)tart, (F)inal, (I)ncrement, (R)everse, <Esc>exit (default is S):", 3);
      const platform::Key key = k_.pc.WaitKey();
      if (key.is(platform::kEsc)) {
        if (!all_lines) {
          Draw(line, -1);
          Draw(line, 0);
        }
        k_.ui.ClearRow(1, 1);
        return;
      }
      const char c = key.is(platform::kEnter) ? 'S' : key.upper();
      if (all_lines && c == 'H') {
        Prompt("Enter shift for all profiles (<Esc> exit):", 3);
        // No number or a shift of 0 ends the whole dialog, not just this question.
        if (!ParseNumber(Read(12), shift) || shift == 0.0f) {
          k_.ui.ClearRow(1, 1);
          return;
        }
        op = 'H';
      } else if (c == 'S' || c == 'F' || c == 'I' || c == 'R') {
        op = c;
      } else {
        k_.pc.Tone(50, 0.5);
      }
    }
    // Without all_lines the operation still covers each drawn line that shares the name, not only
    // the one highlighted at the start.
    for (int l = 1; l <= s_.LineCount; ++l) {
      if (!all_lines && s_.Line[static_cast<size_t>(l)].LineName != name) continue;
      if (SlotOfLine(s_, l) == 0) continue;
      Process(l, op, all_lines, shift);
    }
  }
}

void StationDialog::Process(int line, char op, bool all_lines, float shift) {
  if (op == 'S' || op == 'F' || op == 'I') Draw(line, 8);
  // An increment is set segment by segment, so that the jump between two segments is not evened
  // out. For a start or final station the user chooses, but only for a single line with several
  // segments; any key except S means the entire profile.
  bool segments = op == 'I';
  if ((op == 'S' || op == 'F') && !all_lines && SegmentCount(s_, line) > 1) {
    Prompt("Modify (S)egments or (E)ntire profile (default is E) :", 3);
    segments = k_.pc.WaitKey().upper() == 'S';
  }
  if (segments) {
    ProcessSegments(line, op);
    return;
  }
  store::ProfileLine& l = s_.Line[static_cast<size_t>(line)];
  const StationRun run{l.LinePointRange[1], l.LinePointRange[2]};
  const float s1 = P(s_, run.first).Station, s2 = P(s_, run.last).Station;
  float value = 0;
  // Stays true for reversal and the common shift, which ask nothing here. When it turns false the
  // curve is still erased and redrawn, which takes the highlight away.
  bool change = true;
  k_.ui.ClearRow(1, 1);
  if (op == 'S') {
    Prompt("Line " + l.LineName + " Start station is" + ui::NumPrint(s1) +
               "  Enter new (<CR> to omit):",
           1);
    change = ParseNumber(Read(12), value);
  } else if (op == 'F') {
    Prompt("Line " + l.LineName + " Final station is" + ui::NumPrint(s2) +
               "  Enter new (<CR> to omit):",
           1);
    change = ParseNumber(Read(12), value);
  }
  Draw(line, -1);
  if (change) {
    switch (op) {
      // The answer is a station, not a distance: from a start of 100, entering 120 shifts the run
      // by 20.
      case 'S': ShiftStations(s_, run, value - s1); break;
      case 'F': StretchStations(s_, run, value); break;
      case 'R': ReverseStations(s_, run); break;
      case 'H': ShiftStations(s_, run, shift); break;
      default: break;
    }
  }
  Draw(line, 0);
}

void StationDialog::ProcessSegments(int line, char op) {
  const std::string name = s_.Line[static_cast<size_t>(line)].LineName;
  int w = 0;
  // The runs are point indexes found once before the loop; they stay valid because only stations
  // change, never flags or the number of points.
  for (const StationRun& run : LineSegments(s_, line)) {
    ++w;
    // An empty run has last below first, so its first point supplies both stations for the prompt.
    const int a = run.first, b = run.empty() ? run.first : run.last;
    const float f = P(s_, a).Station, g = P(s_, b).Station;
    const float average = run.empty() ? 0.0f : AverageIncrement(s_, run);
    if (!run.empty()) Draw(line, 8, f, g);
    std::string text = "Line " + name + " Sgmt" + ui::NumText(static_cast<int32_t>(w));
    if (op == 'F') text += " Final st.:" + ui::NumPrint(g);
    if (op == 'S') text += " Start st.:" + ui::NumPrint(f);
    if (op == 'I') text += "Increment :" + ui::NumPrint(average);
    Prompt(text + "  Enter new (<CR> to omit):", 2);
    float value = 0;
    const bool number = ParseNumber(Read(12), value);
    if (run.empty()) continue;
    Draw(line, -1, f, g);
    if (op == 'I') {
      // Omitting the increment does not leave the segment alone: the average is applied instead,
      // so stations 0, 8, 20 become 0, 10, 20.
      if (!number || value == 0.0f) {
        k_.pc.Tone(100, 0.5);
        value = average;
      }
      SetIncrement(s_, run, value);
    } else if (number && op == 'S') {
      ShiftStations(s_, run, value - f);
    } else if (number && op == 'F') {
      StretchStations(s_, run, value);
    }
    // The window is read again from the store, since f and g are the stations before the change.
    Draw(line, 0, P(s_, run.first).Station, P(s_, run.last).Station);
  }
  // Whatever the windows of the segments left highlighted.
  Draw(line, 0);
}

}  // namespace

// A point flagged 2 or 3 opens a new run and belongs to it: points 1 to 6 with the flag on 4 give
// {1, 3} and {4, 6}. A flag on the very first point gives an empty run {1, 0} ahead of the real
// one.
std::vector<StationRun> LineSegments(const store::SurveyStore& s, int line) {
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  std::vector<StationRun> runs;
  int start = l.LinePointRange[1];
  for (int i = l.LinePointRange[1]; i <= l.LinePointRange[2]; ++i) {
    const int16_t f = s.Point[static_cast<size_t>(i)].PointFlag;
    if (f == 2 || f == 3) {
      runs.push_back({start, i - 1});
      start = i;
    }
  }
  runs.push_back({start, l.LinePointRange[2]});
  return runs;
}

// Counts flags strictly between the first and last point, so a flag on either end adds a run in
// LineSegments but not here.
int SegmentCount(const store::SurveyStore& s, int line) {
  const store::ProfileLine& l = s.Line[static_cast<size_t>(line)];
  int k = 1;
  for (int i = l.LinePointRange[1] + 1; i < l.LinePointRange[2]; ++i) {
    const int16_t f = s.Point[static_cast<size_t>(i)].PointFlag;
    if (f == 2 || f == 3) ++k;
  }
  return k;
}

int SlotOfLine(const store::SurveyStore& s, int line) {
  int slot = 0;
  drawing::ForEachPanelLine(s, [&](const drawing::PanelLine& pl) {
    // The visit goes on after a match; the test for 0 keeps the first slot found. A line in no
    // panel ends with 0.
    if (pl.line == line && slot == 0) slot = pl.slot;
  });
  return slot;
}

void ShiftStations(store::SurveyStore& s, StationRun run, float delta) {
  for (int i = run.first; i <= run.last; ++i) P(s, i).Station += delta;
}

void StretchStations(store::SurveyStore& s, StationRun run, float final_station) {
  if (run.empty()) return;
  const float f = P(s, run.first).Station, g = P(s, run.last).Station;
  // Scales distances from the fixed first station: for 100 to 200 with a new end of 300, station
  // 150 becomes 200. Equal ends give no scale to work with, so the points are then spaced evenly:
  // four points at 0 with a new end of 30 become 0, 10, 20, 30.
  if (f != g) {
    for (int i = run.first; i <= run.last; ++i) {
      float& st = P(s, i).Station;
      st = f + (st - f) * (final_station - f) / (g - f);
    }
    return;
  }
  const int points = run.last - run.first + 1;
  // A single point has no interval to divide by and simply takes the new station.
  if (points == 1) {
    P(s, run.first).Station = final_station;
    return;
  }
  for (int j = 0; j < points; ++j)
    P(s, run.first + j).Station =
        f + static_cast<float>(j) * (final_station - f) / static_cast<float>(points - 1);
}

// Only stations are swapped; readings and flags stay with their points, so the curve is mirrored
// within the same range.
void ReverseStations(store::SurveyStore& s, StationRun run) {
  for (int i = run.first, j = run.last; i < j; ++i, --j) std::swap(P(s, i).Station, P(s, j).Station);
}

// A comment marker shares the station of the point before it and makes no step: five points from 0
// to 30 with one marker inside have 3 steps and the average 10. With no step left the result is 0.
float AverageIncrement(const store::SurveyStore& s, StationRun run) {
  int markers = 0;
  for (int i = run.first; i <= run.last; ++i)
    if (s.Point[static_cast<size_t>(i)].PointFlag == store::kCommentMarkerFlag) ++markers;
  const int steps = run.last - run.first - markers;
  if (steps < 1) return 0.0f;
  return (s.Point[static_cast<size_t>(run.last)].Station -
          s.Point[static_cast<size_t>(run.first)].Station) /
         static_cast<float>(steps);
}

void SetIncrement(store::SurveyStore& s, StationRun run, float increment) {
  // Must run upwards, as each station builds on the one just written. The first point stays where
  // it is, and a negative increment gives falling stations.
  for (int i = run.first + 1; i <= run.last; ++i) {
    const float before = P(s, i - 1).Station;
    P(s, i).Station = P(s, i).PointFlag == store::kCommentMarkerFlag ? before : before + increment;
  }
}

void ModifyStations(korvel::Korvel& k, PlotState& st, int line, bool all_lines) {
  StationDialog(k, st).Run(line, all_lines);
}

}  // namespace plot
