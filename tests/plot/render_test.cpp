// Where the plot screen puts its pixels: panel slots, axes, labels, grid
// lines, frames and the curves of DrawCurve.
#include <string>
#include <vector>

#include "plot_fixture.h"

namespace plottest {
namespace {

using plot::DrawCurve;

// A line of the name along the station axis 0..500 with flat curves.
void FlatLine(store::SurveyStore& s, const std::string& name, float cond = 50, float inph = 50,
              char component = 'B', char mode = 'V', char orient = '1') {
  std::vector<Pt> points;
  for (int st = 0; st <= 500; st += 50) points.push_back({static_cast<float>(st), cond, inph});
  AddLine(s, name, component, mode, orient, points);
}

// Row of the graphics text as 80 characters, with texts put at columns.
std::string TextRow(const std::vector<std::pair<int, std::string>>& texts) {
  std::string row(80, ' ');
  for (const auto& [col, text] : texts)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

class Geometry : public PlotTest {};

TEST_F(Geometry, ThreePanelsAt640x480) {
  Init(12);
  for (const char* name : {"A", "B", "C"}) FlatLine(S(), name);
  plot::BuildPanels(S());
  Settings(0, 500, 0, 100, 0, 100);
  Tics(10, 100, 10, 30, 10, 30);
  Draw('Q');
  EXPECT_EQ(st_.PanelHeight, 154);
  struct Slot {
    int top, bottom;
  };
  for (const Slot slot : {Slot{8, 160}, Slot{162, 314}, Slot{316, 468}}) {
    SCOPED_TRACE(slot.top);
    // Left and right edges span the slot and stop there; the slots are two
    // rows apart.
    EXPECT_EQ(LitInColumn(34, slot.top, slot.bottom), slot.bottom - slot.top + 1);
    EXPECT_EQ(LitInColumn(606, slot.top, slot.bottom), slot.bottom - slot.top + 1);
    EXPECT_FALSE(Lit(34, slot.top - 1));
    EXPECT_FALSE(Lit(34, slot.bottom + 1));
    EXPECT_TRUE(Lit(100, slot.bottom));  // bottom edge
    EXPECT_FALSE(Lit(100, slot.top));    // no top edge without vertical grid lines
  }
}

TEST_F(Geometry, FrameHasATopEdgeOnlyWithVerticalGridLines) {
  struct Case {
    char grid;
    bool top_edge;
  };
  for (const Case c : {Case{'N', false}, Case{'H', false}, Case{'V', true}, Case{'B', true}}) {
    SCOPED_TRACE(c.grid);
    Init(12);
    FlatLine(S(), "A");
    plot::BuildPanels(S());
    Settings(0, 500, 0, 100, 0, 100);
    Tics(10, 100, 10, 30, 10, 30);  // no conductivity tic at the top (100)
    S().GridLines = c.grid;
    Draw('Q');
    EXPECT_EQ(Lit(100, 8), c.top_edge);
    EXPECT_TRUE(Lit(100, 470));
  }
}

TEST_F(Geometry, StationAxisFrom0To500) {
  Init(12);
  FlatLine(S(), "A", 50);
  plot::BuildPanels(S());
  Settings(0, 500, 0, 100, 0, 100);
  Tics(10, 100, 50, 100, 50, 100);
  Draw('Q');
  // One panel: bottom row 470.  Large tic at 100 (x 148.4): four rows up
  // from the bottom; small tic at 10 (x 45.44): three.
  EXPECT_EQ(LitInColumn(148, 466, 470), 4);
  EXPECT_EQ(LitInColumn(45, 466, 470), 3);
  EXPECT_EQ(LitInColumn(46, 466, 469), 0);
  // Labels: 0 as "##", 100 to 400 as "####" centred under the tic, none for
  // 500 (column 76).
  EXPECT_EQ(GText(60, 1, 80),
            TextRow({{3, " 0"}, {17, " 100"}, {31, " 200"}, {45, " 300"}, {59, " 400"}}));
}

struct StationLabelCase {
  float from, to, minor, major;
  std::vector<std::pair<int, std::string>> labels;
};

class StationLabels : public PlotTest, public ::testing::WithParamInterface<StationLabelCase> {};

TEST_P(StationLabels, FormatAndColumnFollowTheIncrementAndTheValue) {
  const StationLabelCase& c = GetParam();
  Init(12);
  AddLine(S(), "A", 'Q', 'V', '1', {{c.from, 50, 50}, {c.to, 50, 50}});
  plot::BuildPanels(S());
  Settings(c.from, c.to, 0, 100, 0, 100);
  Tics(c.minor, c.major, 50, 100, 50, 100);
  Draw('Q');
  EXPECT_EQ(GText(60, 1, 80), TextRow(c.labels));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StationLabels,
    ::testing::Values(
        // A fractional large increment: "###.#" two columns left of the tic.
        StationLabelCase{0, 10, 0.5f, 2.5f, {{2, "  0.0"}, {20, "  2.5"}, {38, "  5.0"}, {56, "  7.5"}}},
        // Four digits: "#####".
        StationLabelCase{0, 5000, 100, 1000, {{3, " 0"}, {17, " 1000"}, {31, " 2000"}, {45, " 3000"}, {59, " 4000"}}},
        // Below 0 the tics are generated downwards from 0: "######" for
        // five digits and the sign.
        StationLabelCase{-20000, 20000, 1000, 10000, {{1, "-20000"}, {19, "-10000"}, {39, " 0"}, {55, " 10000"}}}));
// clang-format on

TEST_F(Geometry, ComponentAxisAcrossZero) {
  Init(12);
  FlatLine(S(), "A", 45);
  plot::BuildPanels(S());
  Settings(0, 500, -50, 50, 0, 100);
  Tics(50, 100, 5, 10, 5, 10);
  Draw('Q');
  // Scale 462 / 100 = 4.62.  Zero line at 470 - 50 x 4.62 = 239.
  EXPECT_EQ(RowPattern(239, 34, 606), std::string(573, '#'));
  // Large tics on both sides at 10 (row 192.8) and -10 (285.2), six pixels
  // long; small tics at 5 (215.9), four.
  for (int y : {193, 285}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(RowPattern(y, 34, 41), "######..");
    EXPECT_EQ(RowPattern(y, 599, 606), "..######");
  }
  EXPECT_EQ(RowPattern(216, 34, 39), "####..");
  EXPECT_EQ(RowPattern(216, 601, 606), "..####");
  // Labels at column 1 on the rows nearest the tics.
  EXPECT_EQ(GText(2, 1, 4), "  50");
  EXPECT_EQ(GText(25, 1, 4), "  10");
  EXPECT_EQ(GText(30, 1, 4), "   0");
  EXPECT_EQ(GText(36, 1, 4), " -10");
  EXPECT_EQ(GText(59, 1, 4), " -50");
}

TEST_F(Geometry, BothComponentsLabelConductivityLeftAndInphaseRight) {
  Init(12);
  FlatLine(S(), "A", 90, 11);
  plot::BuildPanels(S());
  Settings(0, 500, 0, 100, -12, 12);
  Tics(50, 100, 10, 40, 1, 4);
  S().GridLines = 'H';
  Draw('B');
  // Conductivity (scale 4.62): grid lines at 0, 40 and 80.
  for (int y : {470, 285, 100}) EXPECT_EQ(RowPattern(y, 34, 606), std::string(573, '#')) << y;
  EXPECT_EQ(GText(59, 1, 4), "   0");
  EXPECT_EQ(GText(36, 1, 4), "  40");
  EXPECT_EQ(GText(13, 1, 4), "  80");
  // Inphase (scale 19.25): no grid lines, no large tics and no zero line
  // for the second axis; small tics on the right only.
  EXPECT_EQ(RowPattern(239, 40, 600), std::string(561, '.'));
  EXPECT_EQ(RowPattern(162, 600, 606), "...####");  // 4: small tic only
  EXPECT_EQ(RowPattern(220, 35, 38), "....");       // 1 (row 219.75): right side only
  EXPECT_EQ(RowPattern(220, 602, 606), ".####");
  // Inphase labels at column 77: "##" for one digit and sign, "###" for
  // two digits; none on the row above the last.
  EXPECT_EQ(GText(2, 77, 3), " 12");
  EXPECT_EQ(GText(11, 77, 2), " 8");
  EXPECT_EQ(GText(21, 77, 2), " 4");
  EXPECT_EQ(GText(30, 77, 2), " 0");
  EXPECT_EQ(GText(50, 77, 2), "-8");
  EXPECT_EQ(GText(59, 77, 4), "    ");  // -12
}

TEST_F(Geometry, NoRightLabelsForLargeIncrementsOf100AndMore) {
  Init(12);
  FlatLine(S(), "A", 90, 11);
  plot::BuildPanels(S());
  Settings(0, 500, 0, 100, 0, 1000);
  Tics(50, 100, 10, 40, 100, 200);
  Draw('B');
  for (int row = 1; row <= 60; ++row) EXPECT_EQ(GText(row, 77, 4), "    ") << row;
  // The tics are there.
  EXPECT_EQ(RowPattern(470 - 92, 599, 606), "..######");  // 200: 470 - 200 x 0.462
}

// Increments of 0 (the menu accepts them) give no tics of that size and do
// not stop the drawing; so does a series far too dense to draw.
TEST_F(Geometry, ZeroAndTooDenseIncrementsLeaveTheirTicsOut) {
  struct Case {
    float station_to, station_minor, station_major;
    bool large_tic_at_100, small_tic_at_10;
  };
  for (const Case c : {Case{500, 0, 100, true, false}, Case{500, 10, 0, false, true},
                       Case{500, 0, 0, false, false}, Case{5e7f, 0.001f, 1e7f, true, false},
                       Case{500, -10, 100, true, false}}) {
    SCOPED_TRACE(c.station_minor);
    Init(12);
    FlatLine(S(), "A", 50);
    plot::BuildPanels(S());
    Settings(0, c.station_to, 0, 100, 0, 100);
    Tics(c.station_minor, c.station_major, 0, 0, 0, 0);
    Draw('Q');
    EXPECT_EQ(Lit(148, 467), c.large_tic_at_100);
    EXPECT_EQ(Lit(45, 468), c.small_tic_at_10);
    EXPECT_EQ(LitInColumn(34, 8, 470), 463);  // the frame is drawn all the same
  }
}

struct ModeCase {
  int mode;
  int bottom;
  int label_row;
  int curve_row;  // 50 of 0..100: bottom - nearest(50 x (H - 2) / 100)
};

class Modes : public PlotTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(Modes, OnePanelFillsTheScreenAboveTheLabelRow) {
  const ModeCase c = GetParam();
  Init(c.mode);
  FlatLine(S(), "A", 50);
  plot::BuildPanels(S());
  Settings(0, 500, 0, 100, 0, 100);
  Tics(10, 100, 50, 100, 50, 100);
  Draw('Q');
  EXPECT_EQ(LitInColumn(34, 8, c.bottom), c.bottom - 7);
  EXPECT_FALSE(Lit(34, c.bottom + 1));
  EXPECT_FALSE(Lit(34, 7));
  EXPECT_EQ(GText(c.label_row, 17, 4), " 100");
  EXPECT_EQ(Px(300, c.curve_row), c.mode == 2 ? 1 : k_->ProfileColour[1]);
  EXPECT_FALSE(Lit(300, c.curve_row - 1));
}

INSTANTIATE_TEST_SUITE_P(All, Modes,
                         ::testing::Values(ModeCase{12, 470, 60, 239}, ModeCase{9, 334, 43, 171},
                                           ModeCase{2, 190, 25, 99}),
                         [](const auto& info) { return "Mode" + std::to_string(info.param.mode); });

// ------------------------------------------------------------------ curves

// DrawCurve on one panel with bottom row 300, station axis 0..50 (11.44
// pixels a station) and one pixel a unit: a value of 100 lies on row 200.
// x of stations 0, 10, 20, 30, 40, 45: 34, 148, 263, 377, 492, 549.
class Curve : public PlotTest {
 protected:
  void SetUp() override {
    Init(12);
    Settings(0, 50, 0, 100, 0, 100);
    ASSERT_TRUE(Scr().SetMode(12));
  }
  void DrawLine(const std::vector<Pt>& points, int16_t gaps = 2, int16_t markers = 1,
                float from = 0, float to = 0) {
    const int line = AddLine(S(), "A", 'Q', 'V', '1', points);
    DrawCurve(Scr(), S(), line, &store::SurveyPoint::Cond, 11.44f, 1.0f, 0.0f, 300, -1.0f, 4,
              markers, gaps, from, to);
  }
  static constexpr int kRow = 200;
};

TEST_F(Curve, GapRuleJoinsSegments) {
  struct Case {
    int16_t gaps;
    float segment_start;
    bool joined;
  };
  for (const Case c :
       {Case{2, 40, true}, Case{2, 45, false}, Case{0, 40, false}, Case{1, 45, true}}) {
    SCOPED_TRACE(testing::Message() << c.gaps << " " << c.segment_start);
    SetUp();
    // The gap 20 is twice the increment 10 before it; 25 is more.
    DrawLine({{0, 100}, {10, 100}, {20, 100}, {c.segment_start, 100, 0, 2}, {50, 100}}, c.gaps);
    EXPECT_EQ(Lit(400, kRow), c.joined);
    EXPECT_EQ(RowPattern(kRow, 34, 263), std::string(230, '#'));
  }
}

TEST_F(Curve, AutoNeverJoinsASegmentStartingAtStorePoint3OrBefore) {
  DrawLine({{0, 100}, {10, 100}, {20, 100, 0, 2}});
  EXPECT_EQ(RowPattern(kRow, 34, 148), std::string(115, '#'));
  EXPECT_FALSE(Lit(200, kRow));
  EXPECT_TRUE(Lit(263, kRow));
}

TEST_F(Curve, SkippedReadingBreaksTheCurve) {
  DrawLine({{0, 100}, {10, 8000}, {20, 100}, {30, 100}});
  EXPECT_EQ(RowPattern(kRow, 35, 262), std::string(228, '.'));
  EXPECT_EQ(RowPattern(kRow, 263, 377), std::string(115, '#'));
  EXPECT_TRUE(Lit(34, kRow));
}

TEST_F(Curve, WithGapsYesASegmentAfterASkippedReadingJoinsTheLastDrawnPoint) {
  DrawLine({{0, 100}, {10, 8000}, {20, 100, 0, 2}}, 1);
  EXPECT_EQ(RowPattern(kRow, 34, 263), std::string(230, '#'));
}

TEST_F(Curve, FarPointIsLeftOutWithoutBreakingTheCurve) {
  // Row 300 + 1E6 is beyond 31000: passed over, the pen stays down.
  DrawLine({{0, 100}, {10, -1e6f}, {20, 100}});
  EXPECT_EQ(RowPattern(kRow, 34, 263), std::string(230, '#'));
}

TEST_F(Curve, CommentStarStandsAtThePointBeforeIt) {
  DrawLine({{0, 100}, {10, 100}, {0, 0, 0, -1}, {20, 100}});
  // Star at x 148 from row 295 (bottom - 5) up to 291.
  EXPECT_EQ(LitInColumn(148, 291, 295), 5);
  EXPECT_EQ(RowPattern(293, 146, 150), "#####");
  EXPECT_EQ(RowPattern(295, 146, 150), "#.#.#");
  EXPECT_EQ(RowPattern(291, 146, 150), "#.#.#");
  EXPECT_EQ(LitInColumn(263, 285, 299), 0);
  EXPECT_EQ(LitInColumn(34, 285, 299), 0);
  // The comment draws nothing on the curve.
  EXPECT_EQ(RowPattern(kRow, 34, 263), std::string(230, '#'));
}

TEST_F(Curve, NoStarForACommentBeforeTheFirstPointInTheWindow) {
  DrawLine({{0, 100}, {0, 0, 0, -1}, {10, 100}, {20, 100}}, 2, 1, 5, 50);
  for (int y = 285; y <= 299; ++y) EXPECT_EQ(RowPattern(y, 0, 639), std::string(640, '.')) << y;
  EXPECT_EQ(RowPattern(kRow, 148, 263), std::string(116, '#'));
  EXPECT_FALSE(Lit(100, kRow));
}

TEST_F(Curve, FiducialMarkersGetArrowsWhenAsked) {
  struct Case {
    int16_t flag, markers;
    bool arrow;
  };
  for (const Case c : {Case{1, 1, true}, Case{3, 1, true}, Case{1, 0, false}, Case{0, 1, false}}) {
    SCOPED_TRACE(testing::Message() << c.flag << " " << c.markers);
    SetUp();
    DrawLine({{0, 100}, {10, 100, 0, c.flag}, {20, 100}}, 1, c.markers);
    // Shaft from row 295 up to 290, head at row 293 two columns aside.
    EXPECT_EQ(LitInColumn(148, 290, 295), c.arrow ? 6 : 0);
    EXPECT_EQ(Lit(146, 293), c.arrow);
    EXPECT_EQ(Lit(150, 293), c.arrow);
    // The curve goes on from the marked point.
    EXPECT_EQ(RowPattern(kRow, 148, 263), std::string(116, '#'));
  }
}

TEST_F(Curve, TheCurveStopsAtTheWindow) {
  DrawLine({{0, 100}, {10, 100}, {20, 100}, {30, 100}, {40, 100}}, 2, 1, 10, 20);
  EXPECT_EQ(RowPattern(kRow, 148, 263), std::string(116, '#'));
  EXPECT_EQ(RowPattern(kRow, 34, 147), std::string(114, '.'));
  EXPECT_EQ(RowPattern(kRow, 264, 606), std::string(343, '.'));
}

TEST_F(Curve, StyleIsTheLow16BitsOfTheRoundedReal) {
  struct Case {
    float style;
    const char* pattern;  // x 35..50, after the first point at 34
  };
  for (const Case c : {Case{-1, "################"}, Case{43690, ".#.#.#.#.#.#.#.#"},
                       Case{-21846, ".#.#.#.#.#.#.#.#"}, Case{30583.4f, "###.###.###.###."}}) {
    SetUp();
    const int line = AddLine(S(), "A", 'Q', 'V', '1', {{0, 100}, {50, 100}});
    float from = 0, to = 0;
    DrawCurve(Scr(), S(), line, &store::SurveyPoint::Cond, 11.44f, 1.0f, 0.0f, 300, c.style, 4, 1,
              2, from, to);
    EXPECT_EQ(RowPattern(kRow, 35, 50), c.pattern) << c.style;
  }
}

TEST_F(Curve, WindowComesBackClampedToTheAxis) {
  struct Case {
    float from, to, want_from, want_to;
  };
  for (const Case c :
       {Case{0, 0, 0, 50}, Case{20, 20, 0, 50}, Case{30, 10, 10, 30}, Case{-10, 80, 0, 50}}) {
    float from = c.from, to = c.to;
    const int line = AddLine(S(), "A", 'Q', 'V', '1', {{0, 100}});
    DrawCurve(Scr(), S(), line, &store::SurveyPoint::Cond, 11.44f, 1.0f, 0.0f, 300, -1.0f, 4, 1, 2,
              from, to);
    EXPECT_EQ(from, c.want_from) << c.from << "," << c.to;
    EXPECT_EQ(to, c.want_to) << c.from << "," << c.to;
  }
}

// ----------------------------------------------------------- appearance

TEST_F(PlotTest, ColoursComeFromTheColourSetupByComponentModeAndOrientation) {
  Init(12);
  for (int i = 1; i <= 8; ++i)
    k_->ProfileColour[static_cast<size_t>(i)] = static_cast<int16_t>(i + 6);
  struct Case {
    char mode, orient;
    int component, index;
  };
  for (const Case c :
       {Case{'V', '1', 1, 1}, Case{'V', '1', 2, 2}, Case{'H', '1', 1, 3}, Case{'H', '1', 2, 4},
        Case{'V', '2', 1, 5}, Case{'V', '2', 2, 6}, Case{'H', '2', 1, 7}, Case{'H', '2', 2, 8}}) {
    const int line = AddLine(S(), "A", 'B', c.mode, c.orient, {{0, 1, 1}});
    plot::SetCurveAppearance(*k_, line, c.component);
    EXPECT_EQ(S().Line[line].LineColour[c.component], c.index + 6)
        << c.mode << c.orient << c.component;
    EXPECT_EQ(S().Line[line].LineStyle[c.component], -1.0f);
  }
}

// On the 2-colour screen the curves differ by their line patterns.
TEST_F(PlotTest, TwoColourScreenTellsComponentsAndModesApartByPattern) {
  struct Case {
    char mode_sel, line_mode;
    uint16_t cond, inph;
  };
  for (const Case c : {Case{'B', 'V', 0xFFFF, 0xAAAA}, Case{'B', 'H', 0x7777, 0xF0F0},
                       Case{'H', 'H', 0xFFFF, 0xAAAA}}) {
    SCOPED_TRACE(testing::Message() << c.mode_sel << c.line_mode);
    Init(2);
    AddLine(S(), "A", 'B', c.line_mode, '1', {{0, 100, 20}, {50, 100, 20}});
    S().PlotModeSel = c.mode_sel;
    plot::BuildPanels(S());
    Settings(0, 50, 0, 200, 0, 100);
    Tics(50, 50, 50, 100, 50, 100);
    Draw('B');
    // One panel, bottom row 190: conductivity 100 on row 99, inphase 20 on
    // row 154 (scales 0.91 and 1.82).  The pattern starts with bit 15 at
    // the first point (x 34).
    auto expected = [](uint16_t pattern) {
      std::string out;
      for (int x = 300; x < 332; ++x)
        out.push_back(pattern & (0x8000 >> ((x - 34) % 16)) ? '#' : '.');
      return out;
    };
    EXPECT_EQ(RowPattern(99, 300, 331), expected(c.cond));
    EXPECT_EQ(RowPattern(154, 300, 331), expected(c.inph));
    EXPECT_EQ(Px(300, 99) | Px(301, 99) | Px(302, 99), 1);  // colour 1
  }
}

}  // namespace
}  // namespace plottest
