#pragma once
// The Plotter Menu's settings: sizes on paper (held in inches), the look of
// axes, labels, comments, markers and title, the pen and line type of every
// curve, the port and the handshaking; and their settings file PLOT11.INI.
//
// PLOT11.INI (text, CR LF line ends, numbers in the number text, the items
// of lines 1, 2 and 27 padded to the 14-column print zones):
//   1      panel count, width, height (menu unit), smoothing, markers
//   2      panel height, gap (menu unit), left margin, top margin (inches)
//   3-16   one text each: paper orientation, curve window, title, title
//          position, types of line, labels position, profile names, menu
//          units, panel box, reserved text, length axis unit, comments,
//          handshaking, output port
//   17-26  component 1 then 2, index 1 to 5: line type and pen
//   27     label height, label width (cm)
// A title that holds a comma, or starts with a blank or a double quote, is
// written in double quotes so that it reads back as it was typed.
#include <array>
#include <cstdint>
#include <string>

#include "platform/files.h"
#include "store/survey_store.h"

namespace output {

inline constexpr const char* kPlotterSettingsFile = "PLOT11.INI";

// A line type as stored for a solid line (the user sees and types 1).
inline constexpr int16_t kSolidLineType = 7;
// Entries of the pen and line type tables: (index 0-61, component 1-2).
using PenTable = std::array<std::array<int16_t, 3>, store::kLineSlots>;

struct PlotterSettings {
  // Sizes in inches.
  float PlotWidthIn = 9;
  float PlotHeightIn = 7;
  float PanelHeightIn = 0;
  float GapHeightIn = 0;
  float LeftMarginIn = 0;
  float TopMarginIn = 0;

  int16_t Smoothing = 0;  // points per station interval, 0-9
  int16_t Markers = 0;    // 1 arrows above the length axis, -1 below, 0 none
  std::string PaperOrient = "H";
  std::string CurveWindow = "F";  // "F" or a percentage ("10")
  std::string Title;
  std::string TitlePos = "T";      // T, B, N
  std::string LineTypes = "D";     // D default, S selected, P every line
  std::string LabelsPos = "O";     // O, I, V, H
  std::string ProfileNames = "I";  // I, O, N
  std::string MenuUnits = "I";     // I inches, C centimetres
  std::string PanelBox = "N";      // Y, N
  std::string Reserved = "N";      // carried through the file unchanged
  std::string LengthUnit = "metres";
  std::string Comments = "N";     // P, p, M, m, N
  std::string Handshaking = "H";  // H hardware, S software
  std::string OutputPort = "COM1:";
  float LabelWidth = .12f;   // cm
  float LabelHeight = .18f;  // cm
  // Where the length axis crosses the first plotted component's scale.
  float AxisLevel = 0;

  PenTable PlotterPen{};
  PenTable PlotterLineType{};
};

// A size in the menu unit (centimetres: times 2.54).
float ShownSize(const PlotterSettings& ps, float inches);
// An answer to a size prompt in inches: positive values are inches,
// negative ones centimetres.
float AnswerInches(float answer);

// Panel height and gap for n panels (ten units each panel, one each gap),
// margins that centre the plot on 10.25 by 7.5 inches (a plot taller than
// 7.5 inches gets a top margin of 0, as the height item gives it).
void ComputeGeometry(PlotterSettings& ps, int panels);
// The height item's margin rule.
float TopMarginFor(float height_in);

// The settings when no file can be read: the table's defaults, the computed
// geometry, the pen and line type defaults of entries 1-5.
PlotterSettings DefaultPlotterSettings(int panels);

// The Plotter Menu's entry: reads PLOT11.INI (channel 2) into the settings;
// any failure gives DefaultPlotterSettings without a message.  A file saved
// with another panel count gets the computed geometry.  Then the paper
// orientation becomes "H"; with types of line "P" the lines 6..line_count
// get line type 7 and pen 1; the length axis level is the first plotted
// component's "from" value.
PlotterSettings EnterPlotterSettings(platform::Files& files, const store::SurveyStore& s);

// The file's text for the settings saved with panel_count panels.
std::string PlotterSettingsText(const PlotterSettings& ps, int panel_count);
// Writes PLOT11.INI (channel 2).  Throws DosError.
void SavePlotterSettings(platform::Files& files, const PlotterSettings& ps, int panel_count);

// Types of line "D" (any key but S or P): entries 1-4 get line types 7, 6,
// 4, 5, conductivity pen 3, inphase pen 1.
void SetDefaultLineTypes(PlotterSettings& ps);

}  // namespace output
