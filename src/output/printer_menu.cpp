// PrinterPlotMenu: the Printer Plot Menu's page, items and exits.
#include "output/printer_menu.h"

#include <cctype>
#include <cmath>
#include <string_view>

#include "drawing/drawing_rules.h"
#include "output/printer_preview_screen.h"
#include "platform/errors.h"
#include "ui/numtext.h"

namespace output {
namespace {

// The items stand in two columns of kRows each, from kFirstRow down; the cursor movement and the
// item positions both work from these values.
constexpr int kFirstRow = 10;
constexpr int kRows = 10;
constexpr int kCol1 = 7;
constexpr int kCol2 = 48;
// Lpt1Sink writes to this channel, so PrintOnLpt1 must have it open for as long as the sink is in
// use.
constexpr int kPrintChannel = 3;

// The numbers are the cursor's sel_ and, less one, the index into PrinterMenuItems, so both lists
// must keep the same order. Items 1 to 10 form the left column, 11 to 20 the right.
enum Item {
  kGoToPlot = 1,
  kWidth,
  kHeight,
  kPanelHeight,
  kGap,
  kLeftMargin,
  kTopMargin,
  kAxisLevel,
  kComments,
  kReturnToPlot,
  kTitle,
  kTitlePosition,
  kLineNames,
  kLabelsPosition,
  kAxisUnit,
  kPanelBox,
  kMenuUnits,
  kPrinter,
  kReturnToMainMenu,
  kEndProgram,
};

// Item 13 gives 10 + 12 % 10 = row 12, and ItemCol puts it in the right column.
int ItemRow(int item) { return kFirstRow + (item - 1) % kRows; }
int ItemCol(int item) { return item <= kRows ? kCol1 : kCol2; }

void WriteAt(platform::Screen& scr, int row, int col, std::string_view text) {
  scr.Locate(row, col);
  scr.Print(text);
}

// Takes only the first character of the key. The cast to unsigned char is needed because toupper
// is undefined for negative values, which characters above 127 can have.
std::string Upper(const std::string& key) {
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(key[0]))));
}

// One visit to the menu. Run loads set_, the items change it in memory, and Leave writes it back
// on each of the three exits; the survey itself is only read.
class Menu {
 public:
  explicit Menu(korvel::Korvel& k) : k_(k), ui_(k.ui), scr_(k.pc.screen()), s_(*k.store) {}

  // Loops until one of the three exits returns its code. Each pass clears the prompt rows and
  // highlights the selected item again, so whatever an item asked on rows 21 to 23 is gone before
  // the next key.
  int Run() {
    set_ = EnterPrinterSettings(k_.pc.files(), s_);
    scr_.SetMode(0);
    scr_.SetActivePage(0);
    scr_.SetVisiblePage(0);
    DrawPage(true);
    for (;;) {
      ui_.ClearRows(21, 23);
      ui_.ShowPromptHint(24, 0);
      ui_.SetColour(0, 7);
      // Writes just the item's name in reverse colours over the start of its text, which leaves
      // the value to its right readable.
      WriteAt(scr_, row_, col_, PrinterMenuItems()[static_cast<size_t>(sel_ - 1)]);
      ui_.SetColour(7, 0);
      const platform::Key key = k_.pc.WaitKey();
      if (key.extended()) {
        // The selection and its screen position go in together and must stay in step, because the
        // highlight uses row_ and col_ but takes its text from sel_.
        ui_.MoveMenuCursor(key.scan, sel_, row_, col_, kRows, kFirstRow, kCol1, kCol2,
                           PrinterMenuItems(), 7, 0);
        continue;
      }
      if (key.upper() == 'V') {
        // The page as it would be printed, without printing it.
        ShowPreview(ToPlotSettings(set_));
        DrawPage(true);
        continue;
      }
      // Keys other than the cursor keys, V and Enter do nothing here.
      if (!key.is(platform::kEnter)) continue;
      switch (sel_) {
        case kGoToPlot:
          GoToPlot();
          break;
        case kReturnToPlot:
          Leave();
          // Set only on the way back to the screen plot, after the settings are saved; the other
          // two exits leave the flag alone.
          k_.ResumeFlag = 1;
          return kPrinterBackToPlot;
        case kReturnToMainMenu:
          Leave();
          return kPrinterMainMenu;
        case kEndProgram:
          Leave();
          return kPrinterEndProgram;
        default:
          // AskPrinter fills rows 21 to 23 with its own questions; the other items get a tone and
          // the other form of the hint on row 24.
          if (sel_ != kPrinter) {
            k_.pc.Tone(40, 0.6);
            ui_.ShowPromptHint(24, 1);
          }
          Ask(sel_);
          break;
      }
    }
  }

 private:
  // Counts at least one panel, so the height sums in Ask do not become 0 when the survey has none.
  int PanelCount() const { return s_.PanelCount < 1 ? 1 : s_.PanelCount; }

  // With frame the screen is cleared first, as needed after a preview has taken it over; without
  // it the texts are written over the page that is still there. Either way the selection returns
  // to item 1.
  void DrawPage(bool frame) {
    ui_.SetColour(7, 0);
    if (frame) {
      scr_.Clear();
      ui_.DrawScreenFrame(8, 20, 0, 3, 0, 0);
      // The divider at column 40, between the counts of the whole plot on the left and the panel
      // scales on the right.
      WriteAt(scr_, 3, 40, "\xC2");
      for (int row = 4; row <= 7; ++row) WriteAt(scr_, row, 40, "\xB3");
      WriteAt(scr_, 8, 40, "\xCF");
    }
    ui_.SetColour(15, 0);
    ui_.PrintCentred(std::string_view("***  KORVEL   Printer Plot Menu  ***"), 2);
    ui_.SetColour(7, 0);
    WriteAt(scr_, 4, 13, "Whole plot");
    WriteAt(scr_, 4, 53, "Panel scale");
    WriteAt(scr_, 5, 6, "Number of profile lines :" + ui::NumPrint(int32_t{s_.LineCount}));
    WriteAt(scr_, 6, 6, "Number of data points   :" + ui::NumPrint(int32_t{s_.DataPointCount()}));
    WriteAt(scr_, 7, 6, "Number of panels        :" + ui::NumPrint(int32_t{s_.PanelCount}));
    auto range = [](float from, float to) { return ui::NumText(from) + "," + ui::NumText(to); };
    WriteAt(scr_, 5, 44, "Length       :" + range(s_.PlotStationFrom, s_.PlotStationTo));
    WriteAt(scr_, 6, 44, "Conductivity :" + range(s_.PlotCondFrom, s_.PlotCondTo));
    WriteAt(scr_, 7, 44, "Inphase      :" + range(s_.PlotInphFrom, s_.PlotInphTo));
    for (int item = 1; item <= kPrinterMenuItems; ++item) ShowItem(item);
    sel_ = 1;
    row_ = ItemRow(1);
    col_ = ItemCol(1);
  }

  void ShowItem(int item) {
    ui_.SetColour(7, 0);
    // The old value is blanked first, since a shorter new one would leave its tail behind. The
    // left column clears columns 26 to 46 and stops short of the right column at 48; the right
    // clears 66 to 77. The four command items have no value to blank.
    if (item != kGoToPlot && item != kReturnToPlot && item < kReturnToMainMenu) {
      if (item <= kRows)
        WriteAt(scr_, ItemRow(item), 26, std::string(21, ' '));
      else
        WriteAt(scr_, ItemRow(item), 66, std::string(12, ' '));
    }
    WriteAt(scr_, ItemRow(item), ItemCol(item), PrinterItemText(set_, item));
  }

  // A typed size: positive inches, negative centimetres; 0 refused where
  // asked.  Returns the size in inches.
  float AskSize(int col, std::string_view prompt, bool refuse_zero) {
    // Repeats only while a refused 0 is typed. The unit comes from the sign and not from the menu
    // unit, so -10 means 10 cm and returns 3.94 inches even when the menu shows inches.
    for (;;) {
      ui_.SetColour(7, 0);
      ui_.PrintCentred(std::string_view("Positive values for inches and negative for cm."), 21);
      ui_.SetColour(15, 0);
      WriteAt(scr_, 22, col, prompt);
      const float v = static_cast<float>(ui::Val(k_.pc.InputLine("")));
      if (refuse_zero && v == 0.0f) {
        k_.pc.Tone(150, 1);
        ui_.ClearRows(22, 22);
        continue;
      }
      return v > 0.0f ? v : -v / 2.54f;
    }
  }

  // Callers test for the keys they accept and let anything else, Enter included, mean their
  // default.
  char AskKey() { return Upper(ui_.ReadKey())[0]; }

  // Changes set_ for one item and then redraws the rows listed in rows, which starts as the item
  // alone and grows where a change moves other values. Width, height, panel height and gap are
  // each held twice, in inches and in the menu unit, and both forms must be set together; the
  // margins are held in inches only.
  void Ask(int item) {
    PrinterMenuSettings& t = set_;
    const float n = static_cast<float>(PanelCount());
    std::vector<int> rows{item};
    switch (item) {
      case kWidth:
        for (;;) {
          const float w = AskSize(28, "Enter width of the plot: ", true);
          // The limit is in inches, like the answer. A refused width waits for a key and asks
          // again, with set_ unchanged.
          if (w > static_cast<float>(t.paper_width)) {
            k_.pc.Tone(150, 1);
            ui_.ClearRows(22, 23);
            ui_.PrintCentred("MAXIMUM WIDTH OF THE PAPER FOR SELECTED PRINTER IS" +
                                 ui::NumText(int32_t{t.paper_width}) + " INCHES",
                             22);
            ui_.PrintCentred(std::string_view("press any key to proceed..."), 23);
            ui_.WaitAnyKey();
            ui_.ClearRows(22, 23);
            continue;
          }
          t.width_in = w;
          t.width = t.Shown(w);
          // Centres the plot on the paper: 6.5 inches on 8 inch paper gives a left margin of 0.75,
          // replacing one typed earlier.
          t.left_margin = (static_cast<float>(t.paper_width) - w) / 2.0f;
          // Leaves the for loop, not the switch, so the left margin is still added to the rows to
          // redraw.
          break;
        }
        rows.push_back(kLeftMargin);
        break;
      case kHeight:
        t.height_in = AskSize(26, "Enter height of the plot: ", true);
        t.height = t.Shown(t.height_in);
        // A new total height is shared out again between panels and gaps, replacing sizes typed
        // for them, so all of these rows are redrawn.
        SplitPanelHeight(t, PanelCount());
        t.top_margin = 0.0f;
        rows = {kHeight, kPanelHeight, kGap, kTopMargin};
        break;
      case kPanelHeight:
        t.panel_height_in = AskSize(26, "Enter height of the panel: ", true);
        t.panel_height = t.Shown(t.panel_height_in);
        // Here the total follows from the parts: 2 panels of 3 inches with gaps of 0.3 make 6.6.
        // The next line forms the same sum in the menu unit, from values already converted.
        t.height_in = n * t.panel_height_in + n * t.gap_in;
        t.height = n * t.panel_height + n * t.gap;
        rows = {kHeight, kPanelHeight, kGap, kTopMargin};
        break;
      case kGap:
        // A gap of 0 is accepted, unlike a panel height of 0; the total height is then the panels
        // alone.
        t.gap_in = AskSize(7, "Enter height of the gap between panels: ", false);
        t.gap = t.Shown(t.gap_in);
        t.height_in = n * t.panel_height_in + n * t.gap_in;
        t.height = n * t.panel_height + n * t.gap;
        rows = {kHeight, kPanelHeight, kGap, kTopMargin};
        break;
      case kLeftMargin:
        t.left_margin = AskSize(30, "Enter left margin: ", false);
        break;
      case kTopMargin:
        t.top_margin = AskSize(30, "Enter top margin: ", false);
        break;
      case kAxisLevel:
        ui_.SetColour(7, 0);
        ui_.PrintCentred(
            std::string_view("It applies only to left axis in case when panel box is not plotted."), 21);
        ui_.SetColour(15, 0);
        WriteAt(scr_, 22, 19, "Enter value for horizontal axis level: ");
        // A value on the data scale, stored as typed without any unit conversion.
        t.axis_level = static_cast<float>(ui::Val(k_.pc.InputLine("")));
        break;
      case kComments:
        ui_.SetColour(7, 0);
        ui_.PrintCentred(
            std::string_view("Comments will be marked by small line above horizontal axis."), 21);
        ui_.SetColour(15, 0);
        ui_.PrintCentred(std::string_view("Marks for comments  (Y)es or (N)ot  (default is N): "), 22);
        t.comment_marks = AskKey() == 'Y' ? "Y" : "N";
        break;
      case kTitle:
        AskTitle();
        break;
      case kTitlePosition:
        AskTitlePosition();
        break;
      case kLineNames:
        ui_.SetColour(7, 0);
        ui_.PrintCentred(std::string_view("Line names are printed at the top of a panel"), 21);
        ui_.SetColour(15, 0);
        WriteAt(scr_, 22, 5,
                "Print line names at top of panel   (Y)es or (N)ot  (default is N) : ");
        scr_.Locate(22, 72);
        t.line_names = AskKey() == 'Y' ? "Y" : "N";
        break;
      case kLabelsPosition: {
        ui_.SetColour(7, 0);
        WriteAt(scr_, 21, 5,
                "All outside- O or inside- I;  Vert. out. and horiz. in- V; otherwise- H.");
        ui_.SetColour(15, 0);
        WriteAt(scr_, 22, 12, "Configuration of labels  O, I, V or H  (default is O) : ");
        const char c = AskKey();
        // An unlisted key gives O, so labels_position is always one of the four letters after
        // this.
        t.labels_position = c == 'I' || c == 'V' || c == 'H' ? std::string(1, c) : "O";
        break;
      }
      case kAxisUnit: {
        ui_.SetColour(7, 0);
        WriteAt(scr_, 21, 5,
                "Printed unit at horizontal axis, small letter short otherwise full word.");
        ui_.SetColour(15, 0);
        WriteAt(scr_, 22, 4,
                "Enter (m)etres, (k)m, (f)eet, (y)ards, m(i)les or (N)one (default is m) : ");
        // Read without Upper, because the case chooses the form: f gives ft and F gives feet.
        // Enter counts as m, both cases of k give km, and other keys give None.
        const char c = ui_.ReadKey()[0];
        switch (c) {
          case 'm': case platform::kEnter: t.axis_unit = "m"; break;
          case 'M': t.axis_unit = "metres"; break;
          case 'k': case 'K': t.axis_unit = "km"; break;
          case 'f': t.axis_unit = "ft"; break;
          case 'F': t.axis_unit = "feet"; break;
          case 'y': t.axis_unit = "yd"; break;
          case 'Y': t.axis_unit = "yards"; break;
          case 'i': t.axis_unit = "mi"; break;
          case 'I': t.axis_unit = "miles"; break;
          default: t.axis_unit = "None"; break;
        }
        break;
      }
      case kPanelBox:
        ui_.SetColour(15, 0);
        ui_.PrintCentred(std::string_view("Box for panel  (Y)es or (N)ot  (default is Y) : "), 22);
        t.panel_box = AskKey() == 'N' ? "N" : "Y";
        break;
      case kMenuUnits: {
        ui_.SetColour(15, 0);
        ui_.PrintCentred(
            std::string_view("Menu display units  (I)nches or (C)entimeters  (default is I) : "), 22);
        const std::string units = AskKey() == 'C' ? "C" : "I";
        // Scales only on a real change; choosing the current unit again would otherwise multiply
        // the sizes a second time. From inches to centimetres a width of 8 becomes 20.32. The
        // margins need no scaling, as they are converted when shown.
        if (units != t.menu_units) {
          const float f = units == "C" ? 2.54f : 1.0f / 2.54f;
          t.width *= f;
          t.height *= f;
          t.panel_height *= f;
          t.gap *= f;
        }
        t.menu_units = units;
        break;
      }
      case kPrinter:
        AskPrinter();
        break;
      default:
        break;
    }
    for (int r : rows) ShowItem(r);
  }

  void AskTitle() {
    ui_.SetColour(7, 0);
    const std::string shown = set_.title.substr(0, 56);
    // Centres the title on 80 columns: 30 characters start at column 25. Column 20 is the least,
    // just after the words Current title, and the cut at 56 characters then ends the text at
    // column 75.
    int col = drawing::Nearest(static_cast<float>(80 - static_cast<int>(shown.size())) / 2.0f);
    if (col < 20) col = 20;
    WriteAt(scr_, 21, 4, "Current title : ");
    WriteAt(scr_, 21, col, shown);
    ui_.SetColour(15, 0);
    WriteAt(scr_, 22, 4, "New:");
    // The answer replaces the old title whatever it is; the old one is not offered as a default.
    set_.title = k_.pc.InputLine("");
  }

  // One key of the title prompts, echoed at column 74; Enter gives the
  // default.
  char TitleKey(int row, char default_key) {
    scr_.Locate(row, 74);
    std::string key = ui_.ReadKey();
    char c = Upper(key)[0];
    // Replaced before the echo, so the user sees the letter Enter stood for.
    if (c == platform::kEnter) c = default_key;
    WriteAt(scr_, row, 74, std::string(1, c));
    return c;
  }

  void AskTitlePosition() {
    ui_.SetColour(15, 0);
    // Comes round again only for a wrong position key. The centring and size questions each repeat
    // on their own, so a wrong key there does not lose the answers before it.
    for (;;) {
      ui_.ClearRows(21, 23);
      WriteAt(scr_, 21, 6, "Enter position of title  (T)op, (B)ottom or (N)one  (default is T) : ");
      const char pos = TitleKey(21, 'T');
      if (pos == 'N') {
        set_.title_position = "N";
        // Without a title the other two questions are skipped; centring is set to N as well and
        // the size keeps its earlier value.
        set_.title_centring = "N";
        return;
      }
      if (pos != 'T' && pos != 'B') {
        k_.pc.Tone(100, 1);
        continue;
      }
      set_.title_position = std::string(1, pos);
      WriteAt(scr_, 22, 6, "Title centred to (A)xes, (P)age, (R)ight or (L)eft  (default is P) : ");
      for (;;) {
        const char c = TitleKey(22, 'P');
        if (c == 'P' || c == 'A' || c == 'R' || c == 'L') {
          set_.title_centring = std::string(1, c);
          break;
        }
        k_.pc.Tone(100, 1);
      }
      WriteAt(scr_, 23, 6, "Enter character size for title (C)ondensed or (N)ot (default is N) : ");
      for (;;) {
        const char c = TitleKey(23, 'N');
        if (c == 'C' || c == 'N') {
          set_.title_size = std::string(1, c);
          return;
        }
        k_.pc.Tone(100, 1);
      }
    }
  }

  // Stores the printer at once, then asks for the paper width until it is from 1 to kMaxPaperWidth
  // inches.
  void AskPrinter() {
    ui_.SetColour(15, 0);
    WriteAt(scr_, 21, 4, "Select Printer:  (E)pson/9 pin  compatible, (R)iteman, (O)kimate 20,");
    WriteAt(scr_, 22, 4, "                 (I)BM Proprinter/XL compatible  (default is E):");
    const char c = AskKey();
    set_.printer = c == 'O' || c == 'R' || c == 'I' ? std::string(1, c) : "E";
    for (;;) {
      ui_.ClearRows(23, 23);
      WriteAt(scr_, 23, 5, "Enter width of the paper in the selected printer (default is 8): ");
      std::string text = k_.pc.InputLine("");
      if (text.empty()) text = "8";
      const double v = std::fabs(ui::Val(text));
      // The sign is dropped, so -14 counts as 14. Large numbers are capped before they reach
      // Nearest, and the cap is then refused as too wide.
      const int paper = v < 32767 ? drawing::Nearest(v) : 32767;
      // Tested after the rounding, so a small fraction that becomes 0 is refused as well.
      if (paper == 0) {
        k_.pc.Tone(100, 2);
        ui_.ClearRows(23, 23);
        ui_.PrintCentred(std::string_view("Can't be width 0, press any key to continue..."), 23);
        ui_.WaitAnyKey();
        continue;
      }
      if (paper > kMaxPaperWidth) {
        // The band raster holds 16 inches of dots.
        k_.pc.Tone(100, 2);
        ui_.ClearRows(23, 23);
        ui_.PrintCentred(
            std::string_view("The widest paper is 16 inches, press any key to continue..."), 23);
        ui_.WaitAnyKey();
        continue;
      }
      set_.paper_width = paper;
      break;
    }
    // Only a warning: the new paper width stays and the plot width is not reduced, which leaves
    // the choice to the user.
    if (static_cast<float>(set_.paper_width) < set_.width_in) {
      k_.pc.Tone(100, 2);
      k_.pc.Tone(150, 2);
      ui_.ClearRows(21, 23);
      ui_.PrintCentred(
          std::string_view("CURRENT WIDTH OF THE PLOT LARGER THAN THE PRINTER PAPER WIDTH !"), 22);
      ui_.PrintCentred(
          std::string_view("Please check width of the plot option, press any key to continue..."), 23);
      ui_.WaitAnyKey();
    }
  }

  // The settings for printing; a paper width the raster cannot hold (from
  // a settings file written by hand) is refused with a message.
  bool PaperUsable() {
    // AskPrinter already keeps typed widths in this range, so the message appears for a width that
    // came in through EnterPrinterSettings.
    if (set_.paper_width >= 1 && set_.paper_width <= kMaxPaperWidth) return true;
    k_.pc.Beep();
    ui_.ShowMessage(1, 0, 3,
                    std::string_view("Paper width must be 1 to 16 inches (item Printer)"),
                    std::string_view(), 10, 15);
    return false;
  }

  void ShowPreview(const PrinterPlotSettings& plot) {
    // The plot is made from set_, so PaperUsable finds the same bad width and is called here for
    // its message.
    if (plot.paper_width < 1 || plot.paper_width > kMaxPaperWidth) {
      PaperUsable();
      return;
    }
    ShowPrinterPreview(k_, s_, plot);
  }

  void GoToPlot() {
    // Checked before LPT1 is opened, so a refused width sends nothing to the printer.
    if (!PaperUsable()) {
      DrawPage(false);
      return;
    }
    const PrinterPlotSettings plot = ToPlotSettings(set_);
    // The preview follows a successful print only. It takes over the screen, so the page is then
    // drawn anew with its frame; after a failure the page is still there and is just rewritten.
    if (PrintOnLpt1(k_, plot)) {
      ShowPrinterPreview(k_, s_, plot);
      DrawPage(true);
    } else {
      DrawPage(false);
    }
  }

  // Saves the settings and clears the screen before Run returns. A failed save is reported but
  // does not stop the exit; the changes of this visit are then not kept.
  void Leave() {
    try {
      SavePrinterSettings(k_.pc.files(), set_, s_.PanelCount);
    } catch (const platform::DosError&) {
      // The failure may have left the channel open, so it is closed before the message.
      k_.pc.files().Close(kPrinterIniChannel);
      ui_.ShowMessage(1, 0, 3, std::string_view("The settings could not be saved in PRNT11.INI"),
                      std::string_view(), 10, 15);
    }
    ui_.SetColour(7, 0);
    scr_.Clear();
  }

  korvel::Korvel& k_;
  ui::Toolkit& ui_;
  platform::Screen& scr_;
  const store::SurveyStore& s_;
  PrinterMenuSettings set_;
  int sel_ = 1, row_ = kFirstRow, col_ = kCol1;
};

// Channel 3 carries LPT1 for the printing, written to as the bands come.
class Lpt1Sink : public PrinterSink {
 public:
  explicit Lpt1Sink(platform::Files& files) : files_(files) {}
  // A DosError raised here passes through PrintPlot to the handler in PrintOnLpt1, which ends the
  // printing.
  void Send(std::string_view bytes) override { files_.Print(kPrintChannel, bytes); }

 private:
  platform::Files& files_;
};

// Turns the error codes a printer is likely to raise into a text for the user; other codes share
// the last one.
std::string PrinterErrorText(int code) {
  switch (code) {
    case 24: return "Device timeout. Check printer connection.";
    case 25: return "Device fault. Check printer";
    case 27: return "Out of paper";
    case 57: return "Device I/O error";
    default: return "An unexpected error has occurred";
  }
}

}  // namespace

// The bare names, used for the highlight and for the command items. The order must match the Item
// numbers, and the tenth entry is the last of the left column.
const std::array<std::string, kPrinterMenuItems>& PrinterMenuItems() {
  static const std::array<std::string, kPrinterMenuItems> items{
      "GO TO PLOT",        "Width of plot",         "Height of plot",  "Height of panel",
      "Height of gap",     "Left margin",           "Top  margin",     "Horiz. axis level",
      "Comments",          "RETURN TO SCREEN PLOT", "Title",           "Title position",
      "Line names",        "Labels position",       "Horiz. axis unit", "Panel box",
      "Menu units",        "Printer",               "RETURN TO MAIN MENU", "End program"};
  return items;
}

// The text of one item with its current value; item must be from 1 to kPrinterMenuItems. The
// labels of a column have equal length, so the values line up and fall in the part ShowItem
// blanks.
std::string PrinterItemText(const PrinterMenuSettings& set, int item) {
  switch (item) {
    case kWidth: return "Width of plot     :" + ui::NumPrint(set.width);
    case kHeight: return "Height of plot    :" + ui::NumPrint(set.height);
    case kPanelHeight: return "Height of panel   :" + ui::NumPrint(set.panel_height);
    case kGap: return "Height of gap     :" + ui::NumPrint(set.gap);
    // Sizes above are already in the menu unit; the margins are in inches and pass through Shown
    // first.
    case kLeftMargin: return "Left margin       :" + ui::NumPrint(set.Shown(set.left_margin));
    case kTopMargin: return "Top  margin       :" + ui::NumPrint(set.Shown(set.top_margin));
    case kAxisLevel: return "Horiz. axis level :" + ui::NumPrint(set.axis_level);
    case kComments: return std::string("Comments          : ") + (set.comment_marks == "Y" ? "Mark" : "None");
    // Ten characters are what fits: the value starts at column 67 and so ends at column 76.
    case kTitle: return "Title            : " + set.title.substr(0, 10);
    case kTitlePosition:
      return "Title position   : " + set.title_position + " / " + set.title_centring + " / " +
             set.title_size;
    case kLineNames: return "Line names       : " + set.line_names;
    case kLabelsPosition: return "Labels position  : " + set.labels_position;
    case kAxisUnit: return "Horiz. axis unit : " + set.axis_unit;
    case kPanelBox: return "Panel box        : " + set.panel_box;
    case kMenuUnits: return std::string("Menu units       : ") + (set.centimetres() ? "centimeters" : "inches");
    case kPrinter: return "Printer          : " + set.PrinterName() + " /" + ui::NumPrint(int32_t{set.paper_width});
    // The four command items have no value and show their name alone.
    default: return PrinterMenuItems()[static_cast<size_t>(item - 1)];
  }
}

// Returns true only when opening, printing and closing all went through. Each failure ends in the
// one handler, which closes the channel, shows the reason and returns false, so the caller need
// not catch DosError from the printing.
bool PrintOnLpt1(korvel::Korvel& k, const PrinterPlotSettings& set) {
  platform::Files& files = k.pc.files();
  k.ui.SetColour(7, 0);
  k.ui.PrintCentred(std::string_view("Printing..."), 22);
  try {
    files.Open(kPrintChannel, "LPT1", platform::OpenMode::kOutput);
    Lpt1Sink sink(files);
    PrintPlot(*k.store, set, sink);
    // A printer command tells at its end whether it printed.
    files.Close(kPrintChannel);
    k.ui.ClearRows(22, 22);
    return true;
  } catch (const platform::DosError& e) {
    try {
      // Closing can fail again for the same reason; that second error is dropped so that the first
      // one is the one shown.
      files.Close(kPrintChannel);
    } catch (const platform::DosError&) {
    }
    k.pc.Beep();
    k.ui.ClearRows(22, 22);
    k.ui.ShowMessage(1, 0, 3, PrinterErrorText(e.code()), std::string_view(), 10, 15);
    return false;
  }
}

// Returns once the user has left the menu, with result holding one of the three exit codes from
// Run.
void PrinterPlotMenu(korvel::Korvel& k, int& result) {
  Menu menu(k);
  result = menu.Run();
}

}  // namespace output
