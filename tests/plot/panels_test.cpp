// The settings the Screen Plot Menu starts from, the automatic tics and the
// assignment of lines to panels.
#include <string>
#include <vector>

#include "plot/plot_settings.h"
#include "plot_fixture.h"

namespace plottest {
namespace {

// The letters stand in the order in which AddLine takes them: component, mode, orientation.
struct LineSpec {
  const char* name;
  char component, mode, orient;
};

void AddLines(store::SurveyStore& s, const std::vector<LineSpec>& lines) {
  // One reading per line is enough, since panels are built from names and selection letters.
  for (const LineSpec& l : lines) AddLine(s, l.name, l.component, l.mode, l.orient, {{0, 1, 1}});
}

// The panel table as one text per panel: the lines in it ("1 3"), with a
// "*" after an entry other than 1.
std::vector<std::string> Panels(const store::SurveyStore& s, int panels) {
  std::vector<std::string> out;
  for (int p = 1; p <= panels; ++p) {
    std::string text;
    // Panels and lines both count from 1, so index 0 is left out.
    for (int line = 1; line < store::kLineSlots; ++line) {
      const int v = s.PanelMember[static_cast<size_t>(p)][static_cast<size_t>(line)];
      if (v == 0) continue;
      if (!text.empty()) text += ' ';
      text += std::to_string(line);
      if (v != 1) text += '*';
    }
    out.push_back(text);
  }
  return out;
}

// The selection letters take 'B' for both kinds. The expected panels are in order of first
// appearance of a name, written as Panels gives them.
struct BuildCase {
  const char* what;
  std::vector<LineSpec> lines;
  char mode_sel, component_sel, orient_sel;
  std::vector<std::string> panels;
};

class Build : public PlotTest, public ::testing::WithParamInterface<BuildCase> {};

TEST_P(Build, OnePanelPerNameWithItsSelectedLines) {
  const BuildCase& c = GetParam();
  Init();
  AddLines(S(), c.lines);
  // Set after Init and before BuildPanels, which reads the selections from the store.
  S().PlotModeSel = c.mode_sel;
  S().PlotComponentSel = c.component_sel;
  S().PlotOrientSel = c.orient_sel;
  plot::BuildPanels(S());
  EXPECT_EQ(S().PanelCount, static_cast<int16_t>(c.panels.size()));
  EXPECT_EQ(S().PanelTotal, S().PanelCount);
  // The expected list is filled up with empty texts to 61 panels, so an entry written into a panel
  // beyond the count fails the test too.
  EXPECT_EQ(Panels(S(), 61), [&] {
    std::vector<std::string> all = c.panels;
    all.resize(61);
    return all;
  }());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tables, Build,
    ::testing::Values(
        BuildCase{"V of A(V) A(H) B(H)", {{"A", 'B', 'V', '1'}, {"A", 'B', 'H', '1'}, {"B", 'B', 'H', '1'}}, 'V', 'B', 'B', {"1"}},
        BuildCase{"both modes", {{"A", 'B', 'V', '1'}, {"A", 'B', 'H', '1'}, {"B", 'B', 'H', '1'}}, 'B', 'B', 'B', {"1 2", "3"}},
        BuildCase{"H", {{"A", 'B', 'V', '1'}, {"A", 'B', 'H', '1'}, {"B", 'B', 'H', '1'}}, 'H', 'B', 'B', {"2", "3"}},
        BuildCase{"conductivity drops inphase-only names", {{"A", 'Q', 'V', '1'}, {"B", 'I', 'V', '1'}, {"C", 'B', 'V', '1'}}, 'B', 'Q', 'B', {"1", "3"}},
        BuildCase{"inphase", {{"A", 'Q', 'V', '1'}, {"B", 'I', 'V', '1'}, {"C", 'B', 'V', '1'}}, 'B', 'I', 'B', {"2", "3"}},
        BuildCase{"a name again later", {{"A", 'B', 'V', '1'}, {"B", 'B', 'V', '1'}, {"A", 'B', 'V', '2'}}, 'B', 'B', 'B', {"1 3", "2"}},
        BuildCase{"orientation plays no part", {{"A", 'B', 'V', '1'}, {"B", 'B', 'V', '2'}}, 'B', 'B', '1', {"1", "2"}},
        BuildCase{"no line", {}, 'B', 'B', 'B', {}}));
// clang-format on

TEST_F(PlotTest, BuildPanelsStartsFromAnEmptyTable) {
  Init();
  AddLines(S(), {{"A", 'B', 'V', '1'}, {"B", 'B', 'V', '1'}, {"C", 'B', 'V', '1'}});
  // What a selection leaves: marks in panels beyond the ones shown.
  S().PanelMember[1][1] = -1;
  S().PanelMember[3][3] = 2;
  S().PanelMember[2][3] = -1;
  S().PanelCount = 1;
  S().PanelTotal = 3;
  // Without clearing the table first, the marks set above would survive: panel 2 would read "2 3*"
  // instead of "2".
  plot::BuildPanels(S());
  EXPECT_EQ(Panels(S(), 4), (std::vector<std::string>{"1", "2", "3", ""}));
}

TEST(AutoTics, TenToTheFloorOfTheLogWithTheProgramsFactor) {
  struct Case {
    float width, minor, major;
  };
  // 0.43429 is a little below 1 / ln 10: powers of ten fall to the next
  // lower decade.
  for (const Case c : {Case{100, 1, 10}, Case{35, 1, 10}, Case{1000, 10, 100}, Case{10, 0.1f, 1},
                       Case{150, 10, 100}, Case{0.5f, 0.01f, 0.1f}, Case{20000, 1000, 10000}}) {
    // Both results are written through the arguments. Starting from 0 makes a call that sets
    // neither of them fail, as no expected tic is 0.
    float minor = 0, major = 0;
    // Width 100 gives 4.60517 * 0.43429 = 1.99998, which falls to 1: major 10, minor a tenth of
    // that. Width 150 gives about 2.18 and so major 100, although it is hardly wider. Below 1 the
    // floor goes down as well: 0.5 gives -0.3, then -1, and major 0.1.
    plot::AutoTics(c.width, minor, major);
    EXPECT_FLOAT_EQ(major, c.major) << c.width;
    EXPECT_FLOAT_EQ(minor, c.minor) << c.width;
  }
}

// Adds nothing to PlotTest; it gives the tests below a suite name of their own.
class EntryDefaults : public PlotTest {};

TEST_F(EntryDefaults, SelectionsFollowTheLinesAndRangesTheData) {
  Init();
  AddLine(S(), "A", 'Q', 'H', '2', {{100, 5, 1}, {200, 40, 2}});
  // Values other than the defaults go in first, so the 'N' and the 2 below show that the call
  // overwrites them.
  S().GridLines = 'B';
  S().PlotGaps = 0;
  plot::SetEntryDefaults(S(), st_);
  EXPECT_EQ(S().GridLines, 'N');
  EXPECT_EQ(S().PlotGaps, 2);
  EXPECT_EQ(st_.PlotMarkers, 1);
  // With a single kind of line loaded, each selection takes that line's own letter. The second
  // axis gets 'X', as a 'Q' line brings no inphase.
  EXPECT_EQ(S().PlotModeSel, 'H');
  EXPECT_EQ(S().PlotComponentSel, 'Q');
  EXPECT_EQ(S().PlotOrientSel, '2');
  EXPECT_EQ(st_.AxisComponent1, 'C');
  EXPECT_EQ(st_.AxisComponent2, 'X');
  EXPECT_EQ(st_.EntryModeSel, 'H');
  EXPECT_EQ(st_.EntryOrientSel, '2');
  EXPECT_EQ(S().PlotStationFrom, 100);
  EXPECT_EQ(S().PlotStationTo, 200);
  EXPECT_EQ(S().PlotCondFrom, 5);
  EXPECT_EQ(S().PlotCondTo, 40);
  // Station width 100: 1 and 10; conductivity width 35: 1 and 10.
  EXPECT_FLOAT_EQ(S().StationTicMinor, 1);
  EXPECT_FLOAT_EQ(S().StationTicMajor, 10);
  EXPECT_FLOAT_EQ(S().CondTicMinor, 1);
  EXPECT_FLOAT_EQ(S().CondTicMajor, 10);
  // No inphase loaded (a "Q" line): the inphase tics stay.
  EXPECT_FLOAT_EQ(S().InphTicMinor, 0.1f);
  EXPECT_FLOAT_EQ(S().InphTicMajor, 1);
  // The same call also leaves the panel count set; no BuildPanels is called here.
  EXPECT_EQ(S().PanelCount, 1);
}

TEST_F(EntryDefaults, BothWhenBothKindsOccur) {
  Init();
  // The lines differ in mode, component and orientation, so each of the three selections has to
  // become 'B'. The second line brings inphase, which turns the second axis from 'X' to 'I'.
  AddLines(S(), {{"A", 'Q', 'V', '1'}, {"A", 'B', 'H', '2'}});
  plot::SetEntryDefaults(S(), st_);
  EXPECT_EQ(S().PlotModeSel, 'B');
  EXPECT_EQ(S().PlotComponentSel, 'B');
  EXPECT_EQ(S().PlotOrientSel, 'B');
  EXPECT_EQ(st_.AxisComponent1, 'C');
  EXPECT_EQ(st_.AxisComponent2, 'I');
}

TEST_F(EntryDefaults, RangeOfWidthZeroKeepsTheTics) {
  Init();
  AddLine(S(), "A", 'B', 'V', '1', {{100, 5, 5}});
  // One reading gives ranges of width 0, whose logarithm does not exist, so no tic can be worked
  // out. The presets 2, 20, 3 and 30 are no powers of ten: a tic written by the automatic rule
  // could not be mistaken for them.
  S().StationTicMinor = 2;
  S().StationTicMajor = 20;
  S().CondTicMinor = 3;
  S().CondTicMajor = 30;
  plot::SetEntryDefaults(S(), st_);
  EXPECT_EQ(S().StationTicMinor, 2);
  EXPECT_EQ(S().StationTicMajor, 20);
  EXPECT_EQ(S().CondTicMinor, 3);
  EXPECT_EQ(S().CondTicMajor, 30);
}

}  // namespace
}  // namespace plottest
