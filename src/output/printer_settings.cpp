/*
 * Carries the printer menu's settings between the settings file, the menu and the plot. The file
 * has two lines of numbers followed by one line for each text, and reading and writing depend on
 * the same order. EnterPrinterSettings starts from defaults, lays the file's values over them and
 * works out what the file cannot supply; SavePrinterSettings writes the result back. Sizes are
 * kept twice, in the menu's units and in inches, and ToPlotSettings passes on the inches.
 */
#include "output/printer_settings.h"

#include <cmath>

#include "drawing/drawing_rules.h"
#include "platform/errors.h"
#include "ui/numtext.h"

namespace output {
namespace {

// Numbers of a line: they end at a blank, a comma or the line end.
std::vector<std::string> NumberItems(const std::string& line) {
  // An empty place between commas counts as an item, but a comma at the end adds none: "3 , 8,,5"
  // gives "3", "8", "" and "5", and "5," gives just "5".
  std::vector<std::string> items;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',') ++j;
    items.push_back(line.substr(i, j - i));
    while (j < line.size() && line[j] == ' ') ++j;
    if (j < line.size() && line[j] == ',') ++j;
    i = j;
  }
  return items;
}

// A text item: leading blanks dropped, up to a comma; a text written in
// double quotes (one with a comma, a quote or leading blanks) is what lies
// between the first and the last quote.
std::string TextItem(const std::string& line) {
  const size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  if (line[start] == '"') {
    // Searching from the end lets a text hold quotes of its own without escapes: "a "b", c" in
    // outer quotes reads as a "b", c. A single quote mark alone fails the test below and is read
    // as plain text.
    const size_t end = line.rfind('"');
    if (end > start) return line.substr(start + 1, end - start - 1);
  }
  const size_t comma = line.find(',', start);
  return line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
}

std::string TextLine(const std::string& text) {
  // Quotes just those texts that TextItem would otherwise cut at a comma, strip of leading blanks
  // or misread at a quote, so they come back unchanged.
  const bool quote = text.find_first_of(",\"") != std::string::npos ||
                     (!text.empty() && text[0] == ' ');
  return quote ? "\"" + text + "\"" : text;
}

int WholeNumber(const std::string& text) {
  const double v = ui::Val(text);
  // Checked before rounding, so a value outside the range raises an error that ReadPrinterIni
  // turns into an unreadable file. The finite test is needed for NaN, which passes the comparison.
  if (!std::isfinite(v) || std::fabs(v) > 32767) throw platform::DosError(6);  // overflow
  return drawing::Nearest(v);
}

float Single(const std::string& text) { return static_cast<float>(ui::Val(text)); }

// Items padded to the 14-column print zones.
std::string Zoned(std::initializer_list<std::string> items) {
  std::string line;
  bool first = true;
  for (const std::string& item : items) {
    // Padding goes between items, not after the last; adding 1 turns the length into the column
    // where the next character would stand.
    if (!first) line += ui::ZonePadding(static_cast<int>(line.size()) + 1);
    line += item;
    first = false;
  }
  return line;
}

}  // namespace

std::string PrinterMenuSettings::PrinterName() const {
  if (printer == "R") return "Riteman";
  if (printer == "O") return "Okimate";
  if (printer == "I") return "IBM Pro";
  return "Epson";
}

// Codes "O" and "I" share one command family; any other code, even an unknown one, gets 'E', in
// step with the fallback name above.
char PrinterMenuSettings::Family() const { return printer == "O" || printer == "I" ? 'I' : 'E'; }

// On false, out may be partly filled, so callers must use it only after true. Both number lines
// need at least four items; further ones are ignored.
bool ReadPrinterIni(platform::Files& files, int channel, PrinterIniFile& out) {
  try {
    const std::vector<std::string> one = NumberItems(files.ReadLine(channel));
    const std::vector<std::string> two = NumberItems(files.ReadLine(channel));
    if (one.size() < 4 || two.size() < 4) return false;
    out.panel_count = WholeNumber(one[0]);
    out.width = Single(one[1]);
    out.height = Single(one[2]);
    out.paper_width = WholeNumber(one[3]);
    out.panel_height = Single(two[0]);
    out.gap = Single(two[1]);
    out.left_margin = Single(two[2]);
    out.top_margin = Single(two[3]);
    for (std::string& text : out.texts) text = TextItem(files.ReadLine(channel));
    return true;
  } catch (const platform::DosError&) {
    return false;
  }
}

void WritePrinterIni(platform::Files& files, int channel, const PrinterMenuSettings& set,
                     int panel_count) {
  // The panel count is stored because the heights, gap and margins of the second line are reused
  // only for a survey with the same count.
  files.PrintLine(channel, Zoned({ui::NumPrint(static_cast<int32_t>(panel_count)),
                                  ui::NumPrint(set.width), ui::NumPrint(set.height),
                                  ui::NumPrint(static_cast<int32_t>(set.paper_width))}));
  files.PrintLine(channel, Zoned({ui::NumPrint(set.panel_height), ui::NumPrint(set.gap),
                                  ui::NumPrint(set.left_margin), ui::NumPrint(set.top_margin)}));
  // This order must match the texts table in EnterPrinterSettings; a change in one alone would
  // load values into the wrong fields.
  for (const std::string* text :
       {&set.axis_unit, &set.comment_marks, &set.title, &set.title_position, &set.title_centring,
        &set.title_size, &set.reserved1, &set.labels_position, &set.line_names, &set.menu_units,
        &set.panel_box, &set.reserved2, &set.reserved3, &set.printer})
    files.PrintLine(channel, TextLine(*text));
}

// Gives each panel ten parts of height and one of gap. A height of 11 with 2 panels makes panels
// of 5 and gaps of 0.5, together 11 again. Counts below 1 are taken as 1. Both height and
// height_in must be set before the call.
void SplitPanelHeight(PrinterMenuSettings& set, int panel_count) {
  const float n = static_cast<float>(panel_count < 1 ? 1 : panel_count);
  set.panel_height = set.height / (11.0f * n) * 10.0f;
  set.gap = set.height / (11.0f * n);
  set.panel_height_in = set.height_in / (11.0f * n) * 10.0f;
  set.gap_in = set.height_in / (11.0f * n);
}

PrinterMenuSettings EnterPrinterSettings(platform::Files& files, const store::SurveyStore& s) {
  PrinterMenuSettings set;
  PrinterIniFile ini;
  bool read = false;
  try {
    files.Open(kPrinterIniChannel, kPrinterIniName, platform::OpenMode::kInput);
    read = ReadPrinterIni(files, kPrinterIniChannel, ini);
  } catch (const platform::DosError&) {
    // A file that cannot be opened is no error here: the defaults stay in force.
    read = false;
  }
  files.Close(kPrinterIniChannel);
  bool line_two_used = false;
  if (read) {
    set.width = ini.width;
    set.height = ini.height;
    set.paper_width = ini.paper_width;
    std::string* texts[] = {&set.axis_unit, &set.comment_marks, &set.title, &set.title_position,
                            &set.title_centring, &set.title_size, &set.reserved1,
                            &set.labels_position, &set.line_names, &set.menu_units,
                            &set.panel_box, &set.reserved2, &set.reserved3, &set.printer};
    for (int i = 0; i < 14; ++i) *texts[i] = ini.texts[i];
    // Sizes split for another number of panels would not fill the height, so the second line is
    // then dropped and worked out afresh below.
    if (ini.panel_count == s.PanelCount) {
      set.panel_height = ini.panel_height;
      set.gap = ini.gap;
      set.left_margin = ini.left_margin;
      set.top_margin = ini.top_margin;
      line_two_used = true;
    }
  }
  if (set.paper_width == 0) set.paper_width = 8;
  // The file holds sizes in the menu's units, so this comes after its texts are copied in. A width
  // of 20.32 centimetres becomes 8 inches.
  const float to_inches = set.centimetres() ? 2.54f : 1.0f;
  set.width_in = set.width / to_inches;
  set.height_in = set.height / to_inches;
  if (line_two_used) {
    set.panel_height_in = set.panel_height / to_inches;
    set.gap_in = set.gap / to_inches;
  } else {
    SplitPanelHeight(set, s.PanelCount);
    // Centres the plot in inches: a 6-inch width on 8-inch paper leaves 1 at the left, and a
    // height of 8 in the 10 inches allowed leaves 1 at the top. A plot larger than that gives a
    // negative margin.
    set.left_margin = (static_cast<float>(set.paper_width) - set.width_in) / 2.0f;
    set.top_margin = (10.0f - set.height_in) / 2.0f;
  }
  // Taken from the survey's current plot range on every entry, not from the file.
  set.axis_level = s.PlotComponentSel == 'I' ? s.PlotInphFrom : s.PlotCondFrom;
  if (set.printer != "R" && set.printer != "O" && set.printer != "I") set.printer.assign(1, 'E');
  return set;
}

void SavePrinterSettings(platform::Files& files, const PrinterMenuSettings& set, int panel_count) {
  files.Close(kPrinterIniChannel);
  // Replaced only once complete: a failure keeps the settings file as it was.
  files.Open(kPrinterIniChannel, kPrinterIniName, platform::OpenMode::kReplace);
  try {
    WritePrinterIni(files, kPrinterIniChannel, set, panel_count);
    files.Close(kPrinterIniChannel);
  } catch (...) {
    // Reached when writing or closing fails; the error still goes on to the caller after the new
    // file is abandoned.
    files.Abandon(kPrinterIniChannel);
    throw;
  }
}

PrinterPlotSettings ToPlotSettings(const PrinterMenuSettings& set) {
  PrinterPlotSettings p;
  p.plot_width = set.width_in;
  p.panel_height = set.panel_height_in;
  p.gap = set.gap_in;
  // The margins have no second copy in inches and are passed on undivided, unlike the sizes above.
  p.left_margin = set.left_margin;
  p.top_margin = set.top_margin;
  p.paper_width = set.paper_width;
  p.family = set.Family();
  p.title = set.title;
  // The test for an empty text guards the index; the letters used instead are the defaults of
  // PrinterPlotSettings.
  p.title_position = set.title_position.empty() ? 'T' : set.title_position[0];
  p.title_centring = set.title_centring.empty() ? 'P' : set.title_centring[0];
  p.title_size = set.title_size.empty() ? 'N' : set.title_size[0];
  p.labels_position = set.labels_position.empty() ? 'O' : set.labels_position[0];
  // Only an exact capital "Y" switches an option on; "y" or "Yes" leaves it off.
  p.line_names = set.line_names == "Y";
  p.panel_box = set.panel_box == "Y";
  p.comment_marks = set.comment_marks == "Y";
  p.axis_unit = set.axis_unit;
  p.axis_level = set.axis_level;
  return p;
}

}  // namespace output
