/*
 * Paints the text menu from which a plot is set up and asks for the settings it shows.
 * DrawMenuPage writes the whole page; after that AskMenuItem deals with one item at a time,
 * prompting on rows 21 and 22, storing the answer and repainting that item's place. Answers go
 * into the survey store, except the marker switch, which is kept in PlotState, so nothing is
 * handed back to the caller. A new mode, component or orientation also rebuilds the panels, and
 * the panel count in the upper box is then written again.
 */
#include "plot/plot_menu.h"

#include <cctype>
#include <string_view>

#include "plot/plot_settings.h"
#include "ui/numtext.h"

namespace plot {
namespace {

// A conductivity or inphase range that starts with exactly this value has no data and is shown as
// "Not available". The tests compare floats for equality, so code that marks a range as empty must
// store this same constant. kNoStation plays the same part for stations.
constexpr float kNoValue = 9000.0f;
constexpr float kNoStation = 1e20f;
constexpr int kValueColumn = 28;   // the ":" of items 2-7
constexpr int kChoiceColumn = 66;  // the values of items 9-14
constexpr int kPromptRow1 = 21;
constexpr int kPromptRow2 = 22;

void WriteAt(platform::Screen& scr, int row, int col, std::string_view text) {
  scr.Locate(row, col);
  scr.Print(text);
}

// Items count from 1 and fill two columns of eight. Item 8 gives 7 % 8 = 7, row 18 on the left;
// item 9 gives 8 % 8 = 0, so it starts again at row 11, and ItemCol puts it on the right.
int ItemRow(int item) { return kMenuFirstRow + (item - 1) % kMenuRows; }
int ItemCol(int item) { return item <= kMenuRows ? kMenuCol1 : kMenuCol2; }

std::string Num(float v) { return ui::NumPrint(v); }

std::string ModeText(char mode) {
  return mode == 'V' ? "Vertical" : mode == 'H' ? "Horizontal" : "Both";
}
std::string OrientText(char orient) {
  return orient == '1' || orient == '2' ? std::string(1, orient) : "Both";
}

// The two values of items 2-7, after the ":".
std::string PairText(const store::SurveyStore& s, int item) {
  // Only the From value of a range is tested for the no-data mark; To is not looked at. Tic
  // increments have no such mark and are printed as they are.
  switch (item) {
    case kLengthRange:
      if (s.PlotStationFrom == kNoStation) return " Not available";
      return Num(s.PlotStationFrom) + Num(s.PlotStationTo);
    case kCondRange:
      if (s.PlotCondFrom == kNoValue) return " Not available";
      return Num(s.PlotCondFrom) + Num(s.PlotCondTo);
    case kInphRange:
      if (s.PlotInphFrom == kNoValue) return " Not available";
      return Num(s.PlotInphFrom) + Num(s.PlotInphTo);
    case kLengthTics:
      return Num(s.StationTicMinor) + Num(s.StationTicMajor);
    case kCondTics:
      return Num(s.CondTicMinor) + Num(s.CondTicMajor);
    default:
      return Num(s.InphTicMinor) + Num(s.InphTicMajor);
  }
}

// The label and value of items 9-14.
std::string ChoiceLabel(int item) {
  switch (item) {
    case kPlottedMode:
      return "Plotted mode  : ";
    case kComponents:
      return "Components    : ";
    case kOrientations:
      return "Orientations  : ";
    case kGridLines:
      return "Grid lines    : ";
    case kPlotMarkers:
      return "Plot markers  : ";
    default:
      return "Plot gaps     : ";
  }
}

std::string ChoiceValue(const store::SurveyStore& s, const PlotState& st, int item) {
  switch (item) {
    case kPlottedMode:
      return ModeText(s.PlotModeSel);
    case kComponents:
      // Conductivity is stored as 'Q', although the prompt in AskChoice asks for C; AskChoice
      // translates the key.
      return s.PlotComponentSel == 'Q'   ? "Conductivity"
             : s.PlotComponentSel == 'I' ? "Inphase"
                                         : "Both";
    case kOrientations:
      return OrientText(s.PlotOrientSel);
    case kGridLines:
      return s.GridLines == 'V'   ? "Vertical"
             : s.GridLines == 'H' ? "Horizontal"
             : s.GridLines == 'B' ? "Both"
                                  : "None";
    case kPlotMarkers:
      return st.PlotMarkers == 1 ? "Yes" : "Not";
    default:
      return s.PlotGaps == 0 ? "Not " : s.PlotGaps == 1 ? "Yes " : "Auto";
  }
}

void ShowPanelCount(korvel::Korvel& k) {
  platform::Screen& scr = k.pc.screen();
  // Five blanks go first, so that a count with fewer digits leaves none of the old ones behind.
  // Column 29 is just after the 23-character label that DrawMenuPage writes at column 6.
  WriteAt(scr, 7, 29, std::string(5, ' '));
  WriteAt(scr, 7, 29, ui::NumPrint(int32_t{k.store->PanelCount}));
}

char UpperKey(korvel::Korvel& k) {
  const std::string key = k.ui.ReadKey();
  // The cast to unsigned char is needed because toupper is undefined for negative values other
  // than EOF. An empty key string yields the null character here, which matches no option, so the
  // callers take their default.
  return static_cast<char>(std::toupper(static_cast<unsigned char>(key[0])));
}

// Items 2-7: a pair of values typed after the prompt; Enter alone keeps the
// setting.
void AskPair(korvel::Korvel& k, int item) {
  platform::Screen& scr = k.pc.screen();
  store::SurveyStore& s = *k.store;
  static constexpr const char* kAxisNames[] = {"Length", "Conductivity", "Inphase"};
  const bool range = item <= kInphRange;
  // Both groups of three items list the axes in the same order, so one table serves them. Item 6,
  // the conductivity tics, gives 6 - 5 = 1, and item 3, the conductivity range, gives 3 - 2 = 1.
  const char* axis = kAxisNames[range ? item - kLengthRange : item - kLengthTics];
  for (;;) {
    if (range) {
      WriteAt(scr, kPromptRow1, 6, std::string("Enter range (min. and max. values) of ") + axis);
      WriteAt(scr, kPromptRow2, 30, " to be plotted (<ENTER> to omit) :");
    } else {
      WriteAt(scr, kPromptRow1, 6, "Enter values of increments for small and large tics");
      WriteAt(scr, kPromptRow2, 25, std::string("for ") + axis + " axis (<ENTER> to omit) :");
    }
    std::string text = k.pc.InputLine("");
    if (text.empty()) return;
    std::string first;
    // InputValuePair splits the line: the first number comes back in first and the second stays in
    // text, which is why b is read from text below. If it fails, the prompt row is cleared and the
    // question is put again, with the old setting untouched.
    if (!k.ui.InputValuePair(text, first, kPromptRow2, 1)) {
      k.ui.ClearRows(kPromptRow2, kPromptRow2);
      continue;
    }
    const float a = static_cast<float>(ui::Val(first));
    const float b = static_cast<float>(ui::Val(text));
    switch (item) {
      case kLengthRange:
        s.PlotStationFrom = a, s.PlotStationTo = b;
        break;
      case kCondRange:
        s.PlotCondFrom = a, s.PlotCondTo = b;
        break;
      case kInphRange:
        s.PlotInphFrom = a, s.PlotInphTo = b;
        break;
      case kLengthTics:
        s.StationTicMinor = a, s.StationTicMajor = b;
        break;
      case kCondTics:
        s.CondTicMinor = a, s.CondTicMajor = b;
        break;
      default:
        s.InphTicMinor = a, s.InphTicMajor = b;
        break;
    }
    return;
  }
}

// Items 9-14: one key answers the prompt.
void AskChoice(korvel::Korvel& k, PlotState& st, int item) {
  platform::Screen& scr = k.pc.screen();
  store::SurveyStore& s = *k.store;
  switch (item) {
    case kPlottedMode: {
      WriteAt(scr, kPromptRow1, 5, "Dipole mode to be plotted. Options are :");
      WriteAt(scr, kPromptRow2, 20, "(V)ertical, (H)orizontal or (B)oth  (default is B) :");
      const char c = UpperKey(k);
      s.PlotModeSel = c == 'V' || c == 'H' ? c : 'B';
      // The panels depend on mode, component and orientation, so these three cases rebuild them as
      // soon as the setting is stored. Grid lines, markers and gaps change only how a panel is
      // drawn and need no rebuild.
      BuildPanels(s);
      break;
    }
    case kComponents: {
      WriteAt(scr, kPromptRow1, 5, "Components to be plotted. Options are :");
      WriteAt(scr, kPromptRow2, 14, "(C)onductivity, (I)nphase or (B)oth (default is B) :");
      const char c = UpperKey(k);
      s.PlotComponentSel = c == 'C' ? 'Q' : c == 'I' ? 'I' : 'B';
      SetAxisComponents(s.PlotComponentSel, st);
      BuildPanels(s);
      break;
    }
    case kOrientations: {
      WriteAt(scr, kPromptRow1, 5, "Instrument Orientations to be plotted. Options are :");
      WriteAt(scr, kPromptRow2, 30, "(1), (2) or (B)oth  (default is B) :");
      const char c = UpperKey(k);
      s.PlotOrientSel = c == '1' || c == '2' ? c : 'B';
      BuildPanels(s);
      break;
    }
    case kGridLines: {
      WriteAt(scr, kPromptRow1, 5, "Grid lines. Options are :");
      WriteAt(scr, kPromptRow2, 10, "(H)orizontal, (V)ertical, (B)oth or (N)one  (default is B) :");
      const char c = UpperKey(k);
      s.GridLines = c == 'H' || c == 'V' || c == 'N' ? c : 'B';
      break;
    }
    case kPlotMarkers: {
      k.ui.PrintCentred(
          std::string_view("Points marked by the fiducial marker can be marked by arrow."),
          kPromptRow1);
      k.ui.PrintCentred(std::string_view("Plot fiducial markers (Y)es/(N)o (default is N) :"),
                        kPromptRow2);
      st.PlotMarkers = UpperKey(k) == 'Y' ? 1 : 0;
      break;
    }
    default: {
      k.ui.PrintCentred(std::string_view("Plotting gaps between line segments. Options are :"),
                        kPromptRow1);
      k.ui.PrintCentred(
          std::string_view("(A)uto - plots if gap <= 2*increment, (Y)es, (N)ot  (default is A):"),
          kPromptRow2);
      const char c = UpperKey(k);
      // 0 leaves gaps open, 1 draws across them and 2 is automatic. Any key other than N or Y,
      // Enter included, selects automatic.
      s.PlotGaps = c == 'N' ? 0 : c == 'Y' ? 1 : 2;
      break;
    }
  }
}

}  // namespace

const std::array<std::string, kMenuItemCount>& MenuItems() {
  // The order must follow the MenuItem enum, because ShowMenuItem looks up item k at index k - 1.
  // The array is built once, on the first call, and callers share it by reference.
  static const std::array<std::string, kMenuItemCount> kItems = {
      "GO TO PLOT",        "Length range",        "Conductivity range",
      "Inphase range",     "Length axis tics",    "Conductivity axis tics",
      "Inphase axis tics", "RETURN TO MAIN MENU", "Plotted mode",
      "Components",        "Orientations",        "Grid lines",
      "Plot markers",      "Plot gaps",           "Display/Print/File",
      "End program"};
  return kItems;
}

void ShowMenuItem(korvel::Korvel& k, const PlotState& st, int item) {
  platform::Screen& scr = k.pc.screen();
  const store::SurveyStore& s = *k.store;
  const int row = ItemRow(item), col = ItemCol(item);
  if (item >= kLengthRange && item <= kInphTics) {
    WriteAt(scr, row, col, MenuItems()[static_cast<size_t>(item - 1)]);
    WriteAt(scr, row, kValueColumn, ":" + PairText(s, item));
  } else if (item >= kPlottedMode && item <= kPlotGaps) {
    WriteAt(scr, row, col, ChoiceLabel(item) + ChoiceValue(s, st, item));
  } else {
    WriteAt(scr, row, col, MenuItems()[static_cast<size_t>(item - 1)]);
  }
}

void DrawMenuPage(korvel::Korvel& k, PlotState& st) {
  platform::Screen& scr = k.pc.screen();
  auto& ui = k.ui;
  const store::SurveyStore& s = *k.store;
  // Page 0 is made visible before page 1 is cleared, so the user does not watch the page being
  // built, even if page 1 was on view. The last statement of the function brings the finished page
  // up.
  scr.SetVisiblePage(0);
  scr.SetActivePage(1);
  ui.SetColour(7, 0);
  scr.Clear();
  ui.DrawScreenFrame(9, 20, 23, 3, 0, 0);
  WriteAt(scr, 3, 40, "\xC2");
  for (int row = 4; row <= 8; ++row) WriteAt(scr, row, 40, "\xB3");
  WriteAt(scr, 9, 40, "\xCF");
  ui.SetColour(15, 0);
  WriteAt(scr, 2, 24, "***  KORVEL  Screen Plot Menu  ***");
  ui.SetColour(7, 0);

  WriteAt(scr, 3, 15, " In program ");
  WriteAt(scr, 5, 6, "Number of lines       :" + ui::NumPrint(int32_t{s.LineCount}));
  WriteAt(scr, 6, 6, "Number of data points :" + ui::NumPrint(int32_t{s.DataPointCount()}));
  WriteAt(scr, 7, 6, "Number of panels      :" + ui::NumPrint(int32_t{s.PanelCount}));

  WriteAt(scr, 3, 56, " Range ");
  // These are the limits of the data itself, not the plot limits that items 2-4 change, so
  // answering those prompts does not make this box out of date.
  auto range = [](float min, float max, bool none) {
    return none ? std::string(" Not available") : Num(min) + "," + Num(max);
  };
  WriteAt(scr, 4, 44,
          "Length       :" + range(s.StationMin, s.StationMax, s.StationMin == kNoStation));
  WriteAt(scr, 5, 44, "Conductivity :" + range(s.CondMin, s.CondMax, s.CondMin == kNoValue));
  WriteAt(scr, 6, 44, "Inphase      :" + range(s.InphMin, s.InphMax, s.InphMin == kNoValue));
  // Mode and orientation come from the Entry fields of PlotState, whereas items 9 and 11 show and
  // change PlotModeSel and PlotOrientSel in the store.
  WriteAt(scr, 7, 44, "Dipole modes : " + ModeText(st.EntryModeSel));
  WriteAt(scr, 8, 44, "Orientations : " + OrientText(st.EntryOrientSel));

  for (int item = 1; item <= kMenuItemCount; ++item) ShowMenuItem(k, st, item);
  st.MenuSel = 1;
  st.MenuRow = ItemRow(1);
  st.MenuCol = ItemCol(1);
  scr.SetVisiblePage(1);
}

void AskMenuItem(korvel::Korvel& k, PlotState& st, int item) {
  platform::Screen& scr = k.pc.screen();
  const int row = ItemRow(item);
  k.ui.ShowPromptHint(24, 1);
  k.ui.SetColour(15, 0);
  if (item >= kLengthRange && item <= kInphTics) {
    AskPair(k, item);
    k.ui.SetColour(7, 0);
    // The 44 blanks cover columns 5 to 48. That wipes the label and both old values, whatever
    // their length, and stops short of the right-hand items at column 50.
    WriteAt(scr, row, kMenuCol1, std::string(44, ' '));
    ShowMenuItem(k, st, item);
    return;
  }
  AskChoice(k, st, item);
  k.ui.SetColour(7, 0);
  // Here only the value is replaced: the label is 16 characters from column 50, so values start at
  // column 66. Thirteen blanks cover the longest one, "Conductivity", with 12.
  WriteAt(scr, row, kChoiceColumn, std::string(13, ' '));
  WriteAt(scr, row, kChoiceColumn, ChoiceValue(*k.store, st, item));
  // These are the items for which AskChoice rebuilt the panels, so only they can have changed the
  // count.
  if (item == kPlottedMode || item == kComponents || item == kOrientations) ShowPanelCount(k);
}

void ShowNoPanelsMessage(korvel::Korvel& k) {
  k.ui.ShowMessage(2, 1, 3, std::string_view("No data to plot, number of panels is 0"),
                   std::string_view("Check Component, Mode and Orientation options"), 15, 16);
}

}  // namespace plot
