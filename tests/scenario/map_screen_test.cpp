// The map screen of the Contour File Menu as a user reaches it: SITE1 loaded
// through Enter Data Files, a GEOSOFT file written with lines along X 25 m
// apart, then <M>; the picture against its reference, the keys of the map
// screen, the refusal before a file is written and the module missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/golden.h"
#include "common/scoped_env.h"
#include "platform/png.h"
#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

// Enter Data Files (all lines of SITE1, V and 1), then the Contour File Menu.
constexpr const char* kToContourMenu = "<Enter>SITE1<Enter><Enter><Enter><Enter><Esc><Esc><Down><Down><Enter>";
// The file MAP.XYZ, geometry 1 with interval 25 from 0, all lines; the
// viewer left with Esc.
constexpr const char* kWriteFile =
    "<Down><Enter>MAP<Enter>"
    "<Down><Down><Down><Down><Enter>1" "25<Enter>0<Enter>Y"
    "<Down><Enter><Esc>";

struct MapRun {
  scenario::ScenarioResult r;
  fs::path dir, out;
  platform::PixelImage png;
};

MapRun RunKeys(const std::string& keys, bool png = false) {
  MapRun run;
  run.dir = scenario::MakeTempDir("map-screen");
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", run.dir / "SITE1.R17");
  run.out = scenario::MakeTempDir("map-screen-out");
  scenario::ScenarioOptions options;
  options.dir = run.dir;
  if (png) options.extra_args = {"--png", (run.out / "screen.png").string()};
  run.r = scenario::RunScenario(keys, options);
  if (png) platform::ReadPng((run.out / "screen.png").string(), run.png);
  return run;
}

void Clean(const MapRun& run) {
  fs::remove_all(run.dir);
  fs::remove_all(run.out);
}

bool Has(const std::string& row, const std::string& text) { return row.find(text) != std::string::npos; }

TEST(MapScreen, ShowsTheWrittenFilesMapLikeTheReference) {
  const MapRun run = RunKeys(std::string(kToContourMenu) + kWriteFile + "M", true);
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  ASSERT_EQ(run.r.rows.size(), 60u);  // the graphics screen's 8 x 8 cells
  EXPECT_TRUE(Has(run.r.rows[1], "MAP.XYZ: Conductivity (mS/m)")) << run.r.rows[1];
  EXPECT_TRUE(Has(run.r.rows[3], "inverse distance, power 2, cell 0.8 m, radius none")) << run.r.rows[3];
  EXPECT_TRUE(Has(run.r.rows[59], "<Esc> back to the menu")) << run.r.rows[59];
  ASSERT_EQ(run.png.width, 640);
  testcommon::ExpectGoldenImage(testcommon::GoldenPath("tests/scenario/golden", "map_screen_site1.png"), run.png);
  // The file itself is there as the menu wrote it.
  EXPECT_TRUE(fs::exists(run.dir / "MAP.XYZ"));
  Clean(run);
}

TEST(MapScreen, LSwitchesToLinearAndEscGoesBackToTheMenuWithTheMapHint) {
  MapRun run = RunKeys(std::string(kToContourMenu) + kWriteFile + "ML");
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  EXPECT_TRUE(Has(run.r.rows[3], "linear interpolation, cell 0.8 m")) << run.r.rows[3];
  Clean(run);

  run = RunKeys(std::string(kToContourMenu) + kWriteFile + "ML<Esc>");
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  ASSERT_EQ(run.r.rows.size(), 25u);
  EXPECT_TRUE(Has(run.r.rows[1], "*****   KORVEL  Contour File Menu   *****"));
  // The menu's own rows as they were, the settings of this visit kept.
  EXPECT_TRUE(Has(run.r.rows[11], "Survey geometry            : Lines along X,interval Y: 25")) << run.r.rows[11];
  EXPECT_TRUE(Has(run.r.rows[12], "C R E A T E   F I L E"));
  EXPECT_EQ(run.r.rows[23], " ║ <M> Map               Use arrow keys to select mode and <ENTER> to execute ║ ");
  Clean(run);
}

TEST(MapScreen, BeforeAFileIsWrittenMIsRefusedAndTheHintRowIsAsAlways) {
  MapRun run = RunKeys(kToContourMenu);
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  EXPECT_EQ(run.r.rows[23], " ║                       Use arrow keys to select mode and <ENTER> to execute ║ ");
  Clean(run);

  run = RunKeys(std::string(kToContourMenu) + "M");
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  EXPECT_TRUE(Has(run.r.rows[16], "! NO FILE WRITTEN YET !")) << run.r.rows[16];
  EXPECT_TRUE(Has(run.r.rows[17], "<M> shows the map of a file once it is created"));
  Clean(run);

  // Any key puts the menu back as it was, highlight on item 1.
  run = RunKeys(std::string(kToContourMenu) + "M ");
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  EXPECT_TRUE(Has(run.r.rows[6], "Format of created file     : GEOSOFT format"));
  EXPECT_FALSE(Has(run.r.rows[16], "NO FILE WRITTEN"));
  EXPECT_EQ(run.r.rows[23], " ║                       Use arrow keys to select mode and <ENTER> to execute ║ ");
  Clean(run);
}

TEST(MapScreen, WithoutTheModuleAMessageSaysWhyAndTheMenuGoesOn) {
  testcommon::ScopedEnv env("KORVEL_MAP_MODULE", "/nonexistent/korvel-map-gdal.so");
  MapRun run = RunKeys(std::string(kToContourMenu) + kWriteFile + "M");
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  ASSERT_EQ(run.r.rows.size(), 25u);  // still text mode
  std::string all;
  for (const std::string& row : run.r.rows) all += row + "\n";
  EXPECT_TRUE(Has(all, "! THE MAP IS NOT AVAILABLE: ITS MODULE CANNOT BE LOADED !")) << all;
  EXPECT_TRUE(Has(all, "the map module is not installed")) << all;
  Clean(run);

  // After the message the menu works on: a second file is written.
  run = RunKeys(std::string(kToContourMenu) + kWriteFile + "M " + "<Down><Enter>SECOND<Enter><Down><Down><Down><Down><Down><Enter><Esc>");
  ASSERT_EQ(run.r.exit_status, 0) << run.r.stderr_text;
  EXPECT_TRUE(fs::exists(run.dir / "SECOND.XYZ"));
  EXPECT_EQ(scenario::ReadFile(run.dir / "SECOND.XYZ"), scenario::ReadFile(run.dir / "MAP.XYZ"));
  Clean(run);
}

}  // namespace
