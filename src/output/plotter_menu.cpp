// PlotterMenu: the menu page, its 26 items, GO TO PLOT and the exits.
#include "output/plotter_menu.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "drawing/drawing_rules.h"
#include "output/hpgl_plot.h"
#include "output/hpgl_preview.h"
#include "output/plotter_port.h"
#include "platform/errors.h"
#include "ui/numtext.h"

namespace output {
namespace {

// The page has two columns of 13 rows, which together hold the 26 items.
constexpr int kRows = 13;
constexpr int kFirstRow = 8;
constexpr int kCol1 = 7;
constexpr int kCol2 = 48;
// The channel for the plot output; GoToPlot opens and closes it and MenuPort writes to the same
// number.
constexpr int kOut = 1;
// The mark for a range that has no data; RangeText compares with it exactly.
constexpr float kNoValue = 9000.0f;

// The order carries meaning. It gives each item its place on the page and its entry in ItemTexts,
// and SizeItem and RunItem use ranges such as kWidth to kTopMargin. Moving or inserting an item
// means changing those as well.
enum Item {
  kGoToPlot = 1,
  kWidth,
  kHeight,
  kPanelHeight,
  kGap,
  kLeftMargin,
  kTopMargin,
  kAxisLevel,
  kCurveWindow,
  kComments,
  kMarkers,
  kSmoothing,
  kReturnToPlot,
  kOutputPort,
  kHandshaking,
  kTitle,
  kTitlePosition,
  kTypesOfLine,
  kLabelsPosition,
  kProfileNames,
  kLabelSize,
  kLengthUnit,
  kPanelBox,
  kMenuUnits,
  kReturnToMainMenu,
  kEndProgram,
};

// Entry item - 1 belongs to the item of that number. Each text is also the start of the item's
// line in ItemLine, so Highlight can print it over the row without disturbing the value.
const std::vector<std::string>& ItemTexts() {
  static const std::vector<std::string> texts{
      "GO TO PLOT",       "Width of plot",     "Height of plot",        "Height of panel",
      "Height of gap",    "Left margin",       "Top margin",            "Length axis level",
      "Curve window",     "Comments",          "Markers",               "Smoothing",
      "RETURN TO SCREEN PLOT", "Output Port",  "Handshaking",           "Title",
      "Title position",   "Types of line",     "Labels position",       "Profile names",
      "Label size w&h",   "Length axis unit",  "Panel box",             "Menu units",
      "RETURN TO MAIN MENU", "End program"};
  return texts;
}

// Item 13 falls on row 8 + 12 = 20; item 14 starts again at row 8, and ItemCol moves it to the
// second column.
int ItemRow(int item) { return kFirstRow + (item - 1) % kRows; }
int ItemCol(int item) { return item <= kRows ? kCol1 : kCol2; }

std::string Num(float v) { return ui::NumPrint(v); }
std::string Num(int v) { return ui::NumPrint(static_cast<int32_t>(v)); }

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // characters above 127 can have as plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Runs the menu on its own working copy of the settings, ps_. Items change that copy, the plot and
// the preview read it, and it is written back to disk only in Exit.
class Menu {
 public:
  Menu(korvel::Korvel& k) : k_(k), scr_(k.pc.screen()), s_(*k.store) {}

  void Run(int16_t& result) {
    // The settings must be loaded before the page is drawn, since every item line shows values
    // from them.
    ps_ = EnterPlotterSettings(k_.pc.files(), s_);
    DrawPage();
    for (;;) {
      Highlight();
      k_.ui.ShowPromptHint(24, 0);
      k_.ui.SetColour(7, 0);
      const platform::Key key = k_.pc.WaitKey();
      // MoveMenuCursor is handed sel_, row_ and col_ to change together; the next round of the
      // loop highlights the new item.
      if (key.extended()) {
        k_.ui.MoveMenuCursor(key.scan, sel_, row_, col_, kRows, kFirstRow, kCol1, kCol2,
                             ItemTexts(), 7, 0);
        continue;
      }
      // V works from any item and leaves the selection where it is.
      if (key.upper() == 'V') {
        Preview();
        continue;
      }
      if (!key.is(platform::kEnter)) continue;
      // The three leaving items end the loop here and do not reach RunItem. `result` is set in
      // Exit alone.
      if (sel_ == kReturnToPlot || sel_ == kReturnToMainMenu || sel_ == kEndProgram) {
        Exit(result);
        return;
      }
      RunItem(sel_);
    }
  }

 private:
  // ---- the page

  void At(int row, int col, std::string_view text) {
    scr_.Locate(row, col);
    scr_.Print(text);
  }

  std::string RangeText(float from, float to) const {
    // Only the lower end is tested; the upper end is taken to be missing together with it.
    if (from == kNoValue) return " Not available";
    return Num(from) + "," + Num(to);
  }

  void DrawPage() {
    // Page 3 stays visible while page 0 is filled, so the user does not watch the page being
    // built. The last call then brings up the finished one.
    scr_.SetVisiblePage(3);
    scr_.SetActivePage(0);
    k_.ui.SetColour(7, 0);
    scr_.Clear();
    k_.ui.DrawScreenFrame(7, 0, 0, 3, 21, 0);
    // In the PC character set these are a tee, vertical bars and a tee on a double line, which
    // join the frame and part the header box at column 40.
    At(3, 40, "\xC2");
    for (int row = 4; row <= 6; ++row) At(row, 40, "\xB3");
    At(7, 40, "\xCF");
    k_.ui.SetColour(15, 0);
    k_.ui.PrintCentred(std::string_view("  KORVEL Plotter Menu  "), 2);
    k_.ui.SetColour(7, 0);
    At(3, 12, " Whole plot ");
    At(3, 52, " Panel scale ");
    At(4, 6, "Number of line profiles :" + Num(int{s_.LineCount}));
    At(5, 6, "Number of data points   :" + Num(s_.DataPointCount()));
    At(6, 6, "Number of panels        :" + Num(int{s_.PanelCount}));
    At(4, 44, "Length       :" + Num(s_.PlotStationFrom) + "," + Num(s_.PlotStationTo));
    At(5, 44, "Conductivity :" + RangeText(s_.PlotCondFrom, s_.PlotCondTo));
    At(6, 44, "Inphase      :" + RangeText(s_.PlotInphFrom, s_.PlotInphTo));
    for (int item = 1; item <= 26; ++item) ShowItem(item);
    k_.ui.ShowScreenPage(3, 0);
  }

  // Sizes are held in inches throughout; the unit chosen in the menu matters only at this point of
  // display.
  float Shown(float inches) const { return ShownSize(ps_, inches); }

  // Items without a value, such as GO TO PLOT, end in the default branch and show their bare text.
  // In the choices below the last alternative is the default, shown for any value not recognised.
  std::string ItemLine(int item) const {
    switch (item) {
      case kWidth: return "Width of plot     :" + Num(Shown(ps_.PlotWidthIn));
      case kHeight: return "Height of plot    :" + Num(Shown(ps_.PlotHeightIn));
      case kPanelHeight: return "Height of panel   :" + Num(Shown(ps_.PanelHeightIn));
      case kGap: return "Height of gap     :" + Num(Shown(ps_.GapHeightIn));
      case kLeftMargin: return "Left margin       :" + Num(Shown(ps_.LeftMarginIn));
      case kTopMargin: return "Top margin        :" + Num(Shown(ps_.TopMarginIn));
      case kAxisLevel: return "Length axis level :" + Num(ps_.AxisLevel);
      case kCurveWindow:
        // "F" is the one non-numeric value; a stored "10" is shown as "10%".
        return "Curve window      : " +
               (ps_.CurveWindow == "F" ? std::string("Full") : ps_.CurveWindow + "%");
      case kComments: {
        // Capital and small letters place the line above or below the axis, a difference the menu
        // does not show.
        const std::string& c = ps_.Comments;
        return "Comments          : " + std::string(c == "P" || c == "p"   ? "Mark and Print"
                                                    : c == "M" || c == "m" ? "Mark"
                                                                           : "None");
      }
      case kMarkers:
        // Both 1 and -1 show as Plot; the sign only tells on which side of the axis the arrows
        // stand.
        return "Markers           : " + std::string(ps_.Markers != 0 ? "Plot" : "None");
      case kSmoothing: return "Smoothing         :" + Num(int{ps_.Smoothing});
      // The stored name ends in a colon, "COM1:", which the menu leaves out.
      case kOutputPort: return "Output Port      : " + ps_.OutputPort.substr(0, 4);
      case kHandshaking:
        return "Handshaking      : " +
               std::string(ps_.Handshaking == "S" ? "Software" : "Hardware");
      // Ten characters are what the value area has room for: the title starts at column 67 and
      // Reshow blanks up to column 77.
      case kTitle: return "Title            : " + ps_.Title.substr(0, 10);
      case kTitlePosition:
        return "Title position   : " + std::string(ps_.TitlePos == "B"   ? "Bottom"
                                                   : ps_.TitlePos == "N" ? "None"
                                                                         : "Top");
      case kTypesOfLine:
        return "Types of line    : " + std::string(ps_.LineTypes == "S"   ? "Selected"
                                                   : ps_.LineTypes == "P" ? "Specified"
                                                                          : "Default");
      case kLabelsPosition:
        return "Labels position  : " + std::string(ps_.LabelsPos == "I"   ? "Inside"
                                                   : ps_.LabelsPos == "V" ? "V-out, H-in"
                                                   : ps_.LabelsPos == "H" ? "V-in, H-out"
                                                                          : "Outside");
      case kProfileNames:
        return "Profile names    : " + std::string(ps_.ProfileNames == "O"   ? "Outside"
                                                   : ps_.ProfileNames == "N" ? "None"
                                                                             : "Inside");
      case kLabelSize: return "Label size w&h   :" + Num(ps_.LabelWidth) + Num(ps_.LabelHeight);
      case kLengthUnit: return "Length axis unit : " + ps_.LengthUnit;
      case kPanelBox: return "Panel box        : " + ps_.PanelBox;
      case kMenuUnits:
        return "Menu units       : " +
               std::string(ps_.MenuUnits == "C" ? "Centimetres" : "Inches");
      default: return ItemTexts()[static_cast<size_t>(item - 1)];
    }
  }

  void ShowItem(int item) { At(ItemRow(item), ItemCol(item), ItemLine(item)); }

  // The value area blanked, then the row again.
  void Reshow(int item) {
    // Blanking first removes the rest of a longer old value. A label in the left column takes 19
    // characters from column 7, so its value starts at 26; in the right column 18 characters from
    // column 48 lead to 66.
    if (item <= kRows) {
      At(ItemRow(item), 26, std::string(21, ' '));
    } else {
      At(ItemRow(item), 66, std::string(12, ' '));
    }
    k_.ui.SetColour(7, 0);
    ShowItem(item);
  }

  // Only the label is shown inverse. Reshow puts it back to normal colours after an item has run,
  // and Run highlights it again on its next round.
  void Highlight() {
    k_.ui.SetColour(0, 7);
    At(row_, col_, ItemTexts()[static_cast<size_t>(sel_ - 1)]);
    k_.ui.SetColour(7, 0);
  }

  // ---- answers

  void Refused(double ticks) { k_.pc.Tone(100, ticks); }

  // Keeps the letter's case, which some items need; UpperKey is for those where it makes no
  // difference.
  char Key() { return k_.ui.ReadKey()[0]; }
  char UpperKey() { return static_cast<char>(std::toupper(static_cast<unsigned char>(Key()))); }

  std::string TypedLine(int row, int col, std::string_view prompt) {
    At(row, col, prompt);
    return k_.pc.InputLine("");
  }

  // Never less than 1, because SizeItem divides by this number.
  int Panels() const { return s_.PanelCount > 0 ? s_.PanelCount : 1; }

  // Asks for one size and adjusts the sizes that depend on it. Width moves the left margin; plot
  // height, panel height and gap are kept in step.
  void SizeItem(int item) {
    static constexpr struct {
      int col;
      const char* prompt;
    } kPrompts[] = {{27, "Enter width of the plot :"},   {27, "Enter height of the plot :"},
                    {27, "Enter height of one panel :"}, {22, "Enter height of gap between panels :"},
                    {30, "Enter left margin :"},         {31, "Enter top margin :"}};
    // The table follows the order of the items from kWidth to kTopMargin, so the difference is the
    // index.
    const auto& p = kPrompts[item - kWidth];
    float v = 0;
    for (;;) {
      k_.ui.SetColour(7, 0);
      k_.ui.PrintCentred(std::string_view("Positive values for inches and negative for cm."), 22);
      k_.ui.SetColour(15, 0);
      v = static_cast<float>(ui::Val(TypedLine(23, p.col, p.prompt)));
      // Width, plot height and panel height must not be 0. A gap or a margin of 0 is a valid
      // answer and goes through.
      if (v == 0 && item <= kPanelHeight) {
        ShowWrongInput(k_, 23, 3, 24, std::string(76, ' '));
        k_.ui.SetColour(15, 0);
        continue;
      }
      break;
    }
    // The sign of the answer carries the unit, as the hint on row 22 says; from here on the value
    // is in inches.
    const float in = AnswerInches(v);
    const float n = static_cast<float>(Panels());
    switch (item) {
      case kWidth:
        ps_.PlotWidthIn = in;
        // Centres the plot on paper 10.25 inches wide: a width of 8 gives a margin of (10.25 - 8)
        // / 2 = 1.125.
        ps_.LeftMarginIn = (10.25f - in) / 2.0f;
        break;
      case kHeight:
        ps_.PlotHeightIn = in;
        // Each panel with its gap takes 11 parts, 10 for the panel and 1 for the gap. A height of
        // 5.5 with 2 panels gives 2.5 and 0.25, and 2 * (2.5 + 0.25) is 5.5 again.
        ps_.PanelHeightIn = in / (11.0f * n) * 10.0f;
        ps_.GapHeightIn = in / (11.0f * n);
        ps_.TopMarginIn = TopMarginFor(in);
        break;
      case kPanelHeight:
        ps_.PanelHeightIn = in;
        // The total follows from its parts, one gap counted for each panel: 2 panels of 3 with
        // gaps of 0.25 make 6.5. The top margin stays as it was.
        ps_.PlotHeightIn = n * ps_.PanelHeightIn + n * ps_.GapHeightIn;
        break;
      case kGap:
        ps_.GapHeightIn = in;
        ps_.PlotHeightIn = n * ps_.PanelHeightIn + n * ps_.GapHeightIn;
        break;
      case kLeftMargin:
        ps_.LeftMarginIn = in;
        break;
      default:
        ps_.TopMarginIn = in;
        break;
    }
  }

  void RunItem(int item) {
    // The items that ask on the bottom rows. RETURN TO SCREEN PLOT lies between the two ranges and
    // must stay out; panel box and menu units set their own colour.
    const bool hinted = (item >= kWidth && item <= kSmoothing) ||
                        (item >= kOutputPort && item <= kLengthUnit);
    if (hinted) {
      k_.pc.Tone(40, 0.6);
      k_.ui.ShowPromptHint(24, 1);
      k_.ui.SetColour(15, 0);
    }
    switch (item) {
      case kGoToPlot:
        // Plotting writes over the page, so it is drawn anew and the cursor goes back to the first
        // item. The return skips the Reshow below, which this item does not need.
        GoToPlot();
        DrawPage();
        sel_ = 1, row_ = kFirstRow, col_ = kCol1;
        return;
      case kWidth:
      case kHeight:
      case kPanelHeight:
      case kGap:
      case kLeftMargin:
      case kTopMargin:
        SizeItem(item);
        break;
      case kAxisLevel:
        k_.ui.SetColour(7, 0);
        k_.ui.PrintCentred(
            std::string_view("It applies only to left axis in case when panel box is not plotted"),
            22);
        k_.ui.SetColour(15, 0);
        ps_.AxisLevel =
            static_cast<float>(ui::Val(TypedLine(23, 21, "Enter value for depth axis level :")));
        break;
      case kCurveWindow: {
        const std::string text = TypedLine(
            23, 6, "Window for curves  (F)ull or (0)%, (5)%, (10)% etc.  (default is F) :");
        // Telling a typed 0 from no number takes the text itself: "0" is kept as a window of 0%,
        // an empty answer becomes "F", and "10" is stored as typed.
        ps_.CurveWindow = (ui::Val(text) == 0 && text != "0") ? "F" : text;
        break;
      }
      case kComments:
        k_.ui.SetColour(7, 0);
        k_.ui.PrintCentred(
            std::string_view("Upper case letter - line above length axis, otherwise below"), 22);
        k_.ui.SetColour(15, 0);
        for (;;) {
          k_.ui.PrintCentred(
              std::string_view("Comments  (P)rint and mark, (M)ark or (N)one (default is N):"), 23);
          // The case is kept on purpose, since P and p are different settings.
          const char c = Key();
          if (c == 'P' || c == 'p' || c == 'M' || c == 'm') {
            ps_.Comments = std::string(1, c);
          } else if (c == 'N' || c == 'n' || c == platform::kEnter) {
            ps_.Comments = "N";
          } else {
            Refused(1);
            continue;
          }
          // Reached only by an accepted key; a refused one has gone back to the question by
          // `continue`.
          break;
        }
        break;
      case kMarkers:
        k_.ui.SetColour(7, 0);
        k_.ui.PrintCentred(
            std::string_view("Upper case letter - arrow above length axis, otherwise below"), 22);
        k_.ui.SetColour(15, 0);
        for (;;) {
          k_.ui.PrintCentred(
              std::string_view("Markers (P)lotted as arrows or (N)one  (default is N):"), 23);
          const char c = Key();
          if (c == 'P') {
            // 1 puts the arrows above the length axis, -1 below it, and 0 leaves them out.
            ps_.Markers = 1;
          } else if (c == 'p') {
            ps_.Markers = -1;
          } else if (c == 'N' || c == 'n' || c == platform::kEnter) {
            ps_.Markers = 0;
          } else {
            Refused(1);
            continue;
          }
          break;
        }
        break;
      case kSmoothing: {
        k_.ui.PrintCentred(std::string_view("Valid numbers 0 to 9"), 22);
        k_.ui.PrintCentred(
            std::string_view("Number of points per station interval (0 to omit smoothing):"), 23);
        // A single key press is the whole answer; no Enter is needed.
        const std::string key = k_.ui.ReadKey();
        ps_.Smoothing = static_cast<int16_t>(drawing::Nearest(std::fabs(ui::Val(key))));
        break;
      }
      case kOutputPort:
        AskPort();
        break;
      case kHandshaking:
        AskHandshaking();
        break;
      case kTitle: {
        k_.ui.SetColour(7, 0);
        At(22, 3, "Current title : ");
        const std::string shown = ps_.Title.substr(0, 59);
        int col = static_cast<int>(
            std::nearbyint((80.0 - static_cast<double>(shown.size())) / 2.0));
        // The old title is centred but must not run into its label, which ends at column 18. A
        // title of 20 characters starts at column 30; one of 59 would start at 10 and is moved to
        // 19.
        if (col < 19) col = 19;
        At(22, col, shown);
        k_.ui.SetColour(15, 0);
        // The answer replaces the title even when it is empty, which is how a title is removed.
        ps_.Title = TypedLine(23, 3, "New:");
        break;
      }
      case kTitlePosition:
        ps_.TitlePos = OneOf("Position of title (T)op, (B)ottom or (N)one (default is T):", "TBN");
        break;
      case kTypesOfLine:
        TypesOfLine();
        break;
      case kLabelsPosition:
        k_.ui.SetColour(7, 0);
        k_.ui.PrintCentred(
            std::string_view(
                "All outside-O or inside-I; vert.axis outside-V; horiz. axis outside-H"),
            22);
        k_.ui.SetColour(15, 0);
        ps_.LabelsPos = OneOf("Configuration of labels O, I, V or H (default is O):", "OIVH");
        break;
      case kProfileNames:
        ps_.ProfileNames =
            OneOf("Profile names (I)nside, (O)utside of panel or (N)one (default is I):", "ION");
        break;
      case kLabelSize: {
        k_.ui.SetColour(7, 0);
        k_.ui.PrintCentred(std::string_view("Default is height .18 cm and width .12 cm"), 22);
        k_.ui.SetColour(15, 0);
        float w = std::fabs(static_cast<float>(ui::Val(TypedLine(
            23, 10, "Enter width of label character in cm (default is .12) :"))));
        // A width of 0 stands for no answer and takes the default; a minus sign is ignored. The
        // height below is treated alike.
        ps_.LabelWidth = w == 0 ? .12f : w;
        // Removes the first question and its answer, so nothing of them is left beside the second.
        k_.ui.ClearRows(23, 23);
        float h = std::fabs(static_cast<float>(ui::Val(TypedLine(
            23, 10, "Enter height of label character in cm (default is .18) :"))));
        ps_.LabelHeight = h == 0 ? .18f : h;
        break;
      }
      case kLengthUnit: {
        k_.ui.SetColour(7, 0);
        k_.ui.PrintCentred(
            std::string_view(
                "Printed unit at length axis, small letter abbreviation otherwise full word"),
            22);
        k_.ui.SetColour(15, 0);
        At(23, 4,
           "Enter (m)etres, (k)m, (f)eet, (y)ards, m(i)les or (N)one (default is N) : ");
        // Small letters give the abbreviation and capitals the word, except for k, which gives km
        // either way. Miles are under i because m is taken by metres. Any other key, Enter
        // included, means None.
        switch (Key()) {
          case 'm': ps_.LengthUnit = "m"; break;
          case 'M': ps_.LengthUnit = "metres"; break;
          case 'k':
          case 'K': ps_.LengthUnit = "km"; break;
          case 'f': ps_.LengthUnit = "ft"; break;
          case 'F': ps_.LengthUnit = "feet"; break;
          case 'y': ps_.LengthUnit = "yd"; break;
          case 'Y': ps_.LengthUnit = "yards"; break;
          case 'i': ps_.LengthUnit = "mi"; break;
          case 'I': ps_.LengthUnit = "miles"; break;
          default: ps_.LengthUnit = "None"; break;
        }
        break;
      }
      case kPanelBox:
        k_.ui.SetColour(15, 0);
        ps_.PanelBox = OneOf("Box for panel  (Y)es or (N)ot  (default is Y):", "YN");
        break;
      case kMenuUnits:
        k_.ui.SetColour(15, 0);
        // Changes the display only; the stored sizes remain in inches and need no conversion.
        ps_.MenuUnits =
            OneOf("Display menu units  (I)nches or (C)entimeters  (default is I):", "IC");
        break;
      default:
        break;
    }
    k_.ui.SetColour(7, 0);
    // The port and handshaking questions had these rows cleared in Box before their window opened.
    if (item != kOutputPort && item != kHandshaking) k_.ui.ClearRows(22, 23);
    Reshow(item);
    // SizeItem recomputes the left margin from the width, so its row is out of date too.
    if (item == kWidth) Reshow(kLeftMargin);
    if (item == kHeight || item == kPanelHeight || item == kGap) {
      // These sizes depend on one another, so all of them are shown again whichever was changed.
      for (int i : {kHeight, kPanelHeight, kGap, kTopMargin}) Reshow(i);
    }
    // Every size is shown in the new unit.
    if (item == kMenuUnits) {
      for (int i = kWidth; i <= kTopMargin; ++i) Reshow(i);
    }
  }

  // A one-key answer among `keys` (upper-cased; Enter gives the first).
  std::string OneOf(std::string_view prompt, std::string_view keys) {
    for (;;) {
      k_.ui.PrintCentred(prompt, 23);
      const char c = UpperKey();
      // The first letter of `keys` is the default, so its order must agree with the default named
      // in the prompt.
      if (c == platform::kEnter) return std::string(1, keys[0]);
      if (c != 0 && keys.find(c) != std::string_view::npos) return std::string(1, c);
      Refused(1);
    }
  }

  // Opens a window on page 3 over a copy of the menu. Page 0 stays untouched, so the caller
  // removes the window by showing page 0 again. The rows are cleared first so that the copy is
  // without the hint.
  void Box(int left, int right) {
    k_.ui.ClearRows(22, 23);
    scr_.CopyPage(0, 3);
    scr_.SetActivePage(3);
    scr_.SetVisiblePage(3);
    k_.ui.SetColour(14, 1);
    k_.ui.DrawFrame(8, left, 18, right);
  }

  void AskPort() {
    Box(20, 60);
    k_.ui.SetColour(7, 1);
    k_.ui.PrintCentred("Current selection is " + ps_.OutputPort, 10);
    k_.ui.SetColour(14, 1);
    k_.ui.PrintCentred(std::string_view("(1) Serial   port COM1: "), 12);
    k_.ui.PrintCentred(std::string_view("(2) Serial   port COM2: "), 13);
    k_.ui.PrintCentred(std::string_view("(3) Parallel port LPT1: "), 14);
    k_.ui.PrintCentred(std::string_view("(4) Parallel port LPT2: "), 15);
    k_.ui.SetColour(7, 1);
    for (;;) {
      k_.ui.PrintCentred(std::string_view("Enter selection (default is 1) :"), 17);
      const char c = Key();
      if (c == '1' || c == platform::kEnter) {
        ps_.OutputPort = "COM1:";
      } else if (c >= '2' && c <= '4') {
        static constexpr const char* kPorts[] = {"COM2:", "LPT1:", "LPT2:"};
        // Key 2 is index 0, so 3 gives LPT1. The colon belongs to the stored name, because
        // GoToPlot opens the port by it.
        ps_.OutputPort = kPorts[c - '2'];
      } else {
        Refused(2);
        continue;
      }
      break;
    }
    k_.ui.ShowScreenPage(3, 0);
  }

  void AskHandshaking() {
    Box(10, 70);
    k_.ui.SetColour(7, 1);
    k_.ui.PrintCentred(std::string_view("Type of communication between computer and plotter"), 10);
    k_.ui.PrintCentred("Current selection is " +
                           std::string(ps_.Handshaking == "S" ? "Software" : "Hardware"),
                       11);
    k_.ui.SetColour(14, 1);
    k_.ui.PrintCentred(std::string_view("(H)ardware Handshaking"), 13);
    k_.ui.PrintCentred(std::string_view("(S)oftware Handshaking"), 14);
    k_.ui.SetColour(7, 1);
    for (;;) {
      k_.ui.PrintCentred(std::string_view("Enter selection (default is H) :"), 16);
      const char c = UpperKey();
      if (c == 'S') {
        ps_.Handshaking = "S";
      } else if (c == 'H' || c == platform::kEnter) {
        ps_.Handshaking = "H";
      } else {
        Refused(2);
        continue;
      }
      break;
    }
    k_.ui.ShowScreenPage(3, 0);
  }

  // `comp` is 1 for conductivity and 2 for inphase. What `index` counts depends on the kind of
  // setting: 1 to 4 for a combination of mode and position, or the number of a profile line.
  void Ask(size_t index, size_t comp, const std::string& text) {
    AskPenAndLineType(k_, ps_.PlotterLineType[index][comp], ps_.PlotterPen[index][comp], text);
  }

  void TypesOfLine() {
    k_.ui.SetColour(7, 0);
    k_.ui.PrintCentred(
        std::string_view("See KORVEL manual for default setting and other parameters of line"), 22);
    k_.ui.SetColour(15, 0);
    At(23, 4, "(D)efault setting, (S)elected or s(P)ecified every line (default is D) :");
    const char c = UpperKey();
    // The key is stored as pressed. Anything but S or P takes the default branch below and is
    // shown as Default.
    ps_.LineTypes = std::string(1, c);
    k_.ui.SetColour(7, 0);
    k_.ui.ClearRows(22, 23);
    if (c == 'S') {
      // B stands for both and is spelt out as the two codes to loop over; otherwise the selection
      // is the single code.
      const std::string orients = s_.PlotOrientSel == 'B' ? "12" : std::string(1, s_.PlotOrientSel);
      const std::string modes = s_.PlotModeSel == 'B' ? "VH" : std::string(1, s_.PlotModeSel);
      std::vector<size_t> comps;
      if (s_.PlotComponentSel != 'I') comps.push_back(1);
      if (s_.PlotComponentSel != 'Q') comps.push_back(2);
      for (char o : orients) {
        for (char m : modes) {
          for (size_t comp : comps) {
            // Position 1 with V and H gives 1 and 2, position 2 gives 3 and 4.
            const size_t index = static_cast<size_t>((o == '2' ? 2 : 0) + (m == 'H' ? 2 : 1));
            Ask(index, comp,
                std::string(comp == 1 ? "Conductivity, " : "Inphase, ") + "Mode " + m + ", Pos " +
                    o);
          }
        }
      }
    } else if (c == 'P') {
      for (int line = 1; line <= s_.LineCount; ++line) {
        const store::ProfileLine& l = s_.Line[line];
        const std::string tail = std::string("/") + l.LineMode + "/" + l.LineOrient + ")";
        for (int p = 1; p <= s_.PanelTotal && p < store::kLineSlots; ++p) {
          // A line is asked about only where it is a member of a panel, so lines that will not be
          // plotted cost the user no questions.
          if (s_.PanelMember[static_cast<size_t>(p)][static_cast<size_t>(line)] <= 0) continue;
          if (l.LineComponent != 'I') Ask(static_cast<size_t>(line), 1, "Line " + l.LineName + "(C" + tail);
          if (l.LineComponent != 'Q') Ask(static_cast<size_t>(line), 2, "Line " + l.LineName + "(I" + tail);
        }
      }
      // Lines not asked about may still hold zeros. If either number is 0 both are replaced: type
      // 3 with pen 0 becomes a solid line with pen 1.
      for (int line = 1; line <= s_.LineCount; ++line) {
        for (size_t comp = 1; comp <= 2; ++comp) {
          int16_t& type = ps_.PlotterLineType[static_cast<size_t>(line)][comp];
          int16_t& pen = ps_.PlotterPen[static_cast<size_t>(line)][comp];
          if (type == 0 || pen == 0) type = kSolidLineType, pen = 1;
        }
      }
    } else {
      SetDefaultLineTypes(ps_);
    }
  }

  // ---- the plot

  // The host of a plot run from the menu: the port, and the title message.
  class MenuPort : public PlotterPort {
   public:
    MenuPort(korvel::Korvel& k, bool software, bool answers)
        : PlotterPort(k.pc, kOut, software, answers, kBufferAnswerSeconds, kBufferBytesNeeded),
          k_(k) {}
    // Waits for a key, so the plot is held up until the user has seen the message.
    void NoRoomForTitle() override {
      k_.pc.Tone(200, 1);
      k_.pc.Tone(140, 3);
      k_.pc.screen().Locate(23, 10);
      k_.pc.screen().Print("There is no room for title,  any key to continue...");
      k_.ui.WaitAnyKey();
    }

   private:
    korvel::Korvel& k_;
  };

  // Esc is reported through `esc`, because an empty name already has a meaning: plot directly to
  // the port.
  std::string AskDestination(bool& esc) {
    k_.ui.ClearRows(22, 23);
    k_.ui.SetColour(7, 0);
    k_.ui.PrintCentred(std::string_view("<Esc> key to exit"), 22);
    for (;;) {
      k_.ui.SetColour(15, 0);
      k_.ui.ClearRows(23, 23);
      At(23, 10, "<ENTER> to plot directly or enter name of HPGL file: ");
      int exit_key = 0;
      const std::string text = k_.ui.EditLine(12, 15, 0, exit_key);
      if (text.size() == 1 && text[0] == platform::kEsc) {
        esc = true;
        return {};
      }
      // An extended key with nothing typed is no answer and must not start a plot; after typed
      // text it ends the entry like Enter.
      if (text.empty() && exit_key != 0) continue;
      esc = false;
      return Upper(text);
    }
  }

  // Sends the plot to the chosen port or file. Every failure from opening to closing ends in the
  // one handler below, which returns to the menu.
  void GoToPlot() {
    bool esc = false;
    const std::string name = AskDestination(esc);
    k_.ui.SetColour(7, 0);
    if (esc) {
      k_.ui.ClearRows(22, 23);
      return;
    }
    platform::Files& files = k_.pc.files();
    // Only a plotter on a serial port is expected to answer the buffer query; a printer port or a
    // file is written without waiting for replies.
    const bool serial = name.empty() && ps_.OutputPort.substr(0, 3) == "COM";
    MenuPort port(k_, ps_.Handshaking == "S", serial);
    try {
      if (name.empty()) {
        // The channel must be free before it can be opened again.
        files.Close(kOut);
        k_.ui.SetColour(7, 0);
        k_.ui.ClearRows(22, 24);
        k_.ui.SetColour(31, 0);
        k_.ui.PrintCentred(std::string_view("Plotting..."), 23);
        if (ps_.OutputPort.substr(0, 3) == "LPT") {
          files.Open(kOut, ps_.OutputPort, platform::OpenMode::kOutput);
        } else {
          // The serial settings are part of the name given to Open. Random mode is used because
          // the line is read as well as written.
          files.Open(kOut, ps_.OutputPort + kPlotterSerialSettings, platform::OpenMode::kRandom);
        }
        k_.ui.SetColour(4, 0);
        At(24, 4, "press <Esc> to abort");
      } else {
        k_.ui.ClearRows(22, 23);
        files.Close(kOut);
        k_.ui.SetColour(7, 0);
        k_.ui.ClearRows(22, 24);
        k_.ui.SetColour(31, 0);
        k_.ui.PrintCentred("Plotting to disk file " + name, 23);
        // Appending keeps what the file holds: plotting twice to one name puts the second plot
        // behind the first.
        files.Open(kOut, name, platform::OpenMode::kAppend);
      }
      k_.ui.SetColour(7, 0);
      WriteHpglPlot(s_, ps_, s_.PlotGaps, port);
      // The closing commands are written after an Esc too, and are told by the second argument
      // whether the plot ran to its end.
      WriteHpglEnd(port, !port.stopped());
      // Closing inside the try block lets an error raised only at this point be reported like the
      // others.
      files.Close(kOut);
    } catch (const platform::DosError& e) {
      k_.pc.Beep();
      try {
        files.Close(kOut);
      } catch (const platform::DosError&) {
        // The error being shown is the one that counts.
      }
      k_.ui.ClearRows(23, 24);
      k_.ui.ShowMessage(1, 0, 3, std::string_view(PlotErrorText(e.code())), std::string_view(""),
                        10, 15);
    }
  }

  // "V": what the plotter would draw with the settings as they stand.
  class MemoryHost : public HpglHost {
   public:
    // Gathers the commands in memory, so the preview needs neither a port nor a file.
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
  };

  void Preview() {
    const int mode = k_.display.screen_mode;
    // SetMode is tried only for the three modes listed. If that fails the screen goes back to text
    // mode, and the page is drawn before the message that lies over it.
    if (!(mode == 12 || mode == 9 || mode == 2) || !scr_.SetMode(mode)) {
      scr_.SetMode(0);
      DrawPage();
      k_.ui.ShowMessage(1, 0, 3, std::string_view("NO GRAPHIC MODE"), std::string_view(""), 20,
                        10);
      return;
    }
    MemoryHost host;
    // The same writer as for a real plot, with the same settings, so the preview shows the
    // commands a plotter would get.
    WriteHpglPlot(s_, ps_, s_.PlotGaps, host);
    WriteHpglEnd(host, false);
    // Shared ownership, because the function handed to SetVectorPicture keeps its own hold on the
    // drawing and may be called later, while the key is awaited.
    auto drawing = std::make_shared<const HpglDrawing>(InterpretHpgl(host.text));
    RenderHpglOnScreen(*drawing, scr_);
    scr_.SetColour(15, 0);
    // The number of text rows depends on the graphics mode, so the last one is asked for.
    scr_.Locate(scr_.text_rows(), 1);
    scr_.Print(" Plotter preview, any key to return ");
    // The same drawing as vectors, for a picture of the screen.
    scr_.SetVectorPicture([drawing] { return HpglSvg(*drawing); });
    k_.ui.WaitAnyKey();
    scr_.SetVectorPicture(nullptr);  // the drawing is let go with the screen
    // Text mode has to be back before DrawPage, which works with text pages.
    scr_.SetMode(0);
    DrawPage();
  }

  // ---- the exits

  void Exit(int16_t& result) {
    // All three ways out save the settings first. A failed save is reported but does not keep the
    // user in the menu.
    try {
      SavePlotterSettings(k_.pc.files(), ps_, s_.PanelCount);
    } catch (const platform::DosError&) {
      k_.ui.ShowMessage(1, 0, 3, std::string_view("The settings could not be saved in PLOT11.INI"),
                        std::string_view(""), 10, 15);
    }
    if (sel_ == kEndProgram) {
      k_.ui.SetColour(7, 0);
      scr_.Clear();
      result = 2;
    } else if (sel_ == kReturnToMainMenu) {
      result = 1;
    } else {
      // Set only on the way back to the screen plot; the other two exits leave the flag alone.
      k_.ResumeFlag = 1;
      result = 6;
    }
  }

  korvel::Korvel& k_;
  platform::Screen& scr_;
  store::SurveyStore& s_;
  // The working copy, in inches whatever unit the menu shows.
  PlotterSettings ps_;
  // These three describe one cursor and must agree: item 1 stands at row 8, column 7.
  int sel_ = 1;
  int row_ = kFirstRow;
  int col_ = kCol1;
};

}  // namespace

std::string PlotErrorText(int code) {
  // The numbers are the run-time error codes of BASIC.
  switch (code) {
    case 24: return "Device timeout. Check plotter connection.";
    case 25: return "Device fault. Check plotter";
    case 27: return "Out of paper";
    case 57: return "Device I/O error";
    case 68: return "Device unavailable";
    case 69: return "Communication buffer overflow, check plotter settings";
    default: return "An unexpected error has occurred";
  }
}

void ShowWrongInput(korvel::Korvel& k, int row, int col, int msg_row, const std::string& blank) {
  k.pc.Tone(700, 1);
  k.pc.Tone(300, 2);
  k.ui.SetColour(15, 0);
  k.pc.screen().Locate(msg_row, 20);
  k.pc.screen().Print("    Wrong input, any key to proceed...  ");
  k.ui.SetColour(7, 0);
  k.ui.WaitAnyKey();
  // A row below 1 means that there is no answer to blank. The message on msg_row is left standing
  // for the caller to remove.
  if (row >= 1) {
    k.pc.screen().Locate(row, col);
    k.pc.screen().Print(blank);
  }
}

// Asks until the answer is valid or empty. Both references are read for the prompt and written
// together at the end, so a refused answer leaves the old pair whole.
void AskPenAndLineType(korvel::Korvel& k, int16_t& line_type, int16_t& pen,
                       const std::string& curve) {
  platform::Screen& scr = k.pc.screen();
  bool show_current = true;
  for (;;) {
    if (show_current) {
      k.ui.SetColour(7, 0);
      k.ui.ClearRows(22, 23);
      // The solid line has an internal number of its own, but the user sees and types it as 1; the
      // assignment further down turns it back.
      const int shown_type = line_type == kSolidLineType ? 1 : line_type;
      k.ui.PrintCentred("Current configuration is  PEN:" + ui::NumText(int32_t{pen}) +
                            "  and LINE TYPE:" + ui::NumText(static_cast<int32_t>(shown_type)),
                        22);
    }
    show_current = true;
    k.ui.SetColour(15, 0);
    scr.Locate(23, 4);
    scr.Print("New PEN & LINE TYPE for " + curve + " (default above) :");
    std::string text = k.pc.InputLine("");
    if (text.empty()) return;
    std::string first;
    // Afterwards `first` holds the pen and `text` the line type. An answer that cannot be split is
    // asked for again.
    if (!k.ui.InputValuePair(text, first, 23, 0)) continue;
    int new_pen = drawing::Nearest(std::fabs(ui::Val(first)));
    // A pen outside 1 to 20 quietly becomes 1, while a line type outside 1 to 6 is refused: "25,2"
    // gives pen 1 with type 2, "2,9" asks again.
    if (new_pen < 1 || new_pen > 20) new_pen = 1;
    const int new_type = drawing::Nearest(std::fabs(ui::Val(text)));
    if (new_type >= 1 && new_type <= 6) {
      pen = static_cast<int16_t>(new_pen);
      line_type = static_cast<int16_t>(new_type == 1 ? kSolidLineType : new_type);
      return;
    }
    ShowWrongInput(k, 23, 20, 24, std::string(58, ' '));
    scr.Locate(24, 19);
    scr.Print(std::string(50, ' '));
    // Row 22 still shows the current pair, which has not changed, so the next round need not draw
    // it.
    show_current = false;
  }
}

// The menu object lives for this call only, so the settings are loaded afresh each time the menu
// is opened.
void PlotterMenu(korvel::Korvel& k, int16_t& result) { Menu(k).Run(result); }

}  // namespace output
