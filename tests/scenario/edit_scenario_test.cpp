// The edit and geometry modes as a user meets them: a data file loaded,
// plotted, changed with F3 or F4 and saved with F9; the file written shows
// what the store holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/golden.h"
#include "platform/png.h"
#include "scenario/scenario.h"
#include "store/r17_text.h"

namespace {

namespace fs = std::filesystem;

// Loads every V/1 line of the file and goes to the plot.
std::string LoadAndPlot(const std::string& file) {
  // The second Enter takes all lines, and V1 picks the mode and orientation. The last Enter starts
  // the plot, so a caller's keys begin on the plot screen.
  return "<Enter>" + file + "<Enter><Enter>V1<Esc><Esc><Down><Enter><Enter>";
}
// F9: all lines into OUT.R17.
constexpr const char* kSaveAll = "<F9>OUT<Enter>A";

// Builds the records of one profile: the line record, the time, then one SV10 reading per station.
// The loop runs over stations, so conds must hold at least as many values.
std::vector<std::string> Line(const std::string& name, const std::vector<double>& stations,
                              const std::vector<double>& conds, const std::string& cmo = "QV1") {
  std::vector<std::string> out{r17::LineRec(name, cmo), r17::kTime};
  for (size_t i = 0; i < stations.size(); ++i)
    out.push_back(r17::Reading("SV10", stations[i], conds[i], 0));
  return out;
}

// A test writes IN.R17 with DataFile(), types keys with Run() and reads OUT.R17 back with Saved().
// Each run starts anew and must load the file again.
class EditScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("edit");
    options_.dir = dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }
  void DataFile(const std::vector<std::vector<std::string>>& lines) {
    std::vector<std::string> records;
    for (const auto& l : lines) records.insert(records.end(), l.begin(), l.end());
    scenario::WriteFile(dir_, "IN.R17", r17::File(records));
  }
  scenario::ScenarioResult Run(const std::string& keys) {
    scenario::ScenarioResult r = scenario::RunScenario(keys, options_);
    EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
    return r;
  }
  // The reading records of OUT.R17 as written ("N" where a segment starts).
  std::vector<std::string> Saved() const {
    std::vector<std::string> out;
    // Keeps the four-character record type and two ten-character fields, the station and the first
    // value: 4 + 10 + 10 = 24. The L and T records are dropped.
    for (const std::string& rec : scenario::SplitLines(scenario::ReadFile(dir_ / "OUT.R17")))
      if (rec.rfind("SV1", 0) == 0 || rec.rfind("NV1", 0) == 0) out.push_back(rec.substr(0, 24));
    return out;
  }
  fs::path dir_;
  scenario::ScenarioOptions options_;
};

TEST_F(EditScenario, FinalStationSixtyStretchesTheLine) {
  DataFile({Line("L1", {0, 10, 20, 30}, {5, 6, 5, 6})});
  // The line ran from 0 to 30, so a final station of 60 doubles the distances: 10 becomes 20. The
  // readings stay as they were.
  Run(LoadAndPlot("IN") + "<F4>F60<Enter><Esc>" + kSaveAll);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"SV10     0.000     5.000", "SV10    20.000     6.000",
                                               "SV10    40.000     5.000", "SV10    60.000     6.000"}));
}

TEST_F(EditScenario, ReverseThroughTheDriver) {
  DataFile({Line("L1", {0, 10, 20, 30}, {1, 2, 3, 4})});
  // Reverse changes the stations and not the order of the records: the reading 1 stays first and
  // moves from station 0 to 30.
  Run(LoadAndPlot("IN") + "<F4>R<Esc>" + kSaveAll);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"SV10    30.000     1.000", "SV10    20.000     2.000",
                                               "SV10    10.000     3.000", "SV10     0.000     4.000"}));
}

TEST_F(EditScenario, ThreeTagsOfAStraightLineAndTheSplineReplace) {
  DataFile({Line("L1", {0, 10, 20, 30, 40}, {10, 11, 10, 11, 10})});
  // Step 10; tags (0, 0), (20, 20), (40, 40); the spline; Replace.
  const std::string edit = "<F3>5<Down><Enter><Right><Up><Enter><Right><Up><Up><Up><Enter>";
  // Enter tags a point and moves to the next, so after the tag at 0 one Right reaches 20. There
  // one Up raises 10 to 20; at 40 three raise 10 to 40. This run stops at the spline question.
  const scenario::ScenarioResult r = Run(LoadAndPlot("IN") + edit + "<Esc>");
  ASSERT_FALSE(r.rows.empty());
  EXPECT_EQ(r.rows[0].rfind(
                "Apply Qubic Spline? (Y)es or (N)o, <Esc> quit editing (default is N):", 0),
            0u)
      << r.rows[0];
  // Types it all again in a new run and answers Y and R. The untagged points at 10 and 30 held 11;
  // the spline through three points of a straight line puts them at 10 and 30.
  Run(LoadAndPlot("IN") + edit + "<Esc>YR" + kSaveAll);
  EXPECT_EQ(Saved(), (std::vector<std::string>{"SV10     0.000     0.000", "SV10    10.000    10.000",
                                               "SV10    20.000    20.000", "SV10    30.000    30.000",
                                               "SV10    40.000    40.000"}));
}

TEST_F(EditScenario, DefaultNamesOfNewLines) {
  DataFile({Line("L10", {0, 10}, {5, 5}), Line("L10-A", {0, 10}, {6, 6})});
  // For L10-A the default moves the suffix on to B instead of adding a second one.
  const scenario::ScenarioResult of_a = Run(LoadAndPlot("IN") + "<F3><Down><Enter><Esc>");
  ASSERT_FALSE(of_a.rows.empty());
  EXPECT_EQ(of_a.rows[0].rfind("(R)eplace, (S)ave as L10-B or (T)ype name, <Esc>quit (default is S):", 0), 0u)
      << of_a.rows[0];
  // Saved as new, L10's default is taken by the file's L10-A: L10-B again.
  Run(LoadAndPlot("IN") + "<F3><Enter><Esc>S" + kSaveAll);
  const std::string saved = scenario::ReadFile(dir_ / "OUT.R17");
  EXPECT_NE(saved.find("L   L10-B    QV1"), std::string::npos) << saved;
}

TEST_F(EditScenario, MarkersAdjustedThroughTheDriver) {
  std::vector<std::string> line{r17::LineRec("G", "QV1"), r17::kTime};
  // 21 readings from 0 to 300, 15 apart. The SV11 records 7 and 13 are the markers, at 105 and
  // 195; odd readings are 31, even ones 30.
  for (int i = 0; i <= 20; ++i)
    line.push_back(r17::Reading(i == 7 || i == 13 ? "SV11" : "SV10", 15.0 * i, 30 + i % 2, 0));
  DataFile({line});
  // The four numbers are the start, the two markers and the end. Each part is spread evenly
  // between its ends: seven steps from 0 to 100 put reading 1 at 100 / 7 = 14.286.
  Run(LoadAndPlot("IN") + "<F4>Y0<Enter>100<Enter>200<Enter>300<Enter>" + kSaveAll);
  const std::vector<std::string> saved = Saved();
  ASSERT_EQ(saved.size(), 21u);
  // Both markers start segments now.
  EXPECT_EQ(saved[7], "NV11   100.000    31.000");
  EXPECT_EQ(saved[13], "NV11   200.000    31.000");
  EXPECT_EQ(saved[1], "SV10    14.286    31.000");
  EXPECT_EQ(saved[20], "SV10   300.000    30.000");
}

// What row 1 (and the speaker) tell after the keys, on a line of readings
// 0, 10, 25, 30, 40 whose point at 30 starts a segment.
TEST_F(EditScenario, WhatTheUserSeesAfterTheKeys) {
  std::vector<std::string> line = Line("L1", {0, 10, 25}, {1, 2, 3});
  line.push_back("NV10" + r17::Field(30) + r17::Field(4) + r17::Field(0));
  line.push_back(r17::Reading("SV10", 40, 5, 0));
  DataFile({line});
  struct Case {
    const char* keys;
    const char* row1;   // the start of row 1
    const char* sound;  // a line of the sound log, or ""
  };
  // Del at 10 blanks the point and steps on to 25; Left from there passes over 10 to 0. Home at 10
  // offers a new segment, but not at 30, which already starts one. In the last case Enter skips
  // the first segment, and the second shows its increment, 40 - 30 = 10.
  for (const Case& c : {
           Case{"<F3><Right><Enter><Right><Enter><Esc>",
                "(S)ave as L1-A or (T)ype name, <Esc>quit (default is S):", "tone 60 Hz 1 tick"},
           Case{"<F3><Enter><Enter><Enter><Esc>", "Apply Qubic Spline? (Y)es or (N)o", ""},
           Case{"<F3><Right><Del>", "L:L1 St: 25 ", ""},
           Case{"<F3><Right><Del><Left>", "L:L1 St: 0 ", ""},  // over the blanked point
           Case{"<F3><Right><Right><Right><Home>", "L:L1 St: 30 ", ""},
           Case{"<F3><Right><Home>", "L:L1 St: 10              <Esc>quit, <CR>new segment, or type name:", ""},
           Case{"<F3><CtrlPgUp>", "L:L1 St: 0 ", "tone 200 Hz 1 tick"},
           Case{"<F4>I<Enter>", " Line L1 Sgmt 2Increment : 10   Enter new (<CR> to omit):",
                "tone 100 Hz 0.5 ticks"},
       }) {
    const scenario::ScenarioResult r = Run(LoadAndPlot("IN") + c.keys);
    ASSERT_FALSE(r.rows.empty()) << c.keys;
    EXPECT_EQ(r.rows[0].rfind(c.row1, 0), 0u) << c.keys << "\n" << r.rows[0];
    if (*c.sound != 0) {
      bool heard = false;
      for (const std::string& s : r.sound_lines) heard = heard || s.find(c.sound) != std::string::npos;
      EXPECT_TRUE(heard) << c.keys << ": " << c.sound;
    }
  }
}

TEST_F(EditScenario, EditScreenWithTagsLooksLikeTheReference) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", dir_ / "SITE1.R17");
  const fs::path out = scenario::MakeTempDir("edit-png");
  scenario::ScenarioOptions o = options_;
  o.extra_args = {"--png", (out / "edit.png").string()};
  const std::string keys = LoadAndPlot("SITE1") +
                           "<F3><Down><Enter>c<Right><Right><Right><Right><Right><Enter>"
                           "<Right><Right><Right><Right><Right><Right><Enter>5<PgUp><PgUp>";
  // Run() would use options_, which lacks the --png. The keys end inside the editor, so the
  // picture still shows the tags.
  const scenario::ScenarioResult r = scenario::RunScenario(keys, o);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  platform::PixelImage got;
  ASSERT_TRUE(platform::ReadPng((out / "edit.png").string(), got));
  testcommon::ExpectGoldenImage(testcommon::GoldenPath("tests/scenario/golden", "edit_tags_vga.png"),
                                got);
  fs::remove_all(out);
}

}  // namespace
