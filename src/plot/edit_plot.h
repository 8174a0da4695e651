#pragma once
// EditPlot: F3 (edit mode, mode 0) and F4 (geometry mode, mode 1) on the
// plot screen.  Works on the screen the plot screen drew, with the scales,
// panel height and marker setting of that drawing; the plot screen is drawn
// again afterwards.
#include "korvel/korvel_state.h"
#include "plot/plot_state.h"

namespace plot {

void EditPlot(korvel::Korvel& k, PlotState& st, int mode);

}  // namespace plot
