#pragma once
// The "***  KORVEL   Printer Plot Menu  ***" page: twenty items that set up a
// dot-matrix printer plot of the current screen plot, "PRNT11.INI" read on
// entry and written on leaving, "GO TO PLOT" printing on LPT1 with a
// preview of the page afterwards.
#include <array>
#include <string>

#include "korvel/korvel_state.h"
#include "output/printer_settings.h"

namespace output {

constexpr int kPrinterMenuItems = 20;
// The menu's results.
constexpr int kPrinterMainMenu = 1;
constexpr int kPrinterEndProgram = 2;
constexpr int kPrinterBackToPlot = 6;

const std::array<std::string, kPrinterMenuItems>& PrinterMenuItems();

// The menu, in text mode on page 0.  result: 6 back to the screen plot
// (ResumeFlag is then 1), 1 the main menu, 2 end the program.
void PrinterPlotMenu(korvel::Korvel& k, int& result);

// The text of an item's row with its value (items 2-9 and 11-18), as shown.
std::string PrinterItemText(const PrinterMenuSettings& set, int item);

// "GO TO PLOT": "Printing..." on row 22, the plot sent to LPT1, and a
// message window for an error of the printer.  True when it was all sent.
bool PrintOnLpt1(korvel::Korvel& k, const PrinterPlotSettings& set);

}  // namespace output
