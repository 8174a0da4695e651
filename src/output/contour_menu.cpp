#include "output/contour_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/contour_map.h"
#include "output/contour_viewer.h"
#include "output/contour_writer.h"
#include "platform/errors.h"
#include "ui/error_texts.h"
#include "ui/numtext.h"

namespace output {
namespace {

using platform::DosError;

constexpr int kItemCount = 9;
constexpr int kFirstRow = 7;
constexpr int kItemCol = 16;
constexpr int kFile = kViewerChannel;  // file number 2

enum Item {
  kFormat = 1,
  kFileName,
  kDipoleMode,
  kOrientation,
  kComponents,
  kGeometry,
  kCreate,
  kMainMenu,
  kEndProgram,
};

const std::array<std::string, kItemCount>& ItemTexts() {
  static const std::array<std::string, kItemCount> texts{
      "Format of created file", "Name of file to be created", "Dipoles Mode",
      "Instrument Orientation", "Components",                 "Survey geometry",
      "C R E A T E   F I L E",  "Return to Main Menu",        "End program"};
  return texts;
}

constexpr std::array<std::string_view, 5> kGeometryTexts{
    "  Survey lines along X - interval along Y constant or Y = line number,",
    "  Survey lines along X - interval between lines not constant,",
    "  Survey lines along Y - interval along X constant or X = line number,",
    "  Survey lines along Y - interval between lines not constant,",
    "  Other (arbitrary) geometry.",
};

// The program's error handler shows the Enter Data Files Menu's texts for
// file errors.
std::string FileErrorText(int code) { return ui::EnterDataFilesErrorText(code); }

std::string Upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool IsKey(const std::string& key, char c) { return key.size() == 1 && key[0] == c; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole number text: sign, digits with an optional point, an optional
// exponent; blanks around it allowed.
bool ParseNumber(std::string_view text, float& value) {
  text = TrimBlanks(text);
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool digits = false;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, digits = true;
  }
  if (!digits) return false;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    bool exp_digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, exp_digits = true;
    if (!exp_digits) return false;
  }
  if (i != text.size()) return false;
  value = static_cast<float>(ui::Val(text));
  return true;
}

// Two numbers separated by a comma.
bool ParsePair(std::string_view text, float& a, float& b) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseNumber(text.substr(0, comma), a) && ParseNumber(text.substr(comma + 1), b);
}

// The menu's settings; they live for one visit.
struct MenuState {
  ContourSettings settings;
  std::string format_text = "GEOSOFT format";
  std::string file_name;
  char open_mode = 'O';
  std::string mode_text = "Vertical";
  std::string component_text = "Both";
  std::string geometry_text = "Arbitrary";
  std::string suffix1, suffix2;
  char line_axis = 'Y';
  char cross_axis = 'X';
  // The running line coordinate of geometries 1 and 3, and where every
  // creation starts it (the first line's coordinate less the interval).
  float running = 0;
  float running_start = 0;
};

class ContourMenu {
 public:
  explicit ContourMenu(korvel::Korvel& k) : k_(k), ui_(k.ui), scr_(k.pc.screen()) {}

  int Run() {
    DrawMenu();
    for (;;) {
      Highlight();
      const platform::Key key = k_.pc.WaitKey();
      if (key.extended()) {
        int col = kItemCol;
        ui_.MoveMenuCursor(key.scan, sel_, row_, col, kItemCount, kFirstRow,
                           kItemCol, 0, ItemTexts(), 7, 0);
        continue;
      }
      if (key.upper() == 'M') {
        ShowMap();
        continue;
      }
      if (!key.is(platform::kEnter)) continue;
      if (sel_ <= kComponents) {
        ui_.ShowPromptHint(24, 1);
        ui_.SetColour(7, 0);
      }
      bool redraw = false;
      switch (sel_) {
        case kFormat: AskFormat(); break;
        case kFileName: redraw = !AskFileName(); break;
        case kDipoleMode: AskDipoleMode(); break;
        case kOrientation: AskOrientation(); break;
        case kComponents: AskComponents(); break;
        case kGeometry: AskGeometry(); break;
        case kCreate:
          CreateFile();
          redraw = true;
          break;
        case kMainMenu: return kContourMainMenu;
        case kEndProgram:
          scr_.Clear();
          return kContourEndProgram;
        default: break;
      }
      ArrowHint();
      ui_.SetColour(7, 0);
      if (redraw) {
        DrawMenu();
        if (!after_redraw_.empty()) {
          // A one-line word on how the last action ended, under the items.
          ui_.SetColour(15, 0);
          ui_.PrintCentred(after_redraw_, 18);
          ui_.SetColour(7, 0);
          after_redraw_.clear();
        }
      } else {
        ShowItemRow(sel_);
      }
    }
  }

 private:
  // ---- the screen

  std::string ItemRowText(int item) const {
    switch (item) {
      case kFormat: return "Format of created file     : " + st_.format_text;
      case kFileName: return "Name of file to be created : " + st_.file_name;
      case kDipoleMode: return "Dipoles mode               : " + st_.mode_text;
      case kOrientation:
        return "Instrument Orientation     : " + std::string(1, st_.settings.orient);
      case kComponents: return "Components                 : " + st_.component_text;
      case kGeometry: {
        std::string text = "Survey geometry            : " + st_.geometry_text;
        if (st_.settings.geometry == kAlongXInterval || st_.settings.geometry == kAlongYInterval) {
          text += st_.suffix1 + st_.suffix2;
        }
        return text;
      }
      default: return ItemTexts()[static_cast<size_t>(item - 1)];
    }
  }

  void ShowItemRow(int item) {
    const int row = kFirstRow + item - 1;
    ui_.ClearRows(row, row);
    scr_.Locate(row, kItemCol);
    scr_.Print(ItemRowText(item));
  }

  void Highlight() {
    ui_.SetColour(0, 7);
    scr_.Locate(row_, kItemCol);
    scr_.Print(ItemTexts()[static_cast<size_t>(sel_ - 1)]);
    ui_.SetColour(7, 0);
  }

  void DrawMenu() {
    const store::SurveyStore& s = *k_.store;
    ui_.SetColour(7, 0);
    scr_.Clear();
    ui_.DrawScreenFrame(5, 16, 0, 23, 0, 0);
    ui_.ClearRows(17, 22);
    ui_.SetColour(15, 0);
    ui_.PrintCentred(std::string_view("*****   KORVEL  Contour File Menu   *****"), 2);
    ui_.SetColour(7, 0);
    ui_.PrintCentred("There are" + ui::NumText(int32_t{s.LineCount}) +
                         " profile lines in memory containing" +
                         ui::NumText(int32_t{s.DataPointCount()}) + " data points",
                     4);
    for (int item = 1; item <= kItemCount; ++item) {
      scr_.Locate(kFirstRow + item - 1, kItemCol);
      scr_.Print(ItemRowText(item));
    }
    ArrowHint();
    ui_.SetColour(7, 0);
    sel_ = 1;
    row_ = kFirstRow;
  }

  // The arrow-keys hint; once a file has been written in this visit, the
  // map key's hint before it.
  void ArrowHint() {
    ui_.ShowPromptHint(24, 0);
    if (!map_points_.empty()) PrintAt(24, 3, " <M> Map ");
  }

  // The map of the file written last in this visit; before one is written a
  // message says how to get one.
  void ShowMap() {
    if (map_points_.empty()) {
      WrongKey();
      ui_.ShowMessage(2, 0, 3, std::string_view("! NO FILE WRITTEN YET !"),
                      std::string_view("<M> shows the map of a file once it is created"), 14, 15);
    } else {
      ShowContourMap(k_, map_points_, map_component_, map_file_);
    }
    DrawMenu();
  }

  void WrongKey() { k_.pc.Tone(100, 0.5); }

  std::string ReadUpperKey() { return Upper(ui_.ReadKey()); }

  // A line typed at the cursor.
  std::string TypedLine() { return k_.pc.InputLine(""); }

  void PrintAt(int row, int col, std::string_view text) {
    scr_.Locate(row, col);
    scr_.Print(text);
  }

  // ---- items 1-6

  void AskFormat() {
    for (;;) {
      ui_.PrintCentred(
          std::string_view("(A)SCII generic XYZ file, (S)urfer, (G)eosoft format (default is A):"), 20);
      const std::string key = ReadUpperKey();
      if (IsKey(key, 'G')) {
        st_.settings.format = ContourFormat::kGeosoft;
        st_.format_text = "GEOSOFT format";
      } else if (IsKey(key, 'S')) {
        st_.settings.format = ContourFormat::kSurfer;
        st_.format_text = "SURFER format";
      } else if (IsKey(key, 'A') || IsKey(key, platform::kEnter)) {
        st_.settings.format = ContourFormat::kGeneric;
        st_.format_text = "Generic ASCII XYZ file";
      } else {
        WrongKey();
        continue;
      }
      break;
    }
    ui_.ClearRows(19, 20);
  }

  // False when a file error was shown (the menu is then drawn anew).
  bool AskFileName() {
    for (;;) {
      ui_.ClearRows(18, 19);
      const ContourFormat format = st_.settings.format;
      if (format != ContourFormat::kGeneric) {
        ui_.PrintCentred(std::string("Unless otherwise specified the default extension name is ") +
                             (format == ContourFormat::kSurfer ? ".DAT" : ".XYZ"),
                         18);
      }
      ui_.SetColour(15, 0);
      ui_.PrintCentred(std::string_view("Enter name for file to be created (<Esc> to exit) :"), 19);
      std::string name;
      for (int exit_key = 1; exit_key != 0;) name = Upper(ui_.EditLine(12, 15, 0, exit_key));
      if (!name.empty() && name[0] == platform::kEsc) {
        ui_.ClearRows(18, 19);
        st_.file_name.clear();
        return true;
      }
      if (name.empty()) {
        WrongKey();
        continue;
      }
      if (format != ContourFormat::kGeneric && name.find('.') == std::string::npos) {
        name = std::string(TrimBlanks(std::string_view(name).substr(0, std::min<size_t>(8, name.size()))));
        name += format == ContourFormat::kSurfer ? ".DAT" : ".XYZ";
      }
      // Opening for appending creates a missing file, empty: a file of up
      // to 5 bytes holds nothing worth keeping and counts as new.
      int64_t length = 0;
      try {
        platform::Files& files = k_.pc.files();
        files.Open(kFile, name, platform::OpenMode::kAppend);
        length = files.Length(kFile);
        files.Close(kFile);
      } catch (const DosError& e) {
        FileError(e.code());
        st_.file_name.clear();
        return false;
      }
      st_.file_name = name;
      if (length <= 5) {
        st_.open_mode = 'O';
        ui_.ClearRows(18, 19);
        return true;
      }
      k_.pc.Tone(200, 2);
      k_.pc.Tone(260, 3);
      ui_.SetColour(15, 0);
      ui_.PrintCentred(std::string_view("**** This file already exist on the disk ****"), 20);
      ui_.PrintCentred(std::string_view("(A)ppend, (O)verwrite or (C)hange (default is C):"), 21);
      const std::string key = ReadUpperKey();
      ui_.SetColour(7, 0);
      ui_.ClearRows(19, 21);
      if (IsKey(key, 'A') || IsKey(key, 'O')) {
        st_.open_mode = key[0];
        return true;
      }
      st_.file_name.clear();  // changed: asked again
    }
  }

  void AskDipoleMode() {
    for (;;) {
      ui_.PrintCentred(std::string_view("Dipoles Mode  (V)ertical or (H)orizontal (default is V):"), 20);
      const std::string key = ReadUpperKey();
      if (IsKey(key, 'H')) {
        st_.mode_text = "Horizontal";
      } else if (IsKey(key, 'V') || IsKey(key, platform::kEnter)) {
        st_.mode_text = "Vertical";
      } else {
        WrongKey();
        continue;
      }
      break;
    }
    st_.settings.mode = st_.mode_text[0];
    ui_.ClearRows(20, 20);
  }

  void AskOrientation() {
    ui_.PrintCentred(std::string_view("Instrument Orientation  (1) or (2)  (default is 1):"), 20);
    st_.settings.orient = IsKey(ui_.ReadKey(), '2') ? '2' : '1';
    ui_.ClearRows(20, 20);
  }

  void AskComponents() {
    ui_.SetColour(15, 0);
    ui_.PrintCentred(
        std::string_view("(C)onductivity, (I)nphase or (B)oth components  (default is B):"), 20);
    const std::string key = ReadUpperKey();
    if (IsKey(key, 'C') || IsKey(key, 'Q')) {
      st_.settings.component = 'Q';
      st_.component_text = "Conductivity";
    } else if (IsKey(key, 'I')) {
      st_.settings.component = 'I';
      st_.component_text = "Inphase";
    } else {
      st_.settings.component = 'B';
      st_.component_text = "Both";
    }
    ui_.ClearRows(20, 20);
  }

  void AskGeometry() {
    for (int g = 1; g <= 5; ++g) {
      ui_.SetColour(15, 0);
      PrintAt(16 + g, 5, std::to_string(g) + ".");
      ui_.SetColour(7, 0);
      scr_.Print(kGeometryTexts[static_cast<size_t>(g - 1)]);
    }
    ui_.SetColour(15, 0);
    ui_.PrintCentred(std::string_view("Enter option 1, 2, 3, 4  or  5  (default is 5):"), 22);
    const double value = std::nearbyint(ui::Val(ui_.ReadKey()));
    const int g = value >= 1 && value <= 4 ? static_cast<int>(value) : kArbitrary;
    ui_.SetColour(7, 0);
    st_.settings.geometry = g;
    st_.settings.all_lines = false;
    ui_.ClearRows(17, 22);
    const bool along_x = g == kAlongXInterval || g == kAlongXTyped;
    st_.line_axis = along_x ? 'X' : 'Y';
    st_.cross_axis = along_x ? 'Y' : 'X';
    const std::string cross(1, st_.cross_axis);

    if (g == kAlongXInterval || g == kAlongYInterval) {
      ui_.PrintCentred("Profile lines are along " + std::string(1, st_.line_axis), 18);
      ui_.PrintCentred("If line names (numbers) mean " + cross + " coordinate press <ENTER> for below prompt", 19);
      ui_.SetColour(15, 0);
      ui_.PrintCentred(std::string_view("Enter constant interval between profile lines (<ENTER> if above):"), 20);
      st_.settings.interval = static_cast<float>(ui::Val(TypedLine()));
      ui_.SetColour(7, 0);
      ui_.ClearRows(18, 20);
      if (st_.settings.interval != 0.0f) {
        ui_.PrintCentred("This is prompt for " + cross + " coordinate of first profile line,", 18);
        ui_.PrintCentred("next according to specified interval (" + ui::NumText(st_.settings.interval) +
                             ") between profile lines.",
                         19);
        ui_.SetColour(15, 0);
        ui_.PrintCentred("Enter " + cross + " coordinate for first profile line :", 20);
        st_.running_start = static_cast<float>(ui::Val(TypedLine())) - st_.settings.interval;
        st_.running = st_.running_start;
      }
    }

    ui_.SetColour(7, 0);
    ui_.ClearRows(18, 20);
    PrintAt(18, 16, "Yes - all lines will be written onto file,");
    PrintAt(19, 16, "Not - program will prompt Yes/No at every profile line.");
    ui_.SetColour(15, 0);
    PrintAt(20, 7, "All profile lines to be entered ?  (Y)es or (N)ot  (default is Y):");
    st_.settings.all_lines = !IsKey(ReadUpperKey(), 'N');
    ui_.SetColour(7, 0);
    ui_.ClearRows(18, 20);

    switch (g) {
      case kAlongXInterval:
        st_.geometry_text = "Lines along X";
        st_.suffix1 = ",interval Y:";
        break;
      case kAlongXTyped: st_.geometry_text = "Lines along X"; break;
      case kAlongYInterval:
        st_.geometry_text = "Lines along Y";
        st_.suffix1 = ",interval X:";
        break;
      case kAlongYTyped: st_.geometry_text = "Lines along Y"; break;
      default: st_.geometry_text = "Arbitrary"; break;
    }
    st_.suffix2 = ui::NumText(st_.settings.interval);
    if (g != kArbitrary && st_.settings.interval == 0.0f) {
      st_.suffix1 = ", line number - " + cross;
      st_.suffix2.clear();
    }
  }

  // ---- item 7

  // The user gave up the file being written.
  struct Abandoned {};

  // The questions asked for each line while the file is written.
  class Questions : public LineQuestions {
   public:
    Questions(ContourMenu& menu) : m_(menu) {}

    void Begin(const store::SurveyStore& s, int line) override {
      // What the lines before wrote is on the disk before this line's
      // questions, so that a full disk is told at the line that did not
      // fit, not after every line's coordinates have been typed.
      m_.k_.pc.files().Flush(kFile);
      const store::ProfileLine& l = s.Line[line];
      m_.ui_.SetColour(15, 0);
      m_.ui_.ClearRows(19, 22);
      m_.ui_.PrintCentred("Line " + l.LineName + "   Init. station = " +
                              ui::NumText(s.Point[l.LinePointRange[1]].Station) +
                              "  Final station =" + ui::NumText(s.Point[l.LinePointRange[2]].Station),
                          19);
    }
    bool WriteLine(int) override {
      m_.ui_.PrintCentred(std::string_view("Write this line onto file  (Y)es or (N)ot (default is Y) :"), 21);
      const std::string key = m_.ReadUpperKey();
      m_.ui_.ClearRows(21, 21);
      return !IsKey(key, 'N');
    }
    // Esc at either point gives up the file being written (Abandoned).
    void Points(int, float& x0, float& y0, float& x1, float& y1) override {
      ReadPair(20, "Initial point (X0,Y0) of line                :", x0, y0);
      ReadPair(21, "Final or any further point (X,Y) of the line :", x1, y1);
    }
    float LineNumber(int, float x0) override {
      m_.scr_.Locate(22, 5);
      const std::string text =
          m_.k_.pc.InputLine("Enter line number (default is" + ui::NumText(x0) + ") :");
      if (TrimBlanks(text).empty()) return x0;
      return static_cast<float>(ui::Val(text));
    }
    bool CrossCoordinate(int, float& coordinate) override {
      m_.scr_.Locate(21, 10);
      const std::string text = m_.k_.pc.InputLine(
          "Enter " + std::string(1, m_.st_.cross_axis) + " coordinate  (<ENTER> to omit this line) :");
      if (TrimBlanks(text).empty()) return false;
      coordinate = static_cast<float>(ui::Val(text));
      return true;
    }

   private:
    // Two numbers and a comma; anything else is refused and asked again.
    void ReadPair(int row, std::string_view prompt, float& a, float& b) {
      for (;;) {
        m_.scr_.Locate(row, 5);
        const std::optional<std::string> text = m_.k_.pc.InputLineOrEsc(prompt);
        if (!text) throw Abandoned{};
        if (ParsePair(*text, a, b)) return;
        m_.WrongKey();
        m_.ui_.ClearRows(row, row);
      }
    }

    ContourMenu& m_;
  };

  void CreateFile() {
    platform::Files& files = k_.pc.files();
    if (st_.file_name.empty()) {
      ui_.ShowMessage(1, 0, 3, std::string_view("! FILE NAME IS NOT SPECIFIED !"), std::string_view(),
                      20, 17);
      return;
    }
    try {
      // "O" replaces the file only once the new one is complete: a failure
      // or an Esc before leaves the old one as it was.
      // "A" appends the same way: the old contents with the new lines after
      // them take the file's place only when the writing is complete.
      if (st_.open_mode == 'A') {
        files.OpenAppending(kFile, st_.file_name);
      } else {
        files.Open(kFile, st_.file_name, platform::OpenMode::kReplace);
      }
      // Every file starts the line coordinate from the first line's, so a
      // second file of the same survey gets the same coordinates.
      st_.running = st_.running_start;
      Questions ask(*this);
      std::vector<map::MapPoint> placed;
      const int written = WriteContourLines(
          *k_.store, st_.settings, st_.running, ask,
          [&](std::string_view text) { files.Print(kFile, text); },
          [&](int line, float x, float y, const store::SurveyPoint& pt) {
            placed.push_back({x, y, pt.Cond, pt.Inph, line, (pt.PointFlag & store::kFlagSegment) != 0});
          });
      if (written > 0) {
        // The file is complete once it is closed below; its points are what
        // the map shows.
        map_pending_ = std::move(placed);
      }
      if (written == 0) {
        k_.pc.Tone(100, 2);
        ui_.ShowMessage(2, 0, 3, std::string_view("There is not data written into file"),
                        std::string_view("Check Component, Mode and Orientation options"), 14, 15);
        files.Close(kFile);
      } else {
        files.Close(kFile);
        map_points_ = std::move(map_pending_);
        map_component_ = st_.settings.component;
        map_file_ = st_.file_name;
        ViewContourFile(k_, st_.file_name, written, st_.settings.component);
      }
      files.Close(kFile);
      ui_.ShowScreenPage(3, 0);
    } catch (const DosError& e) {
      FileError(e.code());
    } catch (const Abandoned&) {
      // Nothing of this file is kept: a file that was there stays as it
      // was, and the empty one the name check made for a new name goes.
      files.Abandon(kFile);
      if (files.Exists(st_.file_name)) {
        try {
          files.Open(kFile, st_.file_name, platform::OpenMode::kInput);
          const bool empty = files.Length(kFile) == 0;
          files.Close(kFile);
          if (empty) files.Delete(st_.file_name);
        } catch (const DosError&) {
          files.Abandon(kFile);
        }
      }
      ui_.ShowScreenPage(3, 0);
      k_.pc.Tone(100, 1);
      after_redraw_ = "Writing of " + st_.file_name + " given up with <Esc>, nothing written";
    }
    st_.file_name.clear();
  }

  // A file error: the file is closed (one being replaced keeps its old
  // contents) and the message shown over the menu.
  void FileError(int code) {
    k_.pc.files().Abandon(kFile);
    ui_.ShowScreenPage(3, 0);
    ui_.ShowMessage(1, 0, 2, FileErrorText(code), std::string_view(), 5, 10);
  }

  korvel::Korvel& k_;
  ui::Toolkit& ui_;
  platform::Screen& scr_;
  MenuState st_;
  std::string after_redraw_;  // shown once the menu is drawn again
  // The points of the file written last in this visit, for its map.
  std::vector<map::MapPoint> map_points_, map_pending_;
  char map_component_ = 'B';
  std::string map_file_;
  int sel_ = 1;
  int row_ = kFirstRow;
};

}  // namespace

int ContourFileMenu(korvel::Korvel& k) { return ContourMenu(k).Run(); }

}  // namespace output
