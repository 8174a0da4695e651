// The demo survey as a user sees it: SITE1 loaded through Enter Data Files
// and plotted with fixed settings, compared pixel for pixel with the
// reference picture tests/scenario/golden/demo_site1_vga.png (common/golden.h:
// after a change to the demo generator, run it once with
// KORVEL_UPDATE_GOLDEN=1 and look at the new picture).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/golden.h"
#include "common/svg_check.h"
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
  const fs::path svg = out / "plot.svg";
  options.extra_args = {"--png", png.string(), "--svg", svg.string()};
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
  testcommon::ExpectGoldenImage(testcommon::GoldenPath("tests/scenario/golden", "demo_site1_vga.png"), got);
  // The SVG at the same moment, rasterised: the same picture pixel for pixel.
  EXPECT_TRUE(testcommon::WellFormedXml(svg));
  platform::PixelImage drawn;
  ASSERT_TRUE(testcommon::RasteriseSvg(svg, drawn)) << "rsvg-convert (librsvg2-bin) is needed";
  EXPECT_TRUE(drawn == got) << "the SVG's picture differs from the PNG";
  fs::remove_all(dir);
  fs::remove_all(out);
}

}  // namespace
