// ScreenPlot: the Screen Plot Menu's key loop and its items.
#include "plot/screen_plot.h"

#include "output/listing.h"
#include "plot/plot_menu.h"
#include "plot/plot_screen.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"

namespace plot {
namespace {

// MenuSel counts from 1 and MenuItems() from 0, so item 16 is read from index 15. MenuRow and
// MenuCol must belong to that same item, or its text is printed over another one.
void Highlight(korvel::Korvel& k, const PlotState& st) {
  k.ui.SetColour(0, 7);
  k.pc.screen().Locate(st.MenuRow, st.MenuCol);
  k.pc.screen().Print(MenuItems()[static_cast<size_t>(st.MenuSel - 1)]);
}

// Item 15 runs the data listing on a copy of the menu page (page 3).
void DisplayPrintFile(korvel::Korvel& k) {
  k.ui.ShowPromptHint(24, 1);
  platform::Screen& scr = k.pc.screen();
  // The listing works on a copy, so page 1 keeps the menu and the key loop can go on without
  // DrawMenuPage.
  scr.CopyPage(1, 3);
  scr.SetActivePage(3);
  scr.SetVisiblePage(3);
  output::ListData(k, 3);
  k.ui.ShowScreenPage(3, 1);
}

}  // namespace

int ScreenPlot(korvel::Korvel& k) {
  // The settings, the cursor's place and the last scales survive trips to the plot, but not a
  // return to the main menu.
  PlotState st;
  SetEntryDefaults(*k.store, st);
  DrawMenuPage(k, st);
  for (;;) {
    k.ui.ClearRows(21, 21);
    Highlight(k, st);
    k.ui.ShowPromptHint(24, 0);
    k.ui.SetColour(7, 0);
    k.ui.ClearRows(21, 22);
    const platform::Key key = k.pc.WaitKey();
    if (key.extended()) {
      k.ui.MoveMenuCursor(key.scan, st.MenuSel, st.MenuRow, st.MenuCol,
                          kMenuRows, kMenuFirstRow, kMenuCol1, kMenuCol2, MenuItems(), 7, 0);
      continue;
    }
    // Other plain keys, Esc among them, only start the loop again: the menu is left through its
    // items or a plot result.
    if (!key.is(platform::kEnter)) continue;
    switch (st.MenuSel) {
      case kGoToPlot:
        switch (GoToPlot(k, st)) {
          case PlotReturn::kMenuShown:
            break;
          case PlotReturn::kMenuRedraw:
            DrawMenuPage(k, st);
            break;
          case PlotReturn::kMenuNoPanels:
            // The page comes first because the message is put over it.
            DrawMenuPage(k, st);
            ShowNoPanelsMessage(k);
            break;
          case PlotReturn::kMainMenu:
            k.ui.ShowScreenPage(1, 0);
            return kResultMainMenu;
          case PlotReturn::kEndProgram:
            k.ui.ShowScreenPage(1, 0);
            return kResultEndProgram;
        }
        break;
      case kReturnToMainMenu:
        k.ui.ShowScreenPage(1, 0);
        return kResultMainMenu;
      case kEndProgram:
        k.ui.ShowScreenPage(1, 0);
        return kResultEndProgram;
      case kDisplayPrintFile:
        DisplayPrintFile(k);
        break;
      default:
        AskMenuItem(k, st, st.MenuSel);
        break;
    }
  }
}

}  // namespace plot
