// "GO TO PLOT" and the plot screen: the checks before drawing, the
// function-key bar and what the keys do.
#include <algorithm>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "plot_fixture.h"

namespace plottest {
namespace {

constexpr const char* kBar =
    "F1Modify F2Param F3Edit F4Geom F5Status F6Select F7Merge F8Plot F9Save F10Exit";
constexpr const char* kDeviceQuestion =
    "(P)lotter or (D)ot Matrix Printer is to be used, <Esc>exit (defaut is P):";

class PlotScreen : public PlotTest {
 protected:
  // Lines of two names over stations 0..500.
  void TwoNames() {
    Init();
    AddLine(S(), "A", 'B', 'V', '1', {{0, 5, 1}, {250, 20, 3}, {500, 40, 8}});
    AddLine(S(), "B", 'B', 'V', '1', {{0, 6, 2}, {500, 30, 4}});
  }
  const std::vector<uint8_t>& Frame() const { return pc_->screen().framebuffer(); }
};

TEST_F(PlotScreen, GoToPlotDrawsThePanelsAndTheBar) {
  TwoNames();
  Type({kEnter});
  RunPlot();
  EXPECT_EQ(Scr().mode(), 12);
  At(1, 1, kBar);
  // Key names in colour 4, their words in 15.
  for (int col : {1, 2, 10, 72, 73, 74}) EXPECT_EQ(Attr(1, col), 4) << col;
  for (int col : {3, 9, 12, 75, 78}) EXPECT_EQ(Attr(1, col), 15) << col;
  EXPECT_EQ(Scr().cursor_row(), 2);
  EXPECT_EQ(Scr().foreground(), 7);
  // Two panels of 232 rows.
  EXPECT_EQ(LitInColumn(34, 8, 238), 231);
  EXPECT_EQ(LitInColumn(34, 240, 470), 231);
}

TEST_F(PlotScreen, MonochromeBarKeepsOneColour) {
  TwoNames();
  k_->display.colour_display = 0;
  Type({kEnter});
  RunPlot();
  At(1, 1, kBar);
  EXPECT_EQ(Attr(1, 1), Attr(1, 3));
}

TEST_F(PlotScreen, NoPanelMessageOverTheMenu) {
  Init();
  Type({kEnter});
  Then(
      [&] {
        EXPECT_EQ(Scr().visible_page(), 3);
        At(18, 21, "No data to plot, number of panels is 0");
        At(19, 18, "Check Component, Mode and Orientation options");
        At(20, 29, "any key to continue...");
        At(16, 15, "\xDA");
        EXPECT_TRUE(Heard(120, 2));
      },
      Ch('x'));
  RunPlot();
  EXPECT_EQ(Scr().mode(), 0);
  EXPECT_EQ(Scr().visible_page(), 1);
  EXPECT_EQ(Attr(11, 5), 0x70);
}

TEST_F(PlotScreen, EmptyRangesAreWidenedAfterTheirMessage) {
  Init();
  AddLine(S(), "A", 'Q', 'V', '1', {{100, 7, 1}, {100, 7, 2}});
  Type({kEnter});
  Then(
      [&] {
        EXPECT_EQ(Scr().mode(), 0);
        const std::string length = "!!! Range of Length is 0, program sets range Min, Min+1";
        const std::string cond = "!!! Range of Conductivity is 0, program sets range Min, Min+1";
        At(17, Centred(length), length);
        At(18, Centred(cond), cond);
        At(20, 26, " press any key to continue ");
        At(15, 5, "\xDA");
        At(20, 74, "\xD9");
        EXPECT_EQ(Attr(17, 12), 0x47);
      },
      Ch('x'));
  RunPlot();
  EXPECT_EQ(Scr().mode(), 12);
  EXPECT_EQ(S().PlotStationTo, 101);
  EXPECT_EQ(S().PlotCondTo, 8);
  At(1, 1, kBar);
}

TEST_F(PlotScreen, NoGraphicModeMessage) {
  TwoNames();
  k_->display.screen_mode = 0;
  Type({kEnter});
  Then([&] { At(12, 32, "NO GRAPHIC MODE"); }, Ch('x'));
  RunPlot();
  EXPECT_EQ(Scr().mode(), 0);
  EXPECT_EQ(Scr().visible_page(), 1);
}

TEST_F(PlotScreen, EscAndF10ReturnToTheMenuDrawnAnew) {
  for (const Key& key : {kEsc, Fn(10)}) {
    TwoNames();
    Type({kEnter, key});
    RunPlot();
    EXPECT_EQ(Scr().mode(), 0);
    EXPECT_EQ(Scr().visible_page(), 1);
    At(2, 24, "***  KORVEL  Screen Plot Menu  ***");
    EXPECT_EQ(Attr(11, 5), 0x70);
  }
}

TEST_F(PlotScreen, OtherKeysLeaveThePlotAsItIs) {
  TwoNames();
  std::vector<uint8_t> before;
  Type({kEnter});
  Then([&] { before = Frame(); }, kUp);
  Type({Ch('a'), Key::Extended(71), Key::Extended(83)});
  RunPlot();
  EXPECT_EQ(Scr().mode(), 12);
  EXPECT_TRUE(Frame() == before);
}

// The edit and geometry modes come back to the plot drawn afresh.
TEST_F(PlotScreen, EditAndGeometryModesComeBackToAFreshPlot) {
  for (int f : {3, 4}) {
    TwoNames();
    std::vector<uint8_t> before;
    Type({kEnter});
    Then([&] { before = Frame(); }, Fn(f));
    Type({kEsc});  // at the line choice
    Then(
        [&] {
          At(1, 1, kBar);
          EXPECT_TRUE(Frame() == before) << "F" << f;
        },
        kEsc);
    RunPlot();
    EXPECT_EQ(Scr().mode(), 0);
  }
}

// A redraw would show the curves in the changed colour.
TEST_F(PlotScreen, F5ListsWithoutRedrawing) {
  TwoNames();
  std::vector<uint8_t> before;
  Type({kEnter});
  Then(
      [&] {
        before = Frame();
        k_->ProfileColour.fill(9);
      },
      Fn(5));
  Type({Ch('x')});
  frontend_.at_end = [&] { EXPECT_TRUE(Frame() == before); };
  RunPlot();
}

TEST_F(PlotScreen, F6AndF7ReportTooFewPickedLines) {
  struct Case {
    int key;
    const char* message;
  };
  for (const Case c : {Case{6, "Lines were not selected, any key to continue..."},
                       Case{7, "At least two lines have to be selected, any key to continue..."}}) {
    SCOPED_TRACE(c.key);
    TwoNames();
    std::vector<uint8_t> before;
    Type({kEnter});
    Then([&] { before = Frame(); }, Fn(c.key));
    Type({Ch('E')});  // the end of picking, with nothing picked
    Then(
        [&] {
          At(1, 1, c.message);
          EXPECT_TRUE(Heard(100, 1));
        },
        Ch('x'));
    RunPlot();
    At(1, 1, kBar);
    EXPECT_TRUE(Frame() == before);  // not redrawn
  }
}

TEST_F(PlotScreen, F6AllRebuildsThePanelsFromTheNamesBeforeRedrawing) {
  TwoNames();
  Type({kEnter});
  Then([&] { S().Line[2].LineName = "A"; }, Fn(6));
  Type({Ch('A')});
  RunPlot();
  EXPECT_EQ(S().PanelCount, 1);
  EXPECT_EQ(LitInColumn(34, 8, 470), 463);  // one panel
  At(1, 1, kBar);
}

TEST_F(PlotScreen, ALineOperationThatLeavesNoPanelGoesBackToTheMenu) {
  TwoNames();
  Type({kEnter});
  // Both lines become inphase-only while conductivity is plotted: the
  // rebuilt panel table after "All" is empty.
  Then(
      [&] {
        S().PlotComponentSel = 'Q';
        S().Line[1].LineComponent = S().Line[2].LineComponent = 'I';
      },
      Fn(6));
  Type({Ch('A')});
  Then(
      [&] {
        EXPECT_EQ(Scr().mode(), 0);
        At(18, 21, "No data to plot, number of panels is 0");
      },
      Ch('x'));
  RunPlot();
  EXPECT_EQ(Scr().visible_page(), 1);
  At(2, 24, "***  KORVEL  Screen Plot Menu  ***");
  EXPECT_EQ(Attr(11, 5), 0x70);
}

TEST_F(PlotScreen, F8AsksForTheDeviceAndComesBackToTheBar) {
  struct Case {
    std::vector<Key> answers;
    bool wrong_key_tone;
    const char* not_built;  // the line shown for a menu not built yet, or nullptr
  };
  // ("P" and Enter open the Plotter Menu, "D" the Printer Plot Menu: see the
  // tests below.)
  for (const Case& c : {Case{{kEsc}, false, nullptr}, Case{{Ch('x'), kEsc}, true, nullptr}}) {
    TwoNames();
    std::vector<uint8_t> before;
    Type({kEnter});
    Then([&] { before = Frame(); }, Fn(8));
    Then([&] { At(1, 1, kDeviceQuestion); }, c.answers[0]);
    for (size_t i = 1; i < c.answers.size(); ++i) {
      Then([&] { At(1, 1, kDeviceQuestion); }, c.answers[i]);
    }
    if (c.not_built) Then([&] { At(1, 1, c.not_built); }, Ch(' '));
    RunPlot();
    EXPECT_EQ(Heard(100, 1), c.not_built != nullptr);
    EXPECT_EQ(Heard(50, 0.5), c.wrong_key_tone);
    EXPECT_EQ(Scr().mode(), 12);
    At(1, 1, kBar);
    // Nothing but the bar's row was touched.
    const std::vector<uint8_t> after = Frame();
    const size_t bar_pixels = 640 * 8;
    EXPECT_TRUE(std::equal(after.begin() + bar_pixels, after.end(), before.begin() + bar_pixels));
  }
}

TEST_F(PlotScreen, F8AndPOpenThePlotterMenuWhoseResultSaysWhereToGo) {
  testcommon::TempDir dir;  // the menu keeps PLOT11.INI in the current directory
  ASSERT_NO_FATAL_FAILURE(dir.Enter("korvel-plot-f8-"));
  const std::vector<Key> item13(12, kDown);
  struct Case {
    Key answer;
    std::vector<Key> menu_keys;  // on the Plotter Menu, then Enter
    int result;                  // of ScreenPlot (-1: still running)
    int mode;                    // the screen mode at the end
  };
  for (const Case& c : {Case{Ch('p'), {}, -1, 0}, Case{kEnter, {}, -1, 0},
                        Case{Ch('P'), item13, -1, 12}, Case{Ch('P'), {kUp, kUp}, 1, 0},
                        Case{Ch('P'), {kUp}, 2, 0}}) {
    TwoNames();
    Type({kEnter, Fn(8), c.answer});
    if (!c.menu_keys.empty()) {
      for (const Key& key : c.menu_keys) Type({key});
      Type({kEnter});
    }
    EXPECT_EQ(RunPlot(), c.result);
    EXPECT_EQ(Scr().mode(), c.mode);
    if (c.menu_keys.empty()) {
      EXPECT_NE(Row(2).find("KORVEL Plotter Menu"), std::string::npos);
    }
    if (c.mode == 12) {
      At(1, 1, kBar);  // plotted again
      EXPECT_EQ(k_->ResumeFlag, 1);
    }
  }
  dir.Leave();
}

TEST_F(PlotScreen, F8WithDOpensThePrinterPlotMenuAndItsResultDecidesWhereToGo) {
  testcommon::TempDir dir;  // the menu writes PRNT11.INI where it runs
  ASSERT_NO_FATAL_FAILURE(dir.Enter("korvel-plot-printer-"));
  struct Case {
    int downs;   // from item 1 to the exit
    int result;  // of ScreenPlot: -1 still running
    bool plot_again;
  };
  for (const Case& c : {Case{9, -1, true}, Case{18, 1, false}, Case{19, 2, false}}) {
    SCOPED_TRACE(c.downs);
    TwoNames();
    Type({kEnter, Fn(8)});
    Then([&] { EXPECT_EQ(Scr().mode(), 12); }, Ch('d'));
    Then(
        [&] {
          EXPECT_EQ(Scr().mode(), 0);
          At(2, 22, "***  KORVEL   Printer Plot Menu  ***");
        },
        kDown);
    for (int i = 1; i < c.downs; ++i) Type({kDown});
    Type({kEnter});
    EXPECT_EQ(RunPlot(), c.result);
    EXPECT_EQ(k_->ResumeFlag, c.plot_again ? 1 : 0);
    if (c.plot_again) {
      // Drawn again from the checks: graphics, panels and the bar.
      EXPECT_EQ(Scr().mode(), 12);
      At(1, 1, kBar);
      EXPECT_EQ(LitInColumn(34, 8, 238), 231);
    } else {
      EXPECT_EQ(Scr().mode(), 0);
      EXPECT_EQ(Scr().visible_page(), 0);
    }
  }
  dir.Leave();
}

}  // namespace
}  // namespace plottest
