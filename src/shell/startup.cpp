/*
 * Brings the program up and hands it to the main menu. Startup reads the configuration, finds the
 * best graphic mode and empties the store; RunKorvel then stays in MainMenu and turns a close
 * request into EndProgram with the status it carries.
 */
#include "shell/startup.h"

#include "shell/config.h"
#include "shell/korvel.h"
#include "shell/main_menu.h"

namespace shell {

void SetGraphicsSettings(korvel::Korvel& k, int mode) {
  switch (mode) {
    case 12:
      k.GraphicTextRows = 60;
      // In each mode this is (GraphicTextRows - 2) * 8: 58 * 8 = 464, 41 * 8 = 328 and 23 * 8 =
      // 184.
      k.GraphicMaxY = 464;
      k.GraphicColourScale = 4;
      break;
    case 9:
      k.GraphicTextRows = 43;
      k.GraphicMaxY = 328;
      k.GraphicColourScale = 4;
      break;
    case 2:
      k.GraphicTextRows = 25;
      k.GraphicMaxY = 184;
      k.GraphicColourScale = 1;
      break;
    default:
      break;
  }
}

const char* StartupModeText(int mode) {
  switch (mode) {
    case 12: return "VGA  640 x 480";
    case 9: return "EGA  640 x 350";
    default: return "CGA  640 x 200";
  }
}

bool GraphicsTrial(korvel::Korvel& k) {
  auto& screen = k.pc.screen();
  // Runs from the highest resolution down, so the first mode accepted is the best one.
  for (int mode : {12, 9, 2}) {
    k.display.screen_mode = mode;
    k.display.colour_display = 1;
    k.VideoModeText = StartupModeText(mode);
    SetGraphicsSettings(k, mode);
    if (screen.SetMode(mode)) {
      // The mode was only tried; the menus need the text screen back.
      screen.SetMode(0);
      return true;
    }
  }
  auto& ui = k.ui;
  screen.SetMode(0);
  ui.SetColour(0, 7);
  ui.DrawFrame(10, 5, 20, 75);
  ui.PrintCentred(std::string_view("The required graphic adapter is not detected"), 12);
  ui.PrintCentred(std::string_view("This program requires CGA, EGA or VGA graphic capabilities"), 14);
  ui.PrintCentred(std::string_view("Without above capabilities"), 16);
  ui.PrintCentred(std::string_view("data can be transferred from the Polycorder to PC"), 17);
  ui.PrintCentred(std::string_view("by running PIKOLAN program directly."), 18);
  ui.SetColour(7, 0);
  return false;
}

int RunKorvel(platform::VirtualPC& pc) {
  korvel::Korvel k(pc);
  return RunKorvel(k);
}

bool Startup(korvel::Korvel& k) {
  // Read before the trial, which sets the mode, colour flag and mode text itself, so the mode
  // found stands.
  ReadConfig(k);
  if (!GraphicsTrial(k)) return false;
  // Kept as the upper limit that ChangeVideoSetup applies to later choices.
  k.BestScreenMode = static_cast<int16_t>(k.display.screen_mode);
  store::ResetStore(*k.store);
  return true;
}

int RunKorvel(korvel::Korvel& k) {
  k.pc.set_close_guard([&k] { return k.store->LineCount > 0; });
  if (!Startup(k)) return 1;
  try {
    return MainMenu(k);
  } catch (const platform::CloseRequested& close) {
    EndProgram(k, close.status);
  }
}

}  // namespace shell
