#pragma once
// Everything one running KORVEL holds on top of the shared session: the
// store, the shell's settings and the main menu's state.  One object per
// program, passed by reference to every subsystem of KORVEL; the main menu
// (src/shell) sits above the subsystems and includes them, never the other
// way round.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "session/session.h"
#include "store/data_file.h"
#include "store/survey_store.h"

namespace korvel {

constexpr int kMainMenuItemCount = 14;

// Colours of the eight component/mode/orientation combinations when the
// configuration file cannot be read, and the defaults of the colour dialog's
// F1 (they differ in entries 2 and 4).
constexpr std::array<int16_t, 8> kIniDefaultColours{4, 3, 1, 2, 7, 6, 2, 5};
constexpr std::array<int16_t, 8> kDialogDefaultColours{4, 2, 1, 3, 7, 6, 2, 5};
constexpr int16_t kDefaultPlotGaps = 2;

struct Korvel : session::Session {
  explicit Korvel(platform::VirtualPC& pc_in)
      : Session(pc_in, ui::Variant::kKorvel), store(std::make_unique<store::SurveyStore>()) {}

  std::unique_ptr<store::SurveyStore> store;

  int16_t GraphicTextRows = 60;
  int16_t GraphicMaxY = 464;
  int16_t GraphicColourScale = 4;
  std::string VideoModeText = "VGA  640 x 480";
  int16_t BestScreenMode = 12;
  std::string MercurySwitch = "Y";
  std::array<int16_t, 9> ProfileColour{};  // [1..8]
  std::string DefaultMode = "V";
  std::string DefaultOrient = "1";
  // MainMenuItems[k - 1] is the text of item k.
  std::array<std::string, kMainMenuItemCount> MainMenuItems{};
  int16_t MenuSel = 1;
  int16_t ResumeFlag = 0;
  // The data file reader's state that lives from line to line (the segment
  // flag).
  store::LoaderState Loader;
};

}  // namespace korvel
