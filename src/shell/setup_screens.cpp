/*
 * Runs the setup dialogs, which change settings held in the Korvel state: the profile colours, the
 * plot mode with its colour flag, and the mercury switch. Each one calls OpenOnPage3, draws its
 * frame over the copied screen, reads keys and ends with ShowScreenPage. Changes go straight into
 * the state, and nothing here writes them to disk. The caller in the main menu rewrites the status
 * values or the whole screen afterwards.
 */
#include "shell/setup_screens.h"

#include <cctype>

#include "shell/startup.h"

namespace shell {
namespace {

void WriteAt(platform::Screen& screen, int row, int col, std::string_view text) {
  screen.Locate(row, col);
  screen.Print(text);
}

// The copy is made before the active page changes, so the dialog is drawn over an image of the
// main screen while page 0 keeps the original.
void OpenOnPage3(korvel::Korvel& k) {
  auto& screen = k.pc.screen();
  screen.CopyPage(0, 3);
  screen.SetActivePage(3);
  screen.SetVisiblePage(3);
}

// Entry n, counted from 1, describes ProfileColour[n], so the order here fixes which profile a
// colour belongs to. The text itself is at index n - 1.
const std::array<std::string, 8> kColourEntries{
    " Conductivity   VD   1", " Inphase        VD   1", " Conductivity   HD   1",
    " Inphase        HD   1", "  Conductivity  VD   2", "  Inphase       VD   2",
    "  Conductivity  HD   2", "  Inphase       HD   2"};

constexpr int kColourFirstRow = 10;
constexpr int kColourCol = 20;

void DrawColourSample(korvel::Korvel& k, int entry) {
  auto& screen = k.pc.screen();
  // Set directly: the sample shows the colour itself, whatever the display.
  screen.SetColour(k.ProfileColour[entry], 0);
  WriteAt(screen, kColourFirstRow + entry - 1, 43, std::string(16, '\xC4'));
  k.ui.SetColour(7, 0);
}

// The order is tied to kModes and to the odd and even rule in ChangeVideoSetup. The first 15
// characters of the graphic entries are the mode text that VideoSetupModeText cuts out.
const std::array<std::string, 7> kVideoEntries{
    "VGA   640 X 480  Colour", "VGA   640 X 480  Mono", "EGA   640 X 350  Colour",
    "EGA   640 X 350  Mono",   "CGA   640 X 200  Colour", "CGA   640 X 200  Mono",
    "No Graphic Mode"};

}  // namespace

std::string VideoSetupModeText(int mode) {
  switch (mode) {
    case 12: return kVideoEntries[0].substr(0, 15);
    case 9: return kVideoEntries[2].substr(0, 15);
    case 2: return kVideoEntries[4].substr(0, 15);
    default: return kVideoEntries[6];
  }
}

// A colour changes in the state as soon as the key is pressed. Esc only leaves the dialog and does
// not bring the old colours back.
void SelectColours(korvel::Korvel& k) {
  auto& ui = k.ui;
  auto& screen = k.pc.screen();
  OpenOnPage3(k);
  ui.SetColour(9, 0);
  ui.DrawFrame(7, 17, 21, 63);
  for (int i = 1; i <= 8; ++i) {
    WriteAt(screen, kColourFirstRow + i - 1, kColourCol, kColourEntries[i - 1]);
    DrawColourSample(k, i);
  }
  ui.SetColour(0, 7);
  ui.PrintCentred(std::string_view(" S e l e c t   P r o f i l e   C o l o u r s "), 8);
  ui.PrintCentred(std::string_view("   <Up/Dn> select,  <SPACE> change colours   "), 19);
  ui.PrintCentred(std::string_view("      <F1> default colours,  <Esc> exit      "), 20);
  ui.SetColour(8, 0);
  WriteAt(screen, 9, 23, "Component  Mode Orient.  Colour");
  ui.SetColour(0, 7);
  WriteAt(screen, kColourFirstRow, kColourCol, kColourEntries[0]);
  ui.SetColour(7, 0);

  // In mode 2 the key loop is never entered, so the colours stay as they are.
  if (k.display.screen_mode == 2) {
    ui.ShowMessage(1, 3, 2, std::string_view("Colours not allowed in CGA mode"), std::string_view(),
                   20, 11);
  } else {
    int sel = 1, row = kColourFirstRow, col = kColourCol;
    for (;;) {
      const platform::Key key = k.pc.WaitKey();
      if (key.is(' ')) {
        int16_t& c = k.ProfileColour[sel];
        // Steps through 1 to 7 and round again: 6 gives 7, and 7 gives 1. Colour 0 is never
        // chosen, as the sample would vanish on its background of 0.
        c = static_cast<int16_t>(c >= 7 ? 1 : c + 1);
        DrawColourSample(k, sel);
      } else if (key.is_scan(platform::kScanF1)) {
        for (int i = 1; i <= 8; ++i) {
          k.ProfileColour[i] = korvel::kDialogDefaultColours[i - 1];
          DrawColourSample(k, i);
        }
      } else if (key.extended()) {
        // F1 is an extended key too, so its test has to come before this branch. The list has a
        // single column, hence the 0 for the second one.
        ui.MoveMenuCursor(key.scan, sel, row, col, 8, kColourFirstRow,
                          kColourCol, 0, kColourEntries, 7, 0);
      } else if (key.is(platform::kEsc)) {
        break;
      }
    }
  }
  ui.ShowScreenPage(3, 0);
}

void ChangeVideoSetup(korvel::Korvel& k) {
  auto& ui = k.ui;
  auto& screen = k.pc.screen();
  OpenOnPage3(k);
  ui.SetColour(1, 7);
  ui.DrawFrame(11, 17, 22, 63);
  constexpr int kFirstRow = 14, kCol = 29;
  for (int i = 1; i <= 7; ++i) WriteAt(screen, kFirstRow + i - 1, kCol, kVideoEntries[i - 1]);
  ui.SetColour(0, 7);
  ui.PrintCentred(std::string_view("S e l e c t   V i d e o   M o d e"), 12);
  ui.SetColour(7, 1);
  WriteAt(screen, kFirstRow, kCol, kVideoEntries[0]);
  ui.SetColour(1, 7);

  // Only a choice leaves the dialog; Esc does not.
  int sel = 1, row = kFirstRow, col = kCol;
  for (;;) {
    const platform::Key key = k.pc.WaitKey();
    if (key.is(platform::kEnter)) break;
    if (key.extended())
      ui.MoveMenuCursor(key.scan, sel, row, col, 7, kFirstRow, kCol, 0,
                        kVideoEntries, 1, 7);
  }

  // Two entries share each graphic mode: choices 1 and 2 give 12, 3 and 4 give 9, 5 and 6 give 2,
  // and 7 gives 0.
  static constexpr int kModes[] = {12, 12, 9, 9, 2, 2, 0};
  k.display.screen_mode = kModes[sel - 1];
  // Odd choices are the colour entries, except 7, which has no graphics. Choice 3 gives mode 9
  // with colour 1, choice 4 mode 9 with colour 0.
  k.display.colour_display = (sel == 7 || sel % 2 == 0) ? 0 : 1;
  k.VideoModeText = VideoSetupModeText(k.display.screen_mode);
  // Works because a higher mode number means a higher resolution here: 12, 9, 2, 0. With a best
  // mode of 9, choosing VGA falls back to 9 and its text, while the colour flag keeps the choice
  // made.
  if (k.BestScreenMode < k.display.screen_mode) {
    k.display.screen_mode = k.BestScreenMode;
    k.VideoModeText = VideoSetupModeText(k.BestScreenMode);
    ui.ShowMessage(2, 3, 2, std::string_view("The highest possible resolution of the graphic adapter"),
                   std::string_view(k.VideoModeText), 10, 16);
  }
  // Comes after the limit above so that the settings fit the mode really kept. For mode 0 they
  // stay as they were.
  SetGraphicsSettings(k, k.display.screen_mode);
  ui.ShowScreenPage(3, 0);
}

void MercurySwitchDialog(korvel::Korvel& k) {
  auto& ui = k.ui;
  OpenOnPage3(k);
  ui.SetColour(1, 7);
  ui.DrawFrame(15, 5, 22, 75);
  ui.PrintCentred(std::string_view("Current parameter is given as a default parameters."), 17);
  ui.PrintCentred("Mercury Switch Indication (Y)es or (N)ot  (default is " + k.MercurySwitch + ") : ",
                  19);
  std::string answer = ui.ReadKey();
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF, which a plain char above 127 may give.
  for (char& c : answer) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (answer == std::string(1, platform::kEnter)) {
    // Enter keeps the setting.
  } else if (answer == "N") {
    k.MercurySwitch = "N";
  } else {
    // Whatever is neither Enter nor N counts as yes, so the setting ends up as "Y" or "N" unless
    // Enter keeps it.
    k.MercurySwitch = "Y";
  }
  ui.ShowScreenPage(3, 0);
}

}  // namespace shell
