#pragma once
// Geometry mode (F4): the line choice, then for a line with fiducial
// markers the marker adjustment (the true station of the start, of each
// marker and of the end, the stations in between stretched linearly), or
// the station modification, line after line.
#include "korvel/korvel_state.h"
#include "plot/plot_state.h"

namespace plot {

class CurveEditor;

// The station st of a point between the reference (old station s_ref, new
// n_ref) and the marker (old s_mk, new n): (st - s_ref) x (n - n_ref) /
// (s_mk - s_ref) + n_ref, in single precision.
float MapStation(float st, float s_ref, float n_ref, float s_mk, float n);

// The geometry mode's loop of line choices on the editor's screen.
void RunGeometryMode(korvel::Korvel& k, PlotState& st, CurveEditor& editor);

}  // namespace plot
