#pragma once
// The screen plot: its menu, the drawing of the panels and the plot screen.
#include "korvel/korvel_state.h"

namespace plot {

// Result of ScreenPlot for the main menu.
constexpr int kResultMainMenu = 1;
constexpr int kResultEndProgram = 2;
// Result of the plotter and printer menus: back to the screen plot.
constexpr int kResultBackToPlot = 6;

// The main menu's "P l o t   D a t a": the Screen Plot Menu and the plot
// screen.  Returns 1 (main menu) or 2 (end the program); leaves the screen
// in text mode with page 0 shown.
int ScreenPlot(korvel::Korvel& k);

}  // namespace plot
