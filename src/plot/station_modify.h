#pragma once
// Station modification (the geometry mode's F4 without markers): a new
// start, final station or increment, or the stations reversed, for the
// chosen line and every shown line of its name, or for all lines (with one
// shift for all).  The stations change in the store at once; the readings
// stay.
#include <vector>

#include "korvel/korvel_state.h"
#include "plot/plot_state.h"
#include "store/survey_store.h"

namespace plot {

// A run of points of a line: from the line's first point or from a point
// starting a segment to the point before the next segment start.  A line
// whose first point starts a segment has an empty first segment (last =
// first - 1).
struct StationRun {
  int first = 0;
  int last = 0;
  bool empty() const { return last < first; }
};
std::vector<StationRun> LineSegments(const store::SurveyStore& s, int line);

// 1 plus the points strictly between the line's first and last point that
// start a segment.
int SegmentCount(const store::SurveyStore& s, int line);

// The slot of the line (its panel's place among the panels that have a
// member), or 0 for a line that is a member of no panel.
int SlotOfLine(const store::SurveyStore& s, int line);

// Every station of the run shifted by delta.
void ShiftStations(store::SurveyStore& s, StationRun run, float delta);
// The run stretched from its first station so that its last station
// becomes `final_station`: s' = f + (s - f) x (new - f) / (g - f).  A run
// whose first and last station are equal is spread evenly by point instead
// (the j-th point gets f + j x (new - f) / (points - 1)); a run of one point
// takes the new station.
void StretchStations(store::SurveyStore& s, StationRun run, float final_station);
// The station sequence of the run reversed.
void ReverseStations(store::SurveyStore& s, StationRun run);
// (last - first station) / (points - 1 - comment markers); 0 for a run with
// fewer than two readings.
float AverageIncrement(const store::SurveyStore& s, StationRun run);
// The first point keeps its station; each following reading gets the
// station before it plus the increment, a comment marker the station of the
// point before it.
void SetIncrement(store::SurveyStore& s, StationRun run, float increment);

// The menu and its operations, until Esc at the menu.
void ModifyStations(korvel::Korvel& k, PlotState& st, int line, bool all_lines);

}  // namespace plot
