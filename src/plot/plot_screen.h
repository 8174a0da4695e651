#pragma once
// "GO TO PLOT": the checks before drawing, the graphics screen with its
// panels and function-key bar, and the plot screen's key loop.
#include "plot/plot_state.h"
#include "korvel/korvel_state.h"

namespace plot {

// Where the plot screen leaves the Screen Plot Menu.
enum class PlotReturn {
  kMenuShown,     // the menu page is still shown (a message was put over it)
  kMenuRedraw,    // text mode again: the menu page is to be drawn anew
  kMenuNoPanels,  // the same, then the message that there is no panel to draw
  kMainMenu,      // an output menu asked for the main menu: ScreenPlot ends
  kEndProgram,    // an output menu ended the program: ScreenPlot ends
};

// The whole "GO TO PLOT" action: no panel, empty axis ranges, no graphics
// mode; then the drawing and the key loop until the plot screen is left.
PlotReturn GoToPlot(korvel::Korvel& k, PlotState& st);

// Widens every axis range whose ends are equal to (from, from + 1), with a
// message box on the current text page naming the axes.
void RepairEmptyRanges(korvel::Korvel& k);

// Text mode, then the graphics mode of the setup; false (still in text
// mode) when there is none.
bool EnterGraphics(korvel::Korvel& k);

// The panels and the bar on the freshly cleared graphics screen.
void DrawPlotScreen(korvel::Korvel& k, PlotState& st);

}  // namespace plot
