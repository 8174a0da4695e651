// The map's picture: round numbers of the scale bar and colour bar, the
// ramp, and what a small grid with no-data nodes looks like on the screen
// and in a picture.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "map/map_picture.h"
#include "platform/map_module.h"
#include "platform/screen.h"

namespace maptest {
namespace {

TEST(ScaleBarLength, RoundLengthsNoLongerThanAllowed) {
  struct Case {
    double longest, expected;
  } cases[] = {{1, 1}, {1.9, 1}, {2, 2}, {4.99, 2}, {5, 5}, {9.9, 5}, {10, 10}, {73, 50},
               {0.37, 0.2}, {250, 200}, {0, 0}, {-3, 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(map::ScaleBarLength(c.longest), c.expected) << c.longest;
}

TEST(BarTicks, RoundStepsInsideTheRange) {
  struct Case {
    double low, high;
    int most;
    std::vector<double> expected;
  } cases[] = {
      {15.2, 58.9, 6, {20, 30, 40, 50}},
      {0, 1, 6, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {-0.62, 3.3, 5, {0, 1, 2, 3}},
      {7, 7, 6, {7, 7}},  // an empty range: its one value at both ends
      {15.2, 58.9, 2, {15.2, 58.9}},  // one round value only: the ends
  };
  for (const Case& c : cases) {
    const std::vector<double> got = map::BarTicks(c.low, c.high, c.most);
    ASSERT_EQ(got.size(), c.expected.size()) << c.low << ".." << c.high;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-9);
  }
  EXPECT_EQ(map::TickText(0.4, 0.2), "0.4");
  EXPECT_EQ(map::TickText(40, 10), "40");
  EXPECT_EQ(map::TickText(-0.25, 0.05), "-0.25");
  // Single-precision ends keep the decimals they have, not float noise.
  EXPECT_EQ(map::TickText(15.2f, 58.9f - 15.2f), "15.2");
  EXPECT_EQ(map::TickText(58.9f, 58.9f), "58.9");
  EXPECT_EQ(map::TickText(1.0 / 3, 1.0 / 3), "0.333");  // a thousandth of itself
}

int Lightness(uint32_t rgb) { return static_cast<int>(299 * (rgb >> 16) + 587 * ((rgb >> 8) & 0xFF) + 114 * (rgb & 0xFF)); }

TEST(RampRgb, RunsFromDarkToLightWithoutTurningBack) {
  EXPECT_EQ(map::RampRgb(0), 0x440154u);
  EXPECT_EQ(map::RampRgb(1), 0xFDE725u);
  EXPECT_EQ(map::RampRgb(-5), map::RampRgb(0));
  EXPECT_EQ(map::RampRgb(7), map::RampRgb(1));
  for (int i = 1; i <= 100; ++i) EXPECT_GE(Lightness(map::RampRgb(i / 100.0)), Lightness(map::RampRgb((i - 1) / 100.0))) << i;
}

// Two points on a 4 x 2 grid of 10 m cells: the east half has no data.
struct SmallMap {
  std::vector<map::MapPoint> points{{5, 15, 10, 0, 1}, {15, 5, 20, 0, 1}};
  map::SurveyGrid grid;
  map::MapPicture pic;
  SmallMap() {
    grid.plan = {0, 20, 10, 4, 2};
    const float nd = static_cast<float>(platform::kGridNoData);
    grid.values = {10, 15, nd, nd, 15, 20, nd, nd};
    grid.low = 10;
    grid.high = 20;
    pic.title = "SMALL: Conductivity (mS/m)";
    pic.method = "test grid";
    pic.component = 'Q';
    pic.points = &points;
    pic.grid = &grid;
  }
};

TEST(DrawMap, NoDataIsBackgroundAndDataIsOnTheRamp) {
  SmallMap m;
  platform::PixelImage image(640, 480);
  map::ImageCanvas canvas(image);
  map::DrawMap(canvas, m.pic);
  const map::MapLayout l = map::LayOut(m.grid.plan, 640, 480);
  auto at_world = [&](double x, double y) {
    return image.rgb(l.map_x + static_cast<int>(x * l.scale), l.map_y + static_cast<int>((20 - y) * l.scale));
  };
  // West of x 20 every sampled place is a ramp colour, east of it paper.
  EXPECT_EQ(at_world(35, 10), 0xFFFFFFu);
  EXPECT_EQ(at_world(28, 3), 0xFFFFFFu);
  EXPECT_EQ(at_world(2, 18), map::RampRgb(0.0));  // the lowest node's corner, away from the points
  const uint32_t middle = at_world(12, 12);
  EXPECT_NE(middle, 0xFFFFFFu);
  EXPECT_GT(Lightness(middle), Lightness(map::RampRgb(0.0)));
  // The colour bar: highest at the top.
  EXPECT_EQ(image.rgb(l.bar_x + 8, l.bar_y), map::RampRgb(1.0 - 0.5 / l.bar_h));
  EXPECT_EQ(image.rgb(l.bar_x + 8, l.bar_y + l.bar_h - 1), map::RampRgb(0.5 / l.bar_h));
  // Points are drawn over the colours.
  EXPECT_EQ(at_world(5, 15), 0x000000u);
}

TEST(DrawMap, LinesJoinTheirPointsButNotAcrossASegmentStart) {
  // One line of three points along y 15: the third starts a new segment.
  SmallMap m;
  m.points = {{2, 15, 10, 0, 1}, {12, 15, 10, 0, 1}, {22, 15, 10, 0, 1, true}, {2, 5, 10, 0, 2}};
  platform::PixelImage image(640, 480);
  map::ImageCanvas canvas(image);
  map::DrawMap(canvas, m.pic);
  const map::MapLayout l = map::LayOut(m.grid.plan, 640, 480);
  auto px = [&](double x, double y) {
    return image.rgb(l.map_x + static_cast<int>(std::floor(x * l.scale)), l.map_y + static_cast<int>(std::floor((20 - y) * l.scale)));
  };
  EXPECT_EQ(px(7, 15), 0xFFFFFFu);   // the line between the first two points, white
  EXPECT_NE(px(7, 15.5), 0xFFFFFFu);  // beside it the colour map
  EXPECT_NE(px(14.5, 15), 0xFFFFFFu);  // no line on from the second point to the third
  // A point alone on its line: a dot, no line from the line before.
  EXPECT_EQ(px(2, 5), 0x000000u);
  EXPECT_NE(px(2, 10), 0xFFFFFFu);
}

TEST(DrawMap, OnTheScreenInBandsWithItsTextInTheCells) {
  SmallMap m;
  m.pic.hint = "<Esc> back to the menu";
  platform::Screen screen(platform::Adapter::kVga);
  ASSERT_TRUE(screen.SetMode(12));
  map::ScreenCanvas canvas(screen);
  map::DrawMap(canvas, m.pic);
  auto row = [&](int r) {
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(screen.graphics_text()[static_cast<size_t>((r - 1) * 80 + c)].ch);
    return text;
  };
  EXPECT_NE(row(2).find("SMALL: Conductivity (mS/m)"), std::string::npos);
  EXPECT_NE(row(4).find("test grid"), std::string::npos);
  EXPECT_NE(row(60).find("<Esc> back to the menu"), std::string::npos);
  std::string all;
  for (int r = 1; r <= 60; ++r) all += row(r) + "\n";
  EXPECT_NE(all.find("mS/m"), std::string::npos);
  EXPECT_NE(all.find("0 "), std::string::npos);  // the scale bar starts at 0
  EXPECT_NE(all.find(" m"), std::string::npos);
  // Inside the map only the ramp's colours, the lines, points and black.
  const map::MapLayout l = map::LayOut(m.grid.plan, 640, 480);
  std::set<int> colours;
  for (int y = l.map_y; y < l.map_y + l.map_h; ++y) {
    for (int x = l.map_x; x < l.map_x + l.map_w; ++x) colours.insert(screen.Point(x, y));
  }
  for (int c : colours) EXPECT_TRUE(std::set<int>({0, 15, 1, 9, 3, 11, 2, 10, 14, 6, 12, 4}).count(c)) << c;
  EXPECT_TRUE(colours.count(1));  // the lowest band
  EXPECT_TRUE(colours.count(0));  // no data
}

}  // namespace
}  // namespace maptest
