// Loading the demo survey in the korvel program, driven by the headless
// driver as a user would type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

// A fresh directory holding a copy of the demo survey's data files.
fs::path DemoCopy() {
  const fs::path dir = scenario::MakeTempDir("load");
  for (const auto& e : fs::directory_iterator(fs::path(KORVEL_SOURCE_DIR) / "demo")) {
    if (e.path().extension() == ".R17") fs::copy_file(e.path(), dir / e.path().filename());
  }
  return dir;
}

bool Has(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& r : rows) {
    if (r.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(LoadScenario, AllLinesOfTheDemoSurveyLoad) {
  scenario::ScenarioOptions options;
  options.dir = DemoCopy();
  // Item 1, the file SITE1, all lines, vertical dipoles, orientation 1; then
  // the line H of SITE2's lines of both modes.
  const scenario::ScenarioResult r = scenario::RunScenario(
      "<Enter>SITE1<Enter><Enter>V1<Esc>SITE2<Enter>L100N<Enter>H1", options);
  fs::remove_all(options.dir);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_EQ(r.rows.size(), 25u) << r.stderr_text;
  EXPECT_NE(r.rows[3].find("Entered 9 profile lines containing 365 data points and 4 comments."),
            std::string::npos)
      << r.rows[3];
  EXPECT_NE(r.rows[4].find("Currently opened file: SITE2.R17"), std::string::npos) << r.rows[4];
  EXPECT_EQ(r.rows[8].rfind(" ║  L000N(B/V/1)  L025N(B/V/1)  L050N(B/V/1)", 0), 0u) << r.rows[8];
  EXPECT_TRUE(Has(r.rows, "L100N(B/H/1)"));
  EXPECT_TRUE(Has(r.rows, "Specify name of survey line"));
}

// `korvel FOLDER` starts in the survey's folder: a name typed at the
// prompt is found there.
TEST(LoadScenario, FolderOnTheCommandLineIsWhereFilesAreFound) {
  const fs::path survey = DemoCopy();
  scenario::ScenarioOptions options;  // runs in a fresh, empty directory
  options.extra_args = {survey.string()};
  const scenario::ScenarioResult r = scenario::RunScenario("<Enter>SITE1<Enter><Enter>V1<Esc><Esc>", options);
  fs::remove_all(survey);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_EQ(r.rows.size(), 25u) << r.stderr_text;
  EXPECT_NE(r.rows[8].find("Number of profiles    : 8"), std::string::npos) << r.rows[8];
}

TEST(LoadScenario, FileListAndRefusedFiles) {
  scenario::ScenarioOptions options;
  options.dir = DemoCopy();
  scenario::ScenarioResult r = scenario::RunScenario("<Enter><F1><Enter>", options);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_EQ(r.rows.size(), 25u) << r.stderr_text;
  EXPECT_NE(r.rows[1].find("LOGGER.R17    SITE1.R17     SITE2.R17     SITE3.R17"),
            std::string::npos)
      << r.rows[1];
  EXPECT_TRUE(Has(r.rows, " <Delete> key to erase this window "));

  r = scenario::RunScenario("<Enter>LOGGER<Enter>", options);
  EXPECT_TRUE(Has(r.rows, "File LOGGER.R17 is not in RX170 data file format,"));
  EXPECT_TRUE(Has(r.rows, "check contens of this file"));

  r = scenario::RunScenario("<Enter>SITE9<Enter>", options);
  EXPECT_TRUE(Has(r.rows, "File not found"));
  fs::remove_all(options.dir);
}

}  // namespace
