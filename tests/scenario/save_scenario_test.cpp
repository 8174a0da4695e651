// Saving lines from the plot screen as a user does it: the demo survey's
// first file loaded, plotted and saved with F9; the saved file loaded,
// plotted and saved again gives the same lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBar =
    "F1Modify F2Param F3Edit F4Geom F5Status F6Select F7Merge F8Plot F9Save F10Exit";

// Loads every V/1 line of the file, plots them and saves all lines to `to`.
std::string LoadPlotAndSave(const std::string& from, const std::string& to) {
  return "<Enter>" + from + "<Enter><Enter>V1<Esc><Esc><Down><Enter><Enter><F9>" + to +
         "<Enter>A";
}

TEST(SaveScenario, SavedFileLoadsAgainAsTheSameLines) {
  scenario::ScenarioOptions options;
  options.dir = scenario::MakeTempDir("save");
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", options.dir / "SITE1.R17");

  scenario::ScenarioResult r = scenario::RunScenario(LoadPlotAndSave("SITE1", "SAVED"), options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_FALSE(r.rows.empty()) << r.stderr_text;
  EXPECT_EQ(r.rows[0].rfind(kBar, 0), 0u) << r.rows[0];  // back on the plot screen

  const std::vector<std::string> saved =
      scenario::SplitLines(scenario::ReadFile(options.dir / "SAVED.R17"));
  ASSERT_GT(saved.size(), 2u);
  EXPECT_EQ(saved[0], "RX170 V1.0 SAVED.R17    PC\r");
  EXPECT_EQ(saved[1], "L   L000N    BV1  E  N 0.0\r");
  // The comments held before the first reading: one marker after it.
  EXPECT_EQ(saved[3], "SV10     0.000    18.465      .833\r");
  EXPECT_EQ(saved[4], "C   START AT FENCE\r");
  int line_records = 0;
  for (const std::string& record : saved) line_records += record.rfind("L   ", 0) == 0;
  EXPECT_EQ(line_records, 8);

  r = scenario::RunScenario(LoadPlotAndSave("SAVED", "AGAIN"), options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  std::vector<std::string> again =
      scenario::SplitLines(scenario::ReadFile(options.dir / "AGAIN.R17"));
  ASSERT_EQ(again.size(), saved.size());
  EXPECT_EQ(again[0], "RX170 V1.0 AGAIN.R17    PC\r");
  again[0] = saved[0];
  EXPECT_EQ(again, saved);
  fs::remove_all(options.dir);
}

}  // namespace
