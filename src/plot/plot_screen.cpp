#include "plot/plot_screen.h"

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "lineops/line_operation.h"
#include "output/plotter_menu.h"
#include "output/printer_menu.h"
#include "plot/edit_plot.h"
#include "plot/plot_menu.h"
#include "plot/plot_render.h"
#include "plot/plot_settings.h"
#include "plot/screen_plot.h"

namespace plot {
namespace {

enum class KeyLoopEnd {
  kBackToMenu,  // Esc, F10
  kNoPanels,    // a line operation left no panel to draw
  kPlotAgain,   // an output menu asked to go back to the plot (result 6)
  kMainMenu,    // an output menu's result 1
  kEndProgram,  // an output menu's result 2
};

bool IsGraphicMode(int mode) { return mode == 12 || mode == 9 || mode == 2; }

// Text mode, graphics again and everything drawn; false when no panel is
// left to draw (the screen is then in text mode).
bool FullRedraw(korvel::Korvel& k, PlotState& st) {
  platform::Screen& scr = k.pc.screen();
  scr.SetMode(0);
  // A line operation is expected to leave at least one panel; when one does
  // not, the user gets the menu and the message "GO TO PLOT" would give.
  if (k.store->PanelCount <= 0) return false;
  scr.SetMode(k.display.screen_mode);
  DrawPlotScreen(k, st);
  return true;
}

void Message(korvel::Korvel& k, std::string_view text) {
  k.ui.ClearRow(1, 1);
  k.pc.Tone(100, 1);
  k.pc.screen().Print(text);
  k.ui.WaitAnyKey();
  DrawKeyBar(k);
}

// F8: which output device.  "P" (or Enter) runs the Plotter Menu and "D"
// the Printer Plot Menu, in text mode, and hands back the menu's result (6
// plot again, 1 main menu, 2 end the program); 0 when no menu ran and the
// bar is written again.
int AskOutputDevice(korvel::Korvel& k) {
  char c = 0;
  for (;;) {
    k.ui.ClearRow(1, 1);
    k.pc.screen().Print(
        "(P)lotter or (D)ot Matrix Printer is to be used, <Esc>exit (defaut is P):");
    const std::string key = k.ui.ReadKey();
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
    if (c == 'D') {
      k.pc.screen().SetMode(0);
      int result = 0;
      output::PrinterPlotMenu(k, result);
      return result;
    }
    if (c == 'P' || c == platform::kEnter || c == platform::kEsc) break;
    k.pc.Tone(50, 0.5);
  }
  if (c == 'P' || c == platform::kEnter) {
    k.pc.screen().SetMode(0);
    int16_t result = 0;
    output::PlotterMenu(k, result);
    return result;
  }
  DrawKeyBar(k);
  return 0;
}

KeyLoopEnd KeyLoop(korvel::Korvel& k, PlotState& st) {
  for (;;) {
    const platform::Key key = k.pc.WaitKey();
    if (!key.extended()) {
      if (key.is(platform::kEsc)) return KeyLoopEnd::kBackToMenu;
      continue;
    }
    const int f = key.function_key();
    int16_t code = 0;
    switch (f) {
      case 1:
        code = lineops::kArithmetic;
        lineops::LineOperation(k, code);
        if (!FullRedraw(k, st)) return KeyLoopEnd::kNoPanels;
        break;
      case 2:
        code = lineops::kParameters;
        lineops::LineOperation(k, code);
        if (!FullRedraw(k, st)) return KeyLoopEnd::kNoPanels;
        break;
      case 3:
      case 4:
        // The edit and geometry modes come back to a plot made from the
        // checks on: the panels may have changed, and the ranges with them.
        EditPlot(k, st, f == 3 ? 0 : 1);
        k.pc.screen().SetMode(0);
        if (k.store->PanelCount > 0) RepairEmptyRanges(k);
        if (!FullRedraw(k, st)) return KeyLoopEnd::kNoPanels;
        break;
      case 5:
        code = lineops::kStatus;
        lineops::LineOperation(k, code);
        break;
      case 6:
      case 7:
        code = f == 6 ? lineops::kSelect : lineops::kMerge;
        lineops::LineOperation(k, code);
        if (code == lineops::kNoLineSelected) {
          Message(k, "Lines were not selected, any key to continue...");
        } else if (code == lineops::kTooFewLinesSelected) {
          Message(k, "At least two lines have to be selected, any key to continue...");
        } else {
          if (code == lineops::kRebuildPanels) BuildPanels(*k.store);
          if (!FullRedraw(k, st)) return KeyLoopEnd::kNoPanels;
        }
        break;
      case 8:
        switch (AskOutputDevice(k)) {
          case kResultBackToPlot: return KeyLoopEnd::kPlotAgain;
          case kResultMainMenu: return KeyLoopEnd::kMainMenu;
          case kResultEndProgram: return KeyLoopEnd::kEndProgram;
          default: break;
        }
        break;
      case 9:
        code = lineops::kSave;
        lineops::LineOperation(k, code);
        DrawKeyBar(k);
        break;
      case 10:
        return KeyLoopEnd::kBackToMenu;
      default:
        break;
    }
  }
}

}  // namespace

void RepairEmptyRanges(korvel::Korvel& k) {
  store::SurveyStore& s = *k.store;
  std::vector<std::string> noted;
  auto repair = [&](float from, float& to, const char* name) {
    if (from != to) return;
    to = from + 1.0f;
    noted.emplace_back(name);
  };
  repair(s.PlotStationFrom, s.PlotStationTo, "Length");
  repair(s.PlotCondFrom, s.PlotCondTo, "Conductivity");
  repair(s.PlotInphFrom, s.PlotInphTo, "Inphase");
  if (noted.empty()) return;
  const int n = static_cast<int>(noted.size());
  k.ui.SetColour(7, 4);
  k.ui.DrawFrame(15, 5, 18 + n, 74);
  for (int i = 0; i < n; ++i) {
    k.ui.PrintCentred(
        "!!! Range of " + noted[static_cast<size_t>(i)] + " is 0, program sets range Min, Min+1",
        17 + i);
  }
  k.ui.PrintCentred(std::string_view(" press any key to continue "), 18 + n);
  k.ui.WaitAnyKey();
}

bool EnterGraphics(korvel::Korvel& k) {
  platform::Screen& scr = k.pc.screen();
  scr.SetMode(0);
  const int mode = k.display.screen_mode;
  return IsGraphicMode(mode) && scr.SetMode(mode);
}

void DrawPlotScreen(korvel::Korvel& k, PlotState& st) {
  DrawPanels(k, st);
  DrawKeyBar(k);
}

PlotReturn GoToPlot(korvel::Korvel& k, PlotState& st) {
  for (bool again = false;; again = true) {
    if (k.store->PanelCount <= 0) {
      if (again) return PlotReturn::kMenuNoPanels;
      ShowNoPanelsMessage(k);
      return PlotReturn::kMenuShown;
    }
    RepairEmptyRanges(k);
    if (!EnterGraphics(k)) {
      k.ui.ShowMessage(1, 1, 3, std::string_view("NO GRAPHIC MODE"), std::string_view(""), 20, 10);
      return again ? PlotReturn::kMenuRedraw : PlotReturn::kMenuShown;
    }
    DrawPlotScreen(k, st);
    const KeyLoopEnd end = KeyLoop(k, st);
    k.pc.screen().SetMode(0);
    switch (end) {
      case KeyLoopEnd::kPlotAgain: continue;
      case KeyLoopEnd::kMainMenu: return PlotReturn::kMainMenu;
      case KeyLoopEnd::kEndProgram: return PlotReturn::kEndProgram;
      case KeyLoopEnd::kNoPanels: return PlotReturn::kMenuNoPanels;
      case KeyLoopEnd::kBackToMenu: return PlotReturn::kMenuRedraw;
    }
  }
}

}  // namespace plot
