/*
 * Draws the main screen and turns keys into calls of the other screens. MainMenu runs two loops:
 * the outer one sets the item texts and draws everything, the inner one reads keys until an item
 * asks for a redraw. The selected item lives in k.MenuSel, counted from 1, and its place on the
 * screen is worked out from that number. Items that disturb little of the screen repair it in
 * place with WriteStatusValues and HighlightFirstItem; the others set redraw. EndProgram is the
 * way out, both from here and from the close request caught in RunKorvel.
 */
#include "shell/main_menu.h"

#include "logger/screens.h"
#include "output/contour_menu.h"
#include "output/listing.h"
#include "platform/errors.h"
#include "plot/screen_plot.h"
#include "shell/config.h"
#include "shell/load_dialog.h"
#include "shell/setup_screens.h"

namespace shell {
namespace {

constexpr int kMenuRows = 7;
constexpr int kMenuFirstRow = 14;
constexpr int kMenuCol1 = 8;
constexpr int kMenuCol2 = 48;
constexpr const char* kCompanion = "pikolan";

// The values are positions in MainMenuItems counted from 1, and the switch in MainMenu relies on
// that. An item added or moved here must be added or moved in SetMainMenuItems too, or a text
// would start the wrong action.
enum Item {
  kEnterDataFiles = 1,
  kPlotData,
  kContourFile,
  kConvertFiles,
  kDisplayData,
  kMercurySwitch,
  kEndProgram,
  kCopyFiles,
  kLoadPolycorder,
  kCommunicationTest,
  kPrintData,
  kSelectColours,
  kVideoSetup,
  kCleanMemory,
};

void SetMainMenuItems(korvel::Korvel& k) {
  k.MainMenuItems = {"Enter Data Files",
                     "P l o t   D a t a",
                     "Write File for Contour Package",
                     "Convert DL Files to KORVEL Format",
                     "Display Data",
                     "Mercury Switch Indication",
                     "End Program",
                     "Copy Files from Polycorder 720",
                     "Load Polycorder 720 from PC",
                     "Polycorder Communication Test",
                     "Print Data",
                     "Select Colours",
                     "Change Video Setup",
                     "Clean Program Memory"};
}

void WriteAt(platform::Screen& screen, int row, int col, std::string_view text) {
  screen.Locate(row, col);
  screen.Print(text);
}

// Item k's place on the main screen.
int ItemRow(int item) { return kMenuFirstRow + (item - 1) % kMenuRows; }
// Items 1 to 7 fill the left column, 8 to 14 the right one. Item 10 goes to row 14 + 9 % 7 = 16,
// column 48, beside item 3.
int ItemCol(int item) { return item <= kMenuRows ? kMenuCol1 : kMenuCol2; }

// Writes the item again in normal colours at its place.
void UnhighlightItem(korvel::Korvel& k, int item) {
  k.ui.SetColour(7, 0);
  WriteAt(k.pc.screen(), ItemRow(item), ItemCol(item), k.MainMenuItems[item - 1]);
}

// Paints item 1 only. If another item is still highlighted, the caller must call UnhighlightItem
// first, or two items would look selected. The colours are left at 7 on 0, which later printing
// counts on.
void HighlightFirstItem(korvel::Korvel& k) {
  k.MenuSel = 1;
  k.ui.SetColour(0, 7);
  WriteAt(k.pc.screen(), ItemRow(1), ItemCol(1), k.MainMenuItems[0]);
  k.ui.SetColour(7, 0);
}

void NoDataMessage(korvel::Korvel& k) {
  k.pc.Tone(500, 1);
  k.ui.ShowMessage(2, 0, 3, std::string_view("! NO DATA !"),
                   std::string_view("Data should be entered at proper option of Main Menu"), 10, 16);
}

// Item 8.  Returns only when the switch is given up.
void SwitchToTransferProgram(korvel::Korvel& k) {
  auto& ui = k.ui;
  auto& screen = k.pc.screen();
  // The companion is looked up beside this program, never in the current
  // directory, which may hold anything a data disk brought along.
  if (k.find_companion(kCompanion).empty()) {
    ui.ShowMessage(2, 0, 3,
                   "Program " + std::string(kCompanion) +
                       " does not exist in current directory or disk drive",
                   std::string_view("copy the file to directory or change disk in floppy drive"), 4,
                   4);
    return;
  }
  // With an empty store there is nothing to lose, so the question is skipped.
  if (k.store->LineCount > 0) {
    ui.SetColour(4, 7);
    ui.DrawFrame(14, 5, 19, 75);
    ui.PrintCentred(std::string_view("After executing this option data will have to be re-entered"), 16);
    ui.PrintCentred(std::string_view("<ENTER> to proceed, any other key to omit this option"), 17);
    k.pc.Tone(50, 2);
    if (!k.pc.WaitKey().is(platform::kEnter)) {
      ui.ShowScreenPage(3, 0);
      return;
    }
  }
  ui.SetColour(7, 0);
  screen.Clear();
  ui.PrintCentred(std::string_view("Please wait..."), 19);
  // The screen is already cleared here, so if this call comes back the caller has to redraw;
  // MainMenu does so after this item in any case.
  k.pc.SwitchTo(kCompanion);
}

}  // namespace

// Writes the values only; the labels beside them come from DrawMainScreen and must already be on
// the active page.
void WriteStatusValues(korvel::Korvel& k) {
  auto& screen = k.pc.screen();
  const auto& s = *k.store;
  k.ui.SetColour(7, 0);
  WriteAt(screen, 9, 68, ui::NumPrint(int32_t{s.LineCount}));
  WriteAt(screen, 10, 68, ui::NumPrint(int32_t{s.DataPointCount()}));
  WriteAt(screen, 11, 68, ui::NumPrint(int32_t{s.CommentCount}));
  // Both texts are 8 characters long, so the shorter one wipes out the longer. The same holds for
  // "Mono  " and "Colour" below.
  WriteAt(screen, 9, 26, k.MercurySwitch == "Y" ? "Auto    " : "Not Auto");
  WriteAt(screen, 10, 26, k.VideoModeText);
  WriteAt(screen, 11, 26, k.display.colour_display == 1 ? "Colour" : "Mono  ");
}

void DrawMainScreen(korvel::Korvel& k) {
  auto& screen = k.pc.screen();
  auto& ui = k.ui;
  // Drawn on page 0 while page 3 is shown, so the finished screen comes up
  // at once.
  screen.SetVisiblePage(3);
  screen.SetActivePage(0);
  ui.SetColour(7, 0);
  screen.Clear();
  ui.DrawScreenFrame(12, 23, 0, 0, 0, 0);
  WriteAt(screen, 2, 67, "Version 1.02");
  ui.SetColour(15, 0);
  ui.DrawFrame(2, 25, 5, 55);
  ui.PrintCentred(std::string_view("K O R V E L"), 3);
  ui.PrintCentred(std::string_view("Ostrand Limited"), 4);
  ui.SetColour(7, 0);
  WriteAt(screen, 7, 9, "Program Setup");
  // The rule under each heading is as long as the heading: 13 characters here, 20 under "Currently
  // in program".
  WriteAt(screen, 8, 9, std::string(13, '\xC4'));
  WriteAt(screen, 9, 8, "Mercury Switch :");
  WriteAt(screen, 10, 8, "Video Mode     : ");
  WriteAt(screen, 11, 8, "Colour Display :");
  WriteAt(screen, 7, 46, "Currently in program");
  WriteAt(screen, 8, 46, std::string(20, '\xC4'));
  WriteAt(screen, 9, 45, "Number of profiles    :");
  WriteAt(screen, 10, 45, "Number of data points :");
  WriteAt(screen, 11, 45, "Number of comments    :");
  // Reads MainMenuItems, so SetMainMenuItems must have run before.
  for (int item = 1; item <= korvel::kMainMenuItemCount; ++item)
    WriteAt(screen, ItemRow(item), ItemCol(item), k.MainMenuItems[item - 1]);
  ui.ShowPromptHint(24, 2);
  WriteStatusValues(k);
  // Has to follow the loop above, which writes item 1 in normal colours. It also puts MenuSel back
  // to 1, so each full redraw moves the selection to the first item.
  HighlightFirstItem(k);
  ui.ShowScreenPage(3, 0);
}

// A DosError from writing the settings does not stop the program from ending; other exceptions
// pass through to the caller.
void EndProgram(korvel::Korvel& k, int status) {
  auto& files = k.pc.files();
  files.Close(2);
  // Stays empty when the settings were written, so it serves as the failure flag as well as the
  // text.
  std::string failure;
  try {
    WriteConfig(k);
  } catch (const platform::DosError& e) {
    // The settings cannot be kept (a write-protected directory, a full
    // disk): the program says so and ends all the same.
    failure = ConfigNotWrittenText(e.code());
  }
  k.ui.SetColour(7, 0);
  k.pc.screen().Clear();
  // Ended by a person: the message waits for a key.  Ended by a signal
  // (logout, shutdown): nobody would answer, so the program ends at once.
  if (!failure.empty() && status == 0) {
    k.ui.PrintCentred(failure, 12);
    k.ui.PrintCentred(std::string_view("The settings are not kept, press any key"), 13);
    k.pc.WaitKey();
    k.pc.screen().Clear();
  }
  k.pc.End(status);
}

// The outer loop has no exit of its own: control leaves through EndProgram or through an exception
// such as CloseRequested, which RunKorvel catches.
int MainMenu(korvel::Korvel& k) {
  for (;;) {
    SetMainMenuItems(k);
    DrawMainScreen(k);
    bool redraw = false;
    while (!redraw) {
      const platform::Key key = k.pc.WaitKey();
      if (key.extended()) {
        // Row and column are worked out afresh for each key, so MenuSel alone carries the
        // position. The cursor routine works on int copies, and only the selection is stored back.
        int row = ItemRow(k.MenuSel), col = ItemCol(k.MenuSel);
        int sel = k.MenuSel;
        k.ui.MoveMenuCursor(key.scan, sel, row, col, kMenuRows, kMenuFirstRow,
                            kMenuCol1, kMenuCol2, k.MainMenuItems, 7, 0);
        k.MenuSel = static_cast<int16_t>(sel);
        continue;
      }
      if (!key.is(platform::kEnter)) continue;
      switch (k.MenuSel) {
        case kEnterDataFiles:
          EnterDataFilesMenu(k);
          // The dialog leaves the main screen standing, and the selection is still item 1, so new
          // counts and a fresh highlight are enough.
          WriteStatusValues(k);
          HighlightFirstItem(k);
          break;
        case kPlotData:
          k.ResumeFlag = 0;
          if (plot::ScreenPlot(k) == plot::kResultEndProgram) EndProgram(k);
          redraw = true;
          break;
        case kContourFile:
          // The count is tested first, so the contour menu is entered only with at least one line
          // in the store.
          if (k.store->LineCount == 0) {
            NoDataMessage(k);
          } else if (output::ContourFileMenu(k) == output::kContourEndProgram) {
            EndProgram(k);
          }
          redraw = true;
          break;
        case kDisplayData:
        case kPrintData:
          output::ListData(k, 0);
          redraw = true;
          break;
        case kMercurySwitch:
          // The highlight stays on this item; only the setup block can have changed.
          MercurySwitchDialog(k);
          WriteStatusValues(k);
          break;
        case kEndProgram:
          // Needs no break: EndProgram does not return, so control cannot run on into the next
          // case.
          EndProgram(k);
        case kCopyFiles:
          SwitchToTransferProgram(k);
          redraw = true;
          break;
        case kSelectColours:
          // Done before the dialog for two reasons: the dialog works on a copy of this page, and
          // HighlightFirstItem afterwards does not repaint the item left behind.
          UnhighlightItem(k, kSelectColours);
          SelectColours(k);
          WriteStatusValues(k);
          HighlightFirstItem(k);
          break;
        case kVideoSetup:
          UnhighlightItem(k, kVideoSetup);
          ChangeVideoSetup(k);
          redraw = true;
          break;
        case kLoadPolycorder:
          logger::LoadPolycorderFromPc(k);
          redraw = true;
          break;
        case kConvertFiles:
          logger::FileConversionMenu(k);
          redraw = true;
          break;
        case kCommunicationTest:
          logger::CommunicationTest(k);
          redraw = true;
          break;
        case kCleanMemory:
          // The redraw that follows brings the three counts on the screen up to date.
          store::CleanStore(*k.store, k.ResumeFlag);
          redraw = true;
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace shell
