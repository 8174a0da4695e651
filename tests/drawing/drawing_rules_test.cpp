// The rules the screen plot, the plotter and the printer share.
#include "drawing/drawing_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "common/survey_builder.h"
#include "store/survey_store.h"

namespace {

using testcommon::Pt;

TEST(Nearest, HalvesGoToTheEvenNeighbourAndTheRangeIsSixteenBits) {
  struct Case {
    float value;
    int want;
  };
  for (const Case& c : std::vector<Case>{{2.5f, 2},
                                         {3.5f, 4},
                                         {-2.5f, -2},
                                         {0.49f, 0},
                                         {40000.0f, 32767},
                                         {-40000.0f, -32768},
                                         {std::numeric_limits<float>::quiet_NaN(), -32768},
                                         {std::numeric_limits<float>::infinity(), 32767}}) {
    EXPECT_EQ(drawing::Nearest(c.value), c.want) << c.value;
    EXPECT_EQ(drawing::Nearest(static_cast<double>(c.value)), c.want) << c.value;
  }
}

// Against the library's nearbyint and a clamp, over the whole 16-bit range
// in quarter steps (every half among them), just inside and outside its
// ends, and at the floats next to each half.
TEST(Nearest, AgreesWithNearbyintAndAClampEverywhere) {
  const auto want = [](double v) {
    if (std::isnan(v)) return -32768;
    const double r = std::nearbyint(v);
    return r < -32768.0 ? -32768 : r > 32767.0 ? 32767 : static_cast<int>(r);
  };
  for (double v = -33000.0; v <= 33000.0; v += 0.25) {
    ASSERT_EQ(drawing::Nearest(v), want(v)) << v;
    const float f = static_cast<float>(v);
    for (float g : {std::nextafter(f, -1e9f), f, std::nextafter(f, 1e9f)})
      ASSERT_EQ(drawing::Nearest(g), want(static_cast<double>(g))) << g;
  }
  for (double v : {-0.0, 1e300, -1e300, 4503599627370497.0, -4503599627370497.0, 0.49999999999999994,
                   -0.49999999999999994, 32767.5, -32768.5, 32766.5, -32767.5})
    EXPECT_EQ(drawing::Nearest(v), want(v)) << v;
}

TEST(StylePattern, LowSixteenBitsOfTheRoundedStyleAndSolidBeyond) {
  EXPECT_EQ(drawing::StylePattern(-1.0f), 0xFFFF);
  EXPECT_EQ(drawing::StylePattern(65535.0f), 0xFFFF);
  EXPECT_EQ(drawing::StylePattern(43690.0f), 0xAAAA);
  EXPECT_EQ(drawing::StylePattern(-21846.0f), 0xAAAA);
  EXPECT_EQ(drawing::StylePattern(1e30f), 0xFFFF);  // no overflow, solid
  EXPECT_EQ(drawing::StylePattern(std::numeric_limits<float>::quiet_NaN()), 0xFFFF);
}

// Stations 0, 10, 20 and a segment starting at the fourth point.
std::unique_ptr<store::SurveyStore> SegmentAt(float fourth_station) {
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  s->LineCount = 1;
  testcommon::AppendPoints(*s, 1,
                           {Pt{0, 1, 1, 0}, Pt{10, 1, 1, 0}, Pt{20, 1, 1, 0}, Pt{fourth_station, 1, 1, 2}},
                           {.as_loaded = false});
  return s;
}

TEST(GapRule, PenAtASegmentStart) {
  struct Case {
    float station;  // of the segment start (point 4)
    int gaps;
    bool run_is_new;
    int point;
    bool pen_up;
  };
  const std::vector<Case> cases = {
      {40, 2, false, 4, false},  // gap 20 = 2 x 10: joined
      {45, 2, false, 4, true},   // gap 25 > 2 x 10: not joined
      {40, 2, true, 4, true},    // a new run never joins
      {40, 2, false, 3, true},   // the first three points of the store never join
      {45, 1, false, 4, false},  // Yes: joined whatever the gap
      {45, 1, true, 4, true},    // ... unless the run is new
      {40, 0, false, 4, true},   // Not: never joined
  };
  for (const Case& c : cases) {
    const auto s = SegmentAt(c.station);
    EXPECT_EQ(drawing::PenUpAtSegmentStart(*s, c.point, c.run_is_new, c.gaps), c.pen_up)
        << "station " << c.station << " gaps " << c.gaps << " new " << c.run_is_new << " point "
        << c.point;
  }
}

TEST(PanelWalk, SlotsGoToPanelsWithMembersAndFilteredLinesKeepTheirSlot) {
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  s->LineCount = 3;
  s->Line[1].LineMode = 'V';
  s->Line[2].LineMode = 'H';
  s->Line[3].LineMode = 'V';
  for (int l = 1; l <= 3; ++l) s->Line[l].LineOrient = '1';
  s->PanelTotal = 3;
  s->PanelMember[1][2] = 1;  // panel 1: line 2 (H, filtered out below)
  s->PanelMember[1][3] = 2;  // ... and line 3, highlighted
  s->PanelMember[2][1] = -1; // panel 2: only a marked entry: no slot
  s->PanelMember[3][1] = 1;  // panel 3: line 1
  s->PlotModeSel = 'V';
  s->PlotOrientSel = 'B';

  std::vector<drawing::PanelLine> seen;
  const int slots = drawing::ForEachPanelLine(*s, [&](const drawing::PanelLine& pl) { seen.push_back(pl); });
  EXPECT_EQ(slots, 2);
  ASSERT_EQ(seen.size(), 3u);
  auto same = [](const drawing::PanelLine& a, const drawing::PanelLine& b) {
    return a.panel == b.panel && a.slot == b.slot && a.line == b.line && a.first == b.first &&
           a.shown == b.shown;
  };
  EXPECT_TRUE(same(seen[0], {1, 1, 2, true, false}));
  EXPECT_TRUE(same(seen[1], {1, 1, 3, false, true}));
  EXPECT_TRUE(same(seen[2], {3, 2, 1, true, true}));
}

}  // namespace
