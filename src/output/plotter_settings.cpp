/*
 * Keeps the plotter settings between visits: reads them from a text file, writes them back, and
 * falls back to computed defaults when the file cannot be read. Reading and writing both walk the
 * fields in one fixed order, so a field added to PlotterSettingsText needs its counterpart at the
 * same place in EnterPlotterSettings. Sizes are held in inches and turned into the menu unit only
 * in the file's text, while the margins stay in inches there too. ComputeGeometry supplies panel
 * height, gap and margins for the defaults and for a file saved with another panel count.
 */
#include "output/plotter_settings.h"

#include <cmath>

#include "drawing/drawing_rules.h"
#include "platform/errors.h"
#include "ui/numtext.h"

namespace output {
namespace {

constexpr int kFile = 2;

// Each call consumes the next number of the file, so calls must follow the file's order. A
// fractional number goes through Nearest before it is narrowed to 16 bits.
int16_t ReadInt(platform::Files& f) {
  return static_cast<int16_t>(drawing::Nearest(ui::Val(f.ReadNumberText(kFile))));
}
float ReadSingle(platform::Files& f) {
  return static_cast<float>(ui::Val(f.ReadNumberText(kFile)));
}

// Items separated by the print zones, as one line of the file.
class ZoneLine {
 public:
  ZoneLine& Item(const std::string& text) {
    // The padding is worked out from the column after the text so far, so the first item gets none
    // and starts the line.
    if (!text_.empty()) text_ += ui::ZonePadding(static_cast<int>(text_.size()) + 1);
    text_ += text;
    return *this;
  }
  std::string Text() const { return text_ + "\r\n"; }

 private:
  std::string text_;
};

// A text as the file keeps it: in double quotes when reading it back up to
// a comma, without its leading and trailing blanks, would change it (an
// empty line would not even be read as a value).
std::string TextItem(const std::string& text) {
  // A title such as North 5 goes out as it is; North, 5 gets quotes because the comma would end
  // the value on reading.
  const bool plain = !text.empty() && text.find(',') == std::string::npos &&
                     text.front() != ' ' && text.front() != '"' && text.back() != ' ' &&
                     text.front() != '\t' && text.back() != '\t';
  if (plain || text.find('"') != std::string::npos) return text;
  return "\"" + text + "\"";
}

// Fills entries 1 to 5 of both tables, component 1 solid and component 2 line type 4; index 0
// stays unused.
void DefaultTables(PlotterSettings& ps) {
  // Entries 4 and 5 get the values of their neighbours (mode H pen 2, mode
  // V pen 1), so that no curve is sent to pen 0 and left undrawn.
  constexpr std::array<int16_t, 6> kPens{0, 1, 2, 1, 2, 1};
  for (int i = 1; i <= 5; ++i) {
    ps.PlotterLineType[static_cast<size_t>(i)][1] = kSolidLineType;
    ps.PlotterLineType[static_cast<size_t>(i)][2] = 4;
    ps.PlotterPen[static_cast<size_t>(i)][1] = kPens[static_cast<size_t>(i)];
    ps.PlotterPen[static_cast<size_t>(i)][2] = kPens[static_cast<size_t>(i)];
  }
}

}  // namespace

float ShownSize(const PlotterSettings& ps, float inches) {
  return ps.MenuUnits == "C" ? inches * 2.54f : inches;
}

// An answer of -25.4 gives 10 inches; zero and positive answers pass through.
float AnswerInches(float answer) { return answer < 0 ? std::fabs(answer) / 2.54f : answer; }

// Centres a short plot on 7.5 inches: a height of 6 gives 0.75, a height of 8 gives 0 instead of a
// negative margin.
float TopMarginFor(float height_in) {
  return height_in < 7.5f ? (7.5f - height_in) / 2.0f : 0.0f;
}

// Each panel takes ten of its eleven units and the gap one. With 7 inches and 2 panels, a unit is
// 7/22, so a panel is 3.18 and a gap 0.32 inches. A count below 1 is taken as 1, which avoids a
// division by zero.
void ComputeGeometry(PlotterSettings& ps, int panels) {
  const float n = static_cast<float>(panels > 0 ? panels : 1);
  ps.PanelHeightIn = ps.PlotHeightIn / (11.0f * n) * 10.0f;
  ps.GapHeightIn = ps.PlotHeightIn / (11.0f * n);
  ps.LeftMarginIn = (10.25f - ps.PlotWidthIn) / 2.0f;
  ps.TopMarginIn = TopMarginFor(ps.PlotHeightIn);
}

PlotterSettings DefaultPlotterSettings(int panels) {
  PlotterSettings ps;
  ComputeGeometry(ps, panels);
  DefaultTables(ps);
  return ps;
}

PlotterSettings EnterPlotterSettings(platform::Files& files, const store::SurveyStore& s) {
  PlotterSettings ps;
  try {
    files.Open(kFile, kPlotterSettingsFile, platform::OpenMode::kInput);
    const int saved_panels = ReadInt(files);
    // Width, height, panel and gap wait in locals, because the unit they were saved in comes later
    // in the file, among the texts.
    float width = ReadSingle(files);
    float height = ReadSingle(files);
    ps.Smoothing = ReadInt(files);
    ps.Markers = ReadInt(files);
    float panel = ReadSingle(files);
    float gap = ReadSingle(files);
    ps.LeftMarginIn = ReadSingle(files);
    ps.TopMarginIn = ReadSingle(files);
    for (std::string* text :
         {&ps.PaperOrient, &ps.CurveWindow, &ps.Title, &ps.TitlePos, &ps.LineTypes, &ps.LabelsPos,
          &ps.ProfileNames, &ps.MenuUnits, &ps.PanelBox, &ps.Reserved, &ps.LengthUnit,
          &ps.Comments, &ps.Handshaking, &ps.OutputPort}) {
      *text = files.ReadValue(kFile);
    }
    for (size_t comp = 1; comp <= 2; ++comp) {
      for (size_t i = 1; i <= 5; ++i) {
        ps.PlotterLineType[i][comp] = ReadInt(files);
        ps.PlotterPen[i][comp] = ReadInt(files);
      }
    }
    ps.LabelHeight = ReadSingle(files);
    ps.LabelWidth = ReadSingle(files);
    files.Close(kFile);
    // The sizes were saved in the menu unit; the margins in inches.
    const float to_in = ps.MenuUnits == "C" ? 1.0f / 2.54f : 1.0f;
    ps.PlotWidthIn = width * to_in;
    ps.PlotHeightIn = height * to_in;
    ps.PanelHeightIn = panel * to_in;
    ps.GapHeightIn = gap * to_in;
    // Runs after the conversion, since it needs the plot size in inches; it overwrites the saved
    // margins as well.
    if (saved_panels != s.PanelCount) ComputeGeometry(ps, s.PanelCount);
  } catch (const platform::DosError&) {
    files.Close(kFile);
    // Replaces the whole struct, so values read before the failure do not mix with the defaults.
    ps = DefaultPlotterSettings(s.PanelCount);
  }
  ps.PaperOrient = "H";
  if (ps.LineTypes == "P") {
    // The second bound keeps the index inside the tables when the survey has more lines than
    // slots.
    for (int line = 6; line <= s.LineCount && line < store::kLineSlots; ++line) {
      for (size_t comp = 1; comp <= 2; ++comp) {
        ps.PlotterLineType[static_cast<size_t>(line)][comp] = kSolidLineType;
        ps.PlotterPen[static_cast<size_t>(line)][comp] = 1;
      }
    }
  }
  // Set on both paths, from the survey and not from the file, which does not hold it.
  ps.AxisLevel = s.PlotComponentSel == 'I' ? s.PlotInphFrom : s.PlotCondFrom;
  return ps;
}

std::string PlotterSettingsText(const PlotterSettings& ps, int panel_count) {
  std::string out;
  out += ZoneLine()
             .Item(ui::NumPrint(static_cast<int32_t>(panel_count)))
             .Item(ui::NumPrint(ShownSize(ps, ps.PlotWidthIn)))
             .Item(ui::NumPrint(ShownSize(ps, ps.PlotHeightIn)))
             .Item(ui::NumPrint(static_cast<int32_t>(ps.Smoothing)))
             .Item(ui::NumPrint(static_cast<int32_t>(ps.Markers)))
             .Text();
  out += ZoneLine()
             .Item(ui::NumPrint(ShownSize(ps, ps.PanelHeightIn)))
             .Item(ui::NumPrint(ShownSize(ps, ps.GapHeightIn)))
             .Item(ui::NumPrint(ps.LeftMarginIn))
             .Item(ui::NumPrint(ps.TopMarginIn))
             .Text();
  for (const std::string* text :
       {&ps.PaperOrient, &ps.CurveWindow, &ps.Title, &ps.TitlePos, &ps.LineTypes, &ps.LabelsPos,
        &ps.ProfileNames, &ps.MenuUnits, &ps.PanelBox, &ps.Reserved, &ps.LengthUnit,
        &ps.Comments, &ps.Handshaking, &ps.OutputPort}) {
    out += TextItem(*text) + "\r\n";
  }
  // The component is the outer loop, as in the reading loop; swapping them would exchange pens and
  // line types between curves.
  for (size_t comp = 1; comp <= 2; ++comp) {
    for (size_t i = 1; i <= 5; ++i) {
      out += ui::NumPrint(static_cast<int32_t>(ps.PlotterLineType[i][comp])) +
             ui::NumPrint(static_cast<int32_t>(ps.PlotterPen[i][comp])) + "\r\n";
    }
  }
  out += ZoneLine().Item(ui::NumPrint(ps.LabelHeight)).Item(ui::NumPrint(ps.LabelWidth)).Text();
  return out;
}

void SavePlotterSettings(platform::Files& files, const PlotterSettings& ps, int panel_count) {
  files.Close(kFile);
  // Replaced only once complete: a failure keeps the settings file as it was.
  files.Open(kFile, kPlotterSettingsFile, platform::OpenMode::kReplace);
  // Close stands inside the try, so an error while finishing the file also abandons it before the
  // caller sees the exception.
  try {
    files.Print(kFile, PlotterSettingsText(ps, panel_count));
    files.Close(kFile);
  } catch (...) {
    files.Abandon(kFile);
    throw;
  }
}

void SetDefaultLineTypes(PlotterSettings& ps) {
  // The leading 0 is only a filler that lets entry i use kTypes[i]; entry 5 keeps what it had.
  constexpr std::array<int16_t, 5> kTypes{0, kSolidLineType, 6, 4, 5};
  ps.LineTypes = "D";
  for (size_t i = 1; i <= 4; ++i) {
    ps.PlotterLineType[i][1] = kTypes[i];
    ps.PlotterLineType[i][2] = kTypes[i];
    ps.PlotterPen[i][1] = 3;
    ps.PlotterPen[i][2] = 1;
  }
}

}  // namespace output
