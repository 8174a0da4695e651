// The Plotter Menu through the headless driver: F8 and "P" on the plot
// screen, the menu's exits back to the plot, to the main menu and out of
// the program, a plot into a file and the preview's picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/svg_check.h"
#include "scenario/scenario.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kBar =
    "F1Modify F2Param F3Edit F4Geom F5Status F6Select F7Merge F8Plot F9Save F10Exit";
// Loads the demo's V/1 lines, plots them and opens the Plotter Menu.
const std::string kToPlotterMenu =
    "<Enter>SITE1.R17<Enter><Enter>V1<Esc><Esc><Down><Enter><Enter><F8>P";

bool RowHas(const scenario::ScenarioResult& r, int row, const std::string& text) {
  return r.rows.size() >= static_cast<size_t>(row) &&
         r.rows[static_cast<size_t>(row - 1)].find(text) != std::string::npos;
}

class PlotterScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("plotter");
    fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", dir_ / "SITE1.R17");
    options_.dir = dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }
  scenario::ScenarioResult Run(const std::string& keys, std::vector<std::string> args = {}) {
    scenario::ScenarioOptions o = options_;
    o.extra_args = std::move(args);
    scenario::ScenarioResult r = scenario::RunScenario(keys, o);
    EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
    return r;
  }
  fs::path dir_;
  scenario::ScenarioOptions options_;
};

TEST_F(PlotterScenario, F8AndPOpensTheMenuAndItsExitsGoWhereTheySay) {
  EXPECT_TRUE(RowHas(Run(kToPlotterMenu), 2, "KORVEL Plotter Menu"));
  // Enter answers the question as "P" does.
  EXPECT_TRUE(RowHas(Run("<Enter>SITE1.R17<Enter><Enter>V1<Esc><Esc><Down><Enter><Enter><F8><Enter>"),
                     2, "KORVEL Plotter Menu"));
  // RETURN TO SCREEN PLOT: the plot again, with its bar.
  const scenario::ScenarioResult back =
      Run(kToPlotterMenu +
          "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>");
  ASSERT_FALSE(back.rows.empty());
  EXPECT_EQ(back.rows[0].substr(0, 78), kBar);
  EXPECT_TRUE(fs::exists(dir_ / "PLOT11.INI"));
  // RETURN TO MAIN MENU and End program.
  EXPECT_TRUE(RowHas(Run(kToPlotterMenu + "<Up><Up><Enter>"), 3, "K O R V E L"));
  const scenario::ScenarioResult end = Run(kToPlotterMenu + "<Up><Enter>");
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_FALSE(RowHas(end, 2, "KORVEL Plotter Menu"));
}

TEST_F(PlotterScenario, PlotIntoAFileAndItsPreview) {
  const scenario::ScenarioResult r = Run(kToPlotterMenu + "<Enter>site1.plt<Enter>");
  EXPECT_TRUE(RowHas(r, 2, "KORVEL Plotter Menu"));
  const std::string plot = scenario::ReadFile(dir_ / "SITE1.PLT");
  ASSERT_GT(plot.size(), 1000u);
  EXPECT_EQ(plot.substr(0, 5), "IN;SI");
  EXPECT_EQ(plot.substr(plot.size() - 14), "PA 0,0; SP0;\r\n");

  const fs::path png = dir_ / "preview.png";
  const scenario::ScenarioResult v = Run(kToPlotterMenu + "V", {"--png", png.string()});
  ASSERT_FALSE(v.rows.empty());
  EXPECT_NE(v.rows.back().find("Plotter preview, any key to return"), std::string::npos);
  EXPECT_GT(fs::file_size(png), 1000u);
}

// --svg on the preview: what the plotter draws, as polylines in plotter
// units on the paper; once the preview is left the screen's pixels again.
TEST_F(PlotterScenario, PreviewAsSvgIsThePlottersDrawing) {
  const fs::path svg = dir_ / "preview.svg";
  Run(kToPlotterMenu + "V", {"--svg", svg.string()});
  ASSERT_TRUE(testcommon::WellFormedXml(svg));
  const std::string text = scenario::ReadFile(svg);
  EXPECT_EQ(testcommon::SvgRootAttribute(text, "viewBox"), "0 0 10414 7650");
  const auto lines = testcommon::SvgPolylines(text);
  ASSERT_GT(lines.size(), 100u);
  for (const auto& l : lines) {
    ASSERT_GE(l.points.size(), 2u);
    EXPECT_EQ(l.klass.rfind("pen", 0), 0u);
    for (const auto& [x, y] : l.points) {
      EXPECT_TRUE(x >= 0 && x <= 10414 && y >= 0 && y <= 7650) << x << "," << y;
    }
  }

  Run(kToPlotterMenu + "V ", {"--svg", svg.string()});  // any key: back in the menu
  const std::string menu = scenario::ReadFile(svg);
  EXPECT_EQ(testcommon::SvgRootAttribute(menu, "viewBox"), "0 0 640 400");
  EXPECT_TRUE(testcommon::SvgPolylines(menu).empty());
}

}  // namespace
