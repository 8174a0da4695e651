#pragma once
// Everything one running KORVEL holds: the store, the shell's settings and
// the toolkit bound to the PC.  One object per program, passed by reference.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/pc.h"
#include "store/data_file.h"
#include "store/survey_store.h"
#include "ui/toolkit.h"

namespace shell {

constexpr int kMainMenuItemCount = 14;

// Colours of the eight component/mode/orientation combinations when the
// configuration file cannot be read, and the defaults of the colour dialog's
// F1 (they differ in entries 2 and 4).
constexpr std::array<int16_t, 8> kIniDefaultColours{4, 3, 1, 2, 7, 6, 2, 5};
constexpr std::array<int16_t, 8> kDialogDefaultColours{4, 2, 1, 3, 7, 6, 2, 5};
constexpr int16_t kDefaultPlotGaps = 2;

struct Korvel {
  explicit Korvel(platform::VirtualPC& pc_in)
      : pc(pc_in), ui(pc_in, display, ui::Variant::kKorvel),
        store(std::make_unique<store::SurveyStore>()) {}

  platform::VirtualPC& pc;
  ui::Display display;  // ScreenMode and ColourDisplay
  ui::Toolkit ui;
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

  // Finds the companion program's executable ("" when missing).
  std::function<std::string(const std::string&)> find_companion = platform::CompanionPath;
};

}  // namespace shell
