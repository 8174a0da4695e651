#pragma once
// The "***  KORVEL  Screen Plot Menu  ***" page on text page 1: its boxes,
// its sixteen items with their values and the prompts of the items that
// change a setting.
#include <array>
#include <string>

#include "plot/plot_state.h"
#include "korvel/korvel_state.h"

namespace plot {

constexpr int kMenuItemCount = 16;
constexpr int kMenuRows = 8;
constexpr int kMenuFirstRow = 11;
constexpr int kMenuCol1 = 5;
constexpr int kMenuCol2 = 50;

enum MenuItem {
  kGoToPlot = 1,
  kLengthRange,
  kCondRange,
  kInphRange,
  kLengthTics,
  kCondTics,
  kInphTics,
  kReturnToMainMenu,
  kPlottedMode,
  kComponents,
  kOrientations,
  kGridLines,
  kPlotMarkers,
  kPlotGaps,
  kDisplayPrintFile,
  kEndProgram,
};

// MenuItems()[k - 1] is the text of item k.
const std::array<std::string, kMenuItemCount>& MenuItems();

// Draws the page on text page 1 while page 0 stays visible, then shows page
// 1.  Item 1 becomes the current item (not yet highlighted).
void DrawMenuPage(korvel::Korvel& k, PlotState& st);

// Writes the item with its values at its place in the current colours.
void ShowMenuItem(korvel::Korvel& k, const PlotState& st, int item);

// Items 2-7 and 9-14: asks for the new setting on rows 21 and 22 and shows
// the item again.
void AskMenuItem(korvel::Korvel& k, PlotState& st, int item);

// The message of "GO TO PLOT" with no panel to draw, over the menu page.
void ShowNoPanelsMessage(korvel::Korvel& k);

}  // namespace plot
