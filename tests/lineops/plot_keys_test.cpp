// F1 and F9 on the plot screen: the component arithmetic is followed by a
// full redraw with the new line's panel, saving by the bar written again
// over the plot left as it was.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "plot/plot_fixture.h"
#include "store/data_file.h"

namespace plottest {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBar =
    "F1Modify F2Param F3Edit F4Geom F5Status F6Select F7Merge F8Plot F9Save F10Exit";

class PlotKeys : public PlotTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-keys-"));
    dir_ = temp_.path();
    Init();
    AddLine(S(), "A", 'B', 'V', '1', {{0, 5, 1}, {250, 20, 3}, {500, 40, 8}});
    AddLine(S(), "B", 'B', 'V', '1', {{0, 6, 2}, {250, 7, 2}, {500, 30, 4}});
  }
  void TearDown() override { temp_.Leave(); }
  // Panels drawn: runs of lit pixels down the left axis.
  int PanelsDrawn() const {
    int runs = 0;
    for (int y = 8; y < 472; ++y) runs += Lit(34, y) && !Lit(34, y - 1);
    return runs;
  }
  const std::vector<uint8_t>& Frame() const { return pc_->screen().framebuffer(); }

  testcommon::TempDir temp_;
  fs::path dir_;
};

TEST_F(PlotKeys, F1RedrawsWithTheNewLinesPanel) {
  Type({kEnter});
  Then([&] { EXPECT_EQ(PanelsDrawn(), 2); }, Fn(1));
  Type({Ch('S'), kEnter, kDown, kEnter, Ch('x'), kEnter});
  frontend_.at_end = [&] {
    EXPECT_EQ(Scr().mode(), 12);
    At(1, 1, kBar);
    EXPECT_EQ(PanelsDrawn(), 3);
  };
  RunPlot();
  ASSERT_EQ(S().LineCount, 3);
  EXPECT_EQ(S().Line[3].LineName, "AX");
  EXPECT_EQ(S().PanelCount, 3);
}

// A redraw would show the curves in the changed colour.
TEST_F(PlotKeys, F9SavesAndWritesTheBarAgainWithoutRedrawing) {
  std::vector<uint8_t> before;
  Type({kEnter});
  Then(
      [&] {
        before = Frame();
        k_->ProfileColour.fill(9);
      },
      Fn(9));
  Type("P");
  Type({kEnter, Ch('A')});
  frontend_.at_end = [&] {
    At(1, 1, kBar);
    const std::vector<uint8_t>& after = Frame();
    EXPECT_TRUE(std::equal(before.begin() + 8 * 640, before.end(), after.begin() + 8 * 640));
  };
  RunPlot();
  EXPECT_TRUE(fs::exists(dir_ / "P.R17"));
}

}  // namespace
}  // namespace plottest
