// The dot-matrix printer plot as a user meets it through the headless
// driver: F8, "D", the Printer Plot Menu, "GO TO PLOT" on LPT1 (the default
// LPT1.PRN in the working directory) and the print preview.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/golden.h"
#include "common/scoped_env.h"
#include "common/svg_check.h"
#include "platform/png.h"
#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

// SITE1 loaded for V and 1, plotted, F8 and "D", then GO TO PLOT.
constexpr const char* kPrint =
    "<Enter>SITE1<Enter><Enter><Enter><Enter><Esc><Esc>"
    "<Down><Enter><Enter><F8>D<Enter>";

class PrinterScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("printer");
    fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", dir_ / "SITE1.R17");
    options_.dir = dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  scenario::ScenarioOptions options_;
  testcommon::ScopedEnv lpt1_{"KORVEL_LPT1", std::nullopt};
  testcommon::ScopedEnv config_{"XDG_CONFIG_HOME", std::string("/nonexistent-korvel-config")};
};

TEST_F(PrinterScenario, GoToPlotPrintsToLpt1AndShowsThePreview) {
  const fs::path png = dir_ / "screen.png";
  options_.extra_args = {"--png", png.string()};
  const scenario::ScenarioResult r = scenario::RunScenario(kPrint, options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(r.rows[0].rfind("Print preview", 0), 0u) << r.rows[0];
  const std::string printed = scenario::ReadFile(dir_ / "LPT1.PRN");
  EXPECT_EQ(printed.substr(0, 5), "\x1bO\x1b" "A\x08");
  platform::PixelImage got;
  ASSERT_TRUE(platform::ReadPng(png.string(), got));
  testcommon::ExpectGoldenImage(
      testcommon::GoldenPath("tests/scenario/golden", "printer_preview_vga.png"), got);
}

TEST_F(PrinterScenario, PreviewWritesThePageAndTheMenuLeadsBackToThePlot) {
  // W writes PREVIEW.PNG; Esc, then RETURN TO SCREEN PLOT (item 10).
  const std::string keys = std::string(kPrint) + "W<Esc>" + "<Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Up><Enter>";
  const scenario::ScenarioResult r = scenario::RunScenario(keys, options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(r.rows[0].rfind("F1Modify", 0), 0u) << r.rows[0];
  platform::PixelImage page;
  ASSERT_TRUE(platform::ReadPng((dir_ / "PREVIEW.PNG").string(), page));
  EXPECT_EQ(page.width, 960);  // 8 inches of paper at 120 dots
  const std::string ini = scenario::ReadFile(dir_ / "PRNT11.INI");
  EXPECT_EQ(ini.substr(0, 2), " 8");  // the panel count, then the sizes
}

// --svg on the preview: the dots of the rows it shows, on paper 8 inches
// wide; PgDn shows (and gives) the rows below; Esc back to the menu gives
// the screen's pixels.
TEST_F(PrinterScenario, PreviewAsSvgIsTheDotsShown) {
  const fs::path svg = dir_ / "screen.svg";
  auto run = [&](const std::string& keys) {
    options_.extra_args = {"--svg", svg.string()};
    const scenario::ScenarioResult r = scenario::RunScenario(keys, options_);
    EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
    EXPECT_TRUE(testcommon::WellFormedXml(svg));
    return scenario::ReadFile(svg);
  };
  const std::string top = run(kPrint);
  EXPECT_EQ(testcommon::SvgRootAttribute(top, "width"), "8in");
  // The screen shows 470 rows of the page scaled by 640/960: 705 pixel
  // rows of 5/3 each, 423 dot rows.
  EXPECT_EQ(testcommon::SvgRootAttribute(top, "viewBox"), "0 0 2880 2115");
  const auto top_paths = testcommon::SvgPaths(top);
  ASSERT_FALSE(top_paths.empty());
  const std::string next = run(std::string(kPrint) + "<PgDn>");
  EXPECT_NE(next, top);
  EXPECT_FALSE(testcommon::SvgPaths(next).empty());
  const std::string menu = run(std::string(kPrint) + "<Esc>");
  EXPECT_EQ(testcommon::SvgRootAttribute(menu, "viewBox"), "0 0 640 400");
}

}  // namespace
