#pragma once
// The settings of the Printer Plot Menu and their file "PRNT11.INI" in the
// current directory: read when the menu opens, written when it is left.
#include <string>

#include "output/printer_plot.h"
#include "platform/files.h"
#include "store/survey_store.h"

namespace output {

inline constexpr const char* kPrinterIniName = "PRNT11.INI";
constexpr int kPrinterIniChannel = 2;

struct PrinterMenuSettings {
  // Sizes as shown in the menu unit.
  float width = 8.0f;
  float height = 7.1f;
  float panel_height = 0.0f;
  float gap = 0.0f;
  // The same in inches.
  float width_in = 8.0f;
  float height_in = 7.1f;
  float panel_height_in = 0.0f;
  float gap_in = 0.0f;
  // Margins in inches.
  float left_margin = 0.0f;
  float top_margin = 0.0f;
  int paper_width = 8;
  std::string axis_unit = "metres";
  std::string comment_marks;      // "Y" marks comments
  std::string title;
  std::string title_position = "T";
  std::string title_centring = "P";
  std::string title_size = "N";
  std::string reserved1 = "N";
  std::string labels_position = "O";
  std::string line_names;         // "Y" prints them
  std::string menu_units = "I";   // "I" or "C"
  std::string panel_box = "N";
  std::string reserved2 = "N";
  std::string reserved3 = "N";
  std::string printer = "E";
  float axis_level = 0.0f;

  bool centimetres() const { return menu_units == "C"; }
  // A shown size of an inch value, in the menu unit.
  float Shown(float inches) const { return centimetres() ? inches * 2.54f : inches; }
  // "Epson", "Riteman", "Okimate" or "IBM Pro"; the escape family 'E' or 'I'.
  std::string PrinterName() const;
  char Family() const;
};

// The contents of a settings file as written.
struct PrinterIniFile {
  int panel_count = 0;
  float width = 0, height = 0;  // menu unit
  int paper_width = 0;
  float panel_height = 0, gap = 0;  // menu unit
  float left_margin = 0, top_margin = 0;  // inches
  std::string texts[14];
};

// Reads the open channel; false (file unusable) on any error or when the
// file ends early.
bool ReadPrinterIni(platform::Files& files, int channel, PrinterIniFile& out);
// Writes the settings to the open channel.
void WritePrinterIni(platform::Files& files, int channel, const PrinterMenuSettings& set,
                     int panel_count);

// The menu's settings on entry: from the file in the current directory when
// it can be read, else the defaults; sizes, margins and level worked out
// for the current plot.
PrinterMenuSettings EnterPrinterSettings(platform::Files& files, const store::SurveyStore& s);

// Saves the settings to "PRNT11.INI"; throws platform::DosError.
void SavePrinterSettings(platform::Files& files, const PrinterMenuSettings& set, int panel_count);

// Panel height and gap (in the settings' shown and inch values) from the
// height: ten parts a panel, one a gap.
void SplitPanelHeight(PrinterMenuSettings& set, int panel_count);

// What the printing takes from the menu.
PrinterPlotSettings ToPlotSettings(const PrinterMenuSettings& set);

}  // namespace output
