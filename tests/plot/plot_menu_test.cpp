// The Screen Plot Menu: its page, prompts, answers and the redraw of a
// changed item.
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace plottest {
namespace {

// Also expected when both values are equal, as the "5,5" case below shows: the first must be
// strictly less than the second.
constexpr const char* kSmaller = "BAD INPUT! First value has to be smaller, any key to continue...";
constexpr const char* kComma =
    "BAD INPUT! Type two values separated by comma, any key to continue...";

// Brings text to exactly width characters. Comparing against the padded text also proves that the
// rest of the field on the screen is blank, so leftovers of a longer earlier value would fail the
// test. Text longer than width would be cut.
std::string Padded(const std::string& text, size_t width) {
  std::string out = text;
  out.resize(width, ' ');
  return out;
}

class Menu : public PlotTest {
 protected:
  // Two lines of a name, both modes and orientations, stations 0..500.
  void TwoLines() {
    // Init builds a new PC and program state, so tests that call TwoLines in a loop start each
    // round from default settings. The key queue in frontend_ is not reset, so each run has to use
    // up its own keys.
    Init();
    // The point ending in -1 is a comment marker. Its zero conductivity must not enter the range,
    // which is why the page shows 5 and not 0 as the minimum.
    AddLine(S(), "L1", 'B', 'V', '1', {{0, 5, -2}, {250, 20, 3}, {0, 0, 0, -1}, {500, 40, 8}});
    AddLine(S(), "L1", 'B', 'H', '2', {{0, 6, -1}, {500, 30, 4}});
  }
};

TEST_F(Menu, PageShowsTheLoadedDataAndTheSettings) {
  TwoLines();
  // No key is queued, so the run ends at the menu's first wait and leaves the page on the screen
  // for the checks.
  EXPECT_EQ(RunPlot(), -1);
  EXPECT_EQ(Scr().visible_page(), 1);
  EXPECT_EQ(Text(2, 24, 34), "***  KORVEL  Screen Plot Menu  ***");
  EXPECT_EQ(Attr(2, 24), 0x0F);
  At(3, 15, " In program ");
  At(3, 56, " Range ");
  At(3, 40, "\xC2");
  At(6, 40, "\xB3");
  At(9, 40, "\xCF");
  At(9, 2, "\xCC");
  At(3, 2, "\xC7");
  At(5, 6, "Number of lines       : 2 ");
  At(6, 6, "Number of data points : 5 ");  // six points, one a comment
  At(7, 6, "Number of panels      : 1 ");
  At(4, 44, "Length       : 0 , 500 ");
  At(5, 44, "Conductivity : 5 , 40 ");
  // A negative number puts its minus sign where a positive one has a blank, so no space follows
  // the colon here.
  At(6, 44, "Inphase      :-2 , 8 ");
  At(7, 44, "Dipole modes : Both");
  At(8, 44, "Orientations : Both");

  const std::vector<std::pair<std::string, std::string>> rows = {
      {"GO TO PLOT", "Plotted mode  : Both"},
      {"Length range           : 0  500 ", "Components    : Both"},
      {"Conductivity range     : 5  40 ", "Orientations  : Both"},
      {"Inphase range          :-2  8 ", "Grid lines    : None"},
      {"Length axis tics       : 10  100 ", "Plot markers  : Yes"},
      {"Conductivity axis tics : 1  10 ", "Plot gaps     : Auto"},
      {"Inphase axis tics      : .1  1 ", "Display/Print/File"},
      {"RETURN TO MAIN MENU", "End program"}};
  // Row 11 + i holds item i + 1 on the left and item i + 9 on the right; for i = 6 that is row 17
  // with items 7 and 15. The widths 45 and 29 fill columns 5 to 78, with the right item starting
  // at column 50.
  for (int i = 0; i < 8; ++i) {
    const auto& [left, right] = rows[static_cast<size_t>(i)];
    EXPECT_EQ(Text(11 + i, 5, 74), Padded(left, 45) + Padded(right, 29)) << 11 + i;
  }
  EXPECT_EQ(Attr(11, 5), 0x70);  // GO TO PLOT highlighted
  EXPECT_EQ(Attr(12, 5), 0x07);
  EXPECT_EQ(Text(24, 24, 55), "  Use arrow keys to select mode and <ENTER> to execute ");
}

TEST_F(Menu, NothingLoadedReadsNotAvailable) {
  Init();
  RunPlot();
  At(4, 44, "Length       : Not available");
  At(5, 44, "Conductivity : Not available");
  At(6, 44, "Inphase      : Not available");
  // Rows 12 to 14 are the three range items, which have nothing to show without data; the tic
  // items below are not checked.
  for (int row = 12; row <= 14; ++row) At(row, 28, ": Not available ");
  At(7, 6, "Number of panels      : 0 ");
}

TEST_F(Menu, OnlyHorizontalLinesShowHorizontal) {
  Init();
  // Component 'Q' is shown as Conductivity, although the points carry inphase values too.
  AddLine(S(), "A", 'Q', 'H', '1', {{0, 1, 1}, {100, 2, 2}});
  RunPlot();
  At(7, 44, "Dipole modes : Horizontal");
  At(8, 44, "Orientations : 1 ");
  At(11, 50, "Plotted mode  : Horizontal");
  At(12, 50, "Components    : Conductivity");
}

struct PromptCase {
  std::vector<Key> keys;  // reach and choose the item
  // As for row 22, 0 means centred; the last two cases use it.
  int row21_col;
  std::string row21;
  int row22_col;  // 0: centred
  std::string row22;
};

class Prompts : public Menu, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompts, AreAskedOnRows21And22InBrightWhite) {
  const PromptCase& c = GetParam();
  TwoLines();
  // The keys stop after the Enter that chooses the item, so the run ends while the prompt waits
  // for its answer and both rows can still be read.
  for (const Key& key : c.keys) Type({key});
  RunPlot();
  const int col21 = c.row21_col ? c.row21_col : Centred(c.row21);
  const int col22 = c.row22_col ? c.row22_col : Centred(c.row22);
  EXPECT_EQ(Text(21, col21, static_cast<int>(c.row21.size())), c.row21);
  EXPECT_EQ(Text(22, col22, static_cast<int>(c.row22.size())), c.row22);
  EXPECT_EQ(Attr(21, col21), 0x0F);
  EXPECT_EQ(Text(24, 3, 25), "  <<< Answer prompt >>>  ");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Items, Prompts,
    ::testing::Values(
        PromptCase{{kDown, kEnter}, 6, "Enter range (min. and max. values) of Length", 30, " to be plotted (<ENTER> to omit) :"},
        PromptCase{{kDown, kDown, kDown, kEnter}, 6, "Enter range (min. and max. values) of Inphase", 30, " to be plotted (<ENTER> to omit) :"},
        PromptCase{{kDown, kDown, kDown, kDown, kEnter}, 6, "Enter values of increments for small and large tics", 25, "for Length axis (<ENTER> to omit) :"},
        PromptCase{{kDown, kDown, kDown, kDown, kDown, kDown, kEnter}, 6, "Enter values of increments for small and large tics", 25, "for Inphase axis (<ENTER> to omit) :"},
        PromptCase{{kRight, kEnter}, 5, "Dipole mode to be plotted. Options are :", 20, "(V)ertical, (H)orizontal or (B)oth  (default is B) :"},
        PromptCase{{kRight, kDown, kEnter}, 5, "Components to be plotted. Options are :", 14, "(C)onductivity, (I)nphase or (B)oth (default is B) :"},
        PromptCase{{kRight, kDown, kDown, kEnter}, 5, "Instrument Orientations to be plotted. Options are :", 30, "(1), (2) or (B)oth  (default is B) :"},
        PromptCase{{kRight, kDown, kDown, kDown, kEnter}, 5, "Grid lines. Options are :", 10, "(H)orizontal, (V)ertical, (B)oth or (N)one  (default is B) :"},
        PromptCase{{kRight, kDown, kDown, kDown, kDown, kEnter}, 0, "Points marked by the fiducial marker can be marked by arrow.", 0, "Plot fiducial markers (Y)es/(N)o (default is N) :"},
        PromptCase{{kRight, kDown, kDown, kDown, kDown, kDown, kEnter}, 0, "Plotting gaps between line segments. Options are :", 0, "(A)uto - plots if gap <= 2*increment, (Y)es, (N)ot  (default is A):"}));
// clang-format on

struct BadPairCase {
  const char* typed;
  const char* message;
};

class BadPairs : public Menu, public ::testing::WithParamInterface<BadPairCase> {};

TEST_P(BadPairs, AreReportedAndAskedAgain) {
  const BadPairCase& c = GetParam();
  TwoLines();
  Type({kDown, kEnter});
  Type(c.typed);
  Type({kEnter});
  // The message is gone once a key is pressed, so it has to be checked from inside the run, just
  // before 'x' is typed.
  Then(
      [&] {
        At(22, Centred(c.message), c.message);
        // ASSERT stops only this callback if the log is empty, which keeps the next line from
        // reading a missing entry; the run itself goes on.
        ASSERT_EQ(pc_->speaker().log().size(), 1u);
        EXPECT_EQ(pc_->speaker().log()[0].kind, platform::SoundEvent::kBeep);
      },
      Ch('x'));
  RunPlot();
  // After the key row 22 is cleared and the prompt is there again; the
  // setting has not changed.
  EXPECT_EQ(
      Row(22),
      Padded(" \xBA" + std::string(27, ' ') + " to be plotted (<ENTER> to omit) :", 78) + "\xBA ");
  EXPECT_EQ(S().PlotStationFrom, 0);
  EXPECT_EQ(S().PlotStationTo, 500);
}

// Equal values count as wrong order, and a value missing on either side of the comma gives the
// comma message. Entirely empty input is no error: it omits the change and is tested with the
// valid pairs below.
INSTANTIATE_TEST_SUITE_P(Texts, BadPairs,
                         ::testing::Values(BadPairCase{"10,5", kSmaller},
                                           BadPairCase{"5,5", kSmaller}, BadPairCase{",5", kComma},
                                           BadPairCase{"5,", kComma}, BadPairCase{"5", kComma}));

TEST_F(Menu, PairSetsTheItemAndShowsItAgain) {
  struct Case {
    std::vector<Key> keys;
    const char* typed;
    int row;
    const char* shown;
  };
  // Text that is not a number reads as 0, so "a,5" gives 0 to 5. Exponents are accepted, and an
  // empty answer keeps the loaded range 0 to 500.
  for (const Case& c :
       {Case{{kDown, kEnter}, "-100,250.5", 12, "Length range           :-100  250.5 "},
        Case{{kDown, kDown, kEnter}, "1e3,2e3", 13, "Conductivity range     : 1000  2000 "},
        Case{{kDown, kDown, kDown, kDown, kEnter}, "0,50", 15, "Length axis tics       : 0  50 "},
        Case{{kDown, kEnter}, "a,5", 12, "Length range           : 0  5 "},
        Case{{kDown, kEnter}, "", 12, "Length range           : 0  500 "}}) {
    SCOPED_TRACE(c.typed);
    TwoLines();
    for (const Key& key : c.keys) Type({key});
    Type(c.typed);
    Type({kEnter});
    RunPlot();
    // The row is 11 plus the number of downs, since the highlight starts on item 1 in row 11.
    EXPECT_EQ(Text(c.row, 5, 44), Padded(c.shown, 44));
    EXPECT_EQ(Attr(c.row, 5), 0x70);  // the same item highlighted again
    EXPECT_EQ(Text(21, 3, 76), std::string(76, ' '));
  }
}

TEST_F(Menu, ChoicesSetTheirSettingAndShowTheirValue) {
  struct Case {
    int downs;  // from item 9
    char key;
    const char* shown;
  };
  // A key that is not an option selects the prompt's default, not the previous setting: 'x' turns
  // grid lines from None to Both and markers from Yes to Not. Letters work in either case.
  for (const Case c :
       {Case{0, 'v', "Vertical"}, Case{0, 'h', "Horizontal"}, Case{0, 'x', "Both"},
        Case{1, 'c', "Conductivity"}, Case{1, 'I', "Inphase"}, Case{1, 'q', "Both"},
        Case{2, '2', "2"}, Case{2, 'x', "Both"}, Case{3, 'h', "Horizontal"},
        Case{3, 'v', "Vertical"}, Case{3, 'n', "None"}, Case{3, 'x', "Both"}, Case{4, 'y', "Yes"},
        Case{4, 'x', "Not"}, Case{5, 'n', "Not "}, Case{5, 'y', "Yes "}, Case{5, 'x', "Auto"}}) {
    SCOPED_TRACE(testing::Message() << c.downs << c.key);
    TwoLines();
    Type({kRight});
    for (int i = 0; i < c.downs; ++i) Type({kDown});
    // The choice takes effect on the single key; no Enter follows it, unlike the pairs of values.
    Type({kEnter, Ch(c.key)});
    RunPlot();
    // The labels of the right column are 16 characters long, so values start at column 50 + 16 =
    // 66 and may fill the 13 columns up to 78.
    EXPECT_EQ(Text(11 + c.downs, 66, 13), Padded(c.shown, 13));
  }
}

TEST_F(Menu, ModeChangeRebuildsThePanelsAndShowsTheirCount) {
  Init();
  AddLine(S(), "A", 'B', 'V', '1', {{0, 1, 1}});
  // Panels go by line name, so A and B give two at first. Only A has a vertical line, so 'v'
  // leaves one.
  AddLine(S(), "A", 'B', 'H', '1', {{10, 1, 1}});
  AddLine(S(), "B", 'B', 'H', '1', {{20, 1, 1}});
  Type({kRight, kEnter, Ch('v')});
  RunPlot();
  EXPECT_EQ(S().PlotModeSel, 'V');
  EXPECT_EQ(S().PanelCount, 1);
  EXPECT_EQ(Text(7, 6, 28), "Number of panels      : 1   ");
  // The "In program" box keeps the selection of the entry.
  EXPECT_EQ(Text(7, 44, 19), "Dipole modes : Both");
}

TEST_F(Menu, ComponentsConductivityRemovesInphaseOnlyNames) {
  Init();
  AddLine(S(), "A", 'Q', 'V', '1', {{0, 1, 1}});
  AddLine(S(), "B", 'I', 'V', '1', {{10, 1, 1}});
  AddLine(S(), "C", 'I', 'V', '1', {{20, 1, 1}});
  Type({kRight, kDown, kEnter, Ch('c')});
  RunPlot();
  EXPECT_EQ(Text(7, 30, 2), "1 ");
  // The answer 'c' is stored as 'Q', the same letter the lines use for conductivity.
  EXPECT_EQ(S().PlotComponentSel, 'Q');
}

TEST_F(Menu, ReturnAndEndGiveTheirResultsWithPage0Shown) {
  TwoLines();
  // Left from item 1 wraps to item 16 at the end of the right column; the second Left crosses to
  // item 8 in the same row.
  Type({kLeft, kLeft, kEnter});  // item 8
  EXPECT_EQ(RunPlot(), plot::kResultMainMenu);
  EXPECT_EQ(Scr().visible_page(), 0);
  EXPECT_EQ(Scr().mode(), 0);
  // A new PC is needed here, or page 0 would still be showing from the first run.
  TwoLines();
  Type({kLeft, kEnter});  // item 16
  EXPECT_EQ(RunPlot(), plot::kResultEndProgram);
  EXPECT_EQ(Scr().visible_page(), 0);
}

TEST_F(Menu, DisplayPrintFileComesBackToTheMenu) {
  TwoLines();
  // Left wraps to item 16 and Up moves to 15.
  Type({kLeft, kUp, kEnter, kEsc});  // item 15, then Esc at the listing's question
  RunPlot();
  EXPECT_EQ(Scr().visible_page(), 1);
  // Item 15 is in row 11 + 6 = 17, so the menu returns with the chosen item still highlighted
  // instead of starting again at GO TO PLOT.
  EXPECT_EQ(Attr(17, 50), 0x70);
  EXPECT_EQ(Text(24, 24, 55), "  Use arrow keys to select mode and <ENTER> to execute ");
}

}  // namespace
}  // namespace plottest
