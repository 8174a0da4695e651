// The demo survey as a user sees it: SITE1 loaded through Enter Data Files
// and plotted with fixed settings, compared pixel for pixel with the
// reference picture tests/scenario/golden/demo_site1_vga.png.  A missing
// reference is written as a candidate and the test fails; a difference
// writes demo_site1_vga-ACTUAL.png beside it.  After a change to the demo
// generator the reference is made anew (delete it and run the test once).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/png.h"
#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

TEST(DemoSurvey, Site1PlottedWithFixedSettingsLooksLikeTheReference) {
  const fs::path dir = scenario::MakeTempDir("demo-plot");
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", dir / "SITE1.R17");
  const fs::path out = scenario::MakeTempDir("demo-plot-out");
  const fs::path png = out / "plot.png";
  scenario::ScenarioOptions options;
  options.dir = dir;
  options.extra_args = {"--png", png.string()};
  // All lines for V and 1; the plot menu; grid lines both; GO TO PLOT.
  const std::string keys =
      "<Enter>SITE1<Enter><Enter><Enter><Enter><Esc><Esc>"
      "<Down><Enter>"
      "<Right><Down><Down><Down><Enter>B"
      "<Left><Up><Up><Up><Enter>";
  const scenario::ScenarioResult r = scenario::RunScenario(keys, options);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  ASSERT_FALSE(r.rows.empty());
  EXPECT_EQ(r.rows[0].rfind("F1Modify", 0), 0u) << r.rows[0];

  platform::PixelImage got;
  ASSERT_TRUE(platform::ReadPng(png.string(), got));
  const std::string golden = std::string(KORVEL_SOURCE_DIR) + "/tests/scenario/golden/demo_site1_vga.png";
  platform::PixelImage want;
  if (!platform::ReadPng(golden, want)) {
    fs::create_directories(fs::path(golden).parent_path());
    ASSERT_TRUE(platform::WritePng(golden, got)) << golden;
    FAIL() << "no reference picture: " << golden << " written as a candidate; look at it";
  }
  if (!(want == got)) {
    const std::string actual = std::string(KORVEL_SOURCE_DIR) + "/tests/scenario/golden/demo_site1_vga-ACTUAL.png";
    platform::WritePng(actual, got);
    ADD_FAILURE() << "the demo plot differs from " << golden << "; see " << actual;
  }
  fs::remove_all(dir);
  fs::remove_all(out);
}

}  // namespace
