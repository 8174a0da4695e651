// The screen plot through the headless driver: the menu's prompts and
// messages, "GO TO PLOT" with nothing to plot or empty ranges, and the plot
// screen's keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPlotMenu = "<Down><Enter>";
constexpr const char* kBar =
    "F1Modify F2Param F3Edit F4Geom F5Status F6Select F7Merge F8Plot F9Save F10Exit";

// A data file of two lines, A and B, vertical dipoles, orientation 1.
constexpr const char* kTwoLines =
    "RX170 V1.0 TWO.R17     PC\r\n"
    "L   A        BV1  E  N 0.0\r\n"
    "T    9: 0 17- 5-95\r\n"
    "SV10     0.000    18.465      .833\r\n"
    "SV10    50.000    28.000     1.200\r\n"
    "SV10   100.000    22.100      .500\r\n"
    "L   B        BV1  E  N 0.0\r\n"
    "T    9:30 17- 5-95\r\n"
    "SV10     0.000    12.000      .300\r\n"
    "SV10   100.000    19.000      .700\r\n";

// One station only: every range is empty.
constexpr const char* kOneStation =
    "RX170 V1.0 ONE.R17     PC\r\n"
    "L   A        BV1  E  N 0.0\r\n"
    "T    9: 0 17- 5-95\r\n"
    "SV10     5.000    18.465      .833\r\n";

// Keys that load all V/1 lines of the file and open the plot menu.
std::string LoadAndOpenPlotMenu(const std::string& file) {
  return "<Enter>" + file + "<Enter><Enter>V1<Esc><Esc>" + kPlotMenu;
}

bool RowHas(const scenario::ScenarioResult& r, int row, const std::string& text) {
  return r.rows.size() >= static_cast<size_t>(row) &&
         r.rows[static_cast<size_t>(row - 1)].find(text) != std::string::npos;
}

class PlotScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("plot");
    pictures_ = scenario::MakeTempDir("plot-png");
    options_.dir = dir_;
  }
  void TearDown() override {
    fs::remove_all(dir_);
    fs::remove_all(pictures_);
  }
  scenario::ScenarioResult Run(const std::string& keys) {
    scenario::ScenarioResult r = scenario::RunScenario(keys, options_);
    EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
    return r;
  }
  // The PNG of the screen where the keys leave it.
  std::string Picture(const std::string& keys, const std::string& name) {
    scenario::ScenarioOptions o = options_;
    const fs::path png = pictures_ / (name + ".png");
    o.extra_args = {"--png", png.string()};
    const scenario::ScenarioResult r = scenario::RunScenario(keys, o);
    EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
    return scenario::ReadFile(png);
  }
  fs::path dir_, pictures_;
  scenario::ScenarioOptions options_;
};

TEST_F(PlotScenario, MenuPromptsAndBadInput) {
  struct Case {
    const char* keys;
    int row;
    const char* text;
  };
  const std::string menu = kPlotMenu;
  for (const Case& c :
       {Case{"<Down><Enter>", 21, "Enter range (min. and max. values) of Length"},
        Case{"<Down><Enter>", 22, " to be plotted (<ENTER> to omit) :"},
        Case{"<Down><Down><Down><Down><Enter>", 22, "for Length axis (<ENTER> to omit) :"},
        Case{"<Right><Enter>", 22, "(V)ertical, (H)orizontal or (B)oth  (default is B) :"},
        Case{"<Down><Enter>10,5<Enter>", 22,
             "BAD INPUT! First value has to be smaller, any key to continue..."},
        Case{"<Down><Enter>5,5<Enter>", 22,
             "BAD INPUT! First value has to be smaller, any key to continue..."},
        Case{"<Down><Enter>5<Enter>", 22,
             "BAD INPUT! Type two values separated by comma, any key to continue..."},
        Case{"<Down><Enter>10,5<Enter>x", 22, " to be plotted (<ENTER> to omit) :"},
        Case{"<Down><Enter>0,250<Enter>", 12, "Length range           : 0  250 "}}) {
    const scenario::ScenarioResult r = Run(menu + c.keys);
    EXPECT_TRUE(RowHas(r, c.row, c.text)) << c.keys << "\n"
                                          << r.rows[static_cast<size_t>(c.row - 1)];
  }
}

TEST_F(PlotScenario, NothingToPlot) {
  const scenario::ScenarioResult r = Run(std::string(kPlotMenu) + "<Enter>");
  EXPECT_TRUE(RowHas(r, 18, "No data to plot, number of panels is 0"));
  EXPECT_TRUE(RowHas(r, 19, "Check Component, Mode and Orientation options"));
  // A key: back to the menu, GO TO PLOT highlighted.
  const scenario::ScenarioResult back = Run(std::string(kPlotMenu) + "<Enter>x");
  EXPECT_TRUE(RowHas(back, 2, "***  KORVEL  Screen Plot Menu  ***"));
  ASSERT_EQ(back.attr_rows.size(), 25u);
  EXPECT_EQ(back.attr_rows[10].substr(2 * 4, 2), "70");
}

TEST_F(PlotScenario, EmptyRangesAreRepairedWithAMessage) {
  scenario::WriteFile(dir_, "ONE.R17", kOneStation);
  const std::string keys = LoadAndOpenPlotMenu("ONE") + "<Enter>";
  const scenario::ScenarioResult r = Run(keys);
  EXPECT_TRUE(RowHas(r, 17, "!!! Range of Length is 0, program sets range Min, Min+1"));
  EXPECT_TRUE(RowHas(r, 18, "!!! Range of Conductivity is 0, program sets range Min, Min+1"));
  EXPECT_TRUE(RowHas(r, 19, "!!! Range of Inphase is 0, program sets range Min, Min+1"));
  EXPECT_TRUE(RowHas(r, 21, " press any key to continue "));
  // A key: the plot; back in the menu the widened range shows.
  const scenario::ScenarioResult plotted = Run(keys + "x");
  ASSERT_FALSE(plotted.rows.empty());
  EXPECT_EQ(plotted.rows[0].substr(0, 78), kBar);
  EXPECT_TRUE(RowHas(Run(keys + "x<Esc>"), 12, "Length range           : 5  6 "));
}

TEST_F(PlotScenario, PlotScreenKeys) {
  scenario::WriteFile(dir_, "TWO.R17", kTwoLines);
  const std::string plot = LoadAndOpenPlotMenu("TWO") + "<Enter>";
  const scenario::ScenarioResult r = Run(plot);
  ASSERT_EQ(r.rows.size(), 60u);
  EXPECT_EQ(r.rows[0].substr(0, 78), kBar);

  // F5 lists the lines and, after a key, leaves the plot as it was.
  const std::string drawn = Picture(plot, "drawn");
  EXPECT_FALSE(drawn.empty());
  EXPECT_NE(Picture(plot + "<F5>", "listing"), drawn);
  EXPECT_EQ(Picture(plot + "<F5>x", "after"), drawn);

  // Select and merge ended at once: messages on row 1, then the bar again.
  EXPECT_TRUE(RowHas(Run(plot + "<F6>E"), 1, "Lines were not selected, any key to continue..."));
  EXPECT_TRUE(RowHas(Run(plot + "<F7>E"), 1,
                     "At least two lines have to be selected, any key to continue..."));
  EXPECT_EQ(Run(plot + "<F7>Ex").rows[0].substr(0, 78), kBar);

  // F10 back to the menu.
  EXPECT_TRUE(RowHas(Run(plot + "<F10>"), 2, "***  KORVEL  Screen Plot Menu  ***"));
}

}  // namespace
