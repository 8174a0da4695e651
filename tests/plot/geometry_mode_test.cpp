// Geometry mode (F4): the choice between the marker adjustment and the
// station modification, the marker questions with their defaults and the
// "S" and "F" answers, the piecewise-linear mapping, and that a line keeps
// its points however the adjustment ends.
#include <string>
#include <vector>

#include "edit_fixture.h"
#include "plot/geometry_mode.h"

namespace plottest {
namespace {

// Has to match the screen letter for letter, since Seen searches for it as it stands. A difference
// would also let the test that expects no such question pass for nothing.
constexpr const char* kAdjust = "Auto adjust of fidiutial markers (Y)es/(N)o (default is N):";

class GeometryMode : public EditTest {
 protected:
  // Readings every 15 stations from 0 to 300, markers at 105 and 195
  // (points 8 and 14).
  void MarkedLine(std::vector<int> marker_points = {8, 14}) {
    Start();
    // Start ends the plot range at 100, which would leave both markers outside it, and markers
    // outside the range are not asked for.
    S().PlotStationTo = 300;
    std::vector<Pt> points;
    for (int i = 0; i <= 20; ++i) points.push_back({15.0f * static_cast<float>(i), 30, 3});
    // Points are numbered from 1 and the vector from 0: point 8 is index 7, station 7 * 15 = 105.
    for (int p : marker_points) points[static_cast<size_t>(p - 1)].flag = 1;
    AddLine(S(), "G", 'Q', 'V', '1', points);
    S().Line[1].LineHasMarkers = 1;
    Plot();
  }
  void Answer(const std::string& text) {
    Type(text);
    Type({kEnter});
  }
  // The stations a mapping from (s_ref, n_ref) to (s_mk, n) gives.
  static float Map(float st, float s_ref, float n_ref, float s_mk, float n) {
    // Straight line through both pairs: 150 between 105 -> 100 and 195 -> 200 gives 45 * 100 / 90
    // + 100 = 150. The results are compared exactly, so the order of the float operations matters.
    return (st - s_ref) * (n - n_ref) / (s_mk - s_ref) + n_ref;
  }
};

TEST_F(GeometryMode, MarkersStretchTheLinePieceByPiece) {
  MarkedLine();
  Type({Ch('y')});
  Answer("0");
  Answer("100");
  Answer("200");
  Answer("300");
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  EXPECT_TRUE(Seen(std::string(" ") + kAdjust));
  EXPECT_TRUE(Seen("  Enter start of the line (default is 0 ) :"));
  EXPECT_TRUE(Seen("Mkr: 1 St: 105          New,(S)tart,(F)in,<Esc>quit (default 105 ):"));
  // The default adds the last new interval to the last new station: 100 - 0 is 100, so 100 + 100 =
  // 200, whatever the old station 195 was.
  EXPECT_TRUE(Seen("Mkr: 2 St: 195          New,(S)tart,(F)in,<Esc>quit (default 200 ):"));
  EXPECT_TRUE(Seen("  Enter final station (default is 300 ):"));
  const std::vector<float> st = Stations(1);
  ASSERT_EQ(st.size(), 21u);
  for (int i = 0; i <= 20; ++i) {
    const float old = 15.0f * static_cast<float>(i);
    // Three pieces, each ending on its marker: 105 still belongs to the first and 195 to the
    // second. Station 60 goes to 60 * 100 / 105, about 57.1, and 240 to 45 * 100 / 105 + 200,
    // about 242.9.
    float expected = Map(old, 0, 0, 105, 100);
    if (old > 105) expected = Map(old, 105, 100, 195, 200);
    if (old > 195) expected = Map(old, 195, 200, 300, 300);
    EXPECT_EQ(st[static_cast<size_t>(i)], expected) << old;
  }
  EXPECT_EQ(st[7], 100);
  EXPECT_EQ(st[13], 200);
  // A marker that has been used changes its flag from 1 to 3.
  EXPECT_EQ(S().Point[8].PointFlag, 3);
  EXPECT_EQ(S().Point[14].PointFlag, 3);
  EXPECT_EQ(S().Point[1].Cond, 30);  // readings stay
  EXPECT_EQ(st_.PlotMarkers, 1);
}

TEST_F(GeometryMode, TheSecondDefaultFollowsTheLastInterval) {
  MarkedLine();
  // Enter takes the defaults 0 and 105, so the last interval is 105 and the next default 105 + 105
  // = 210.
  Type({Ch('y'), kEnter, kEnter, kEsc});
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  EXPECT_TRUE(Seen("Mkr: 2 St: 195          New,(S)tart,(F)in,<Esc>quit (default 210 ):"));
  // Esc at the second marker keeps what the first did.
  const std::vector<float> st = Stations(1);
  EXPECT_EQ(st.size(), 21u);
  EXPECT_EQ(st[7], 105);
  EXPECT_EQ(st[20], 300);
  EXPECT_EQ(S().Point[8].PointFlag, 3);
  EXPECT_EQ(S().Point[14].PointFlag, 1);
}

TEST_F(GeometryMode, AMarkerEqualToTheReferenceIsAskedAgain) {
  MarkedLine();
  Type({Ch('y')});
  Answer("50");  // start 50
  // Equal new stations would make n - n_ref zero and put the whole piece on one station. After the
  // refusal's key the question comes again, and Esc ends it with the start already written to the
  // first point.
  Answer("50");  // the marker at 50 too: refused
  Type({Ch('x')});
  Type({kEsc});
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  EXPECT_TRUE(Seen("Can't be equal to the former marker or start station, press any key..."));
  EXPECT_TRUE(Heard(200, 1));
  EXPECT_EQ(Stations(1)[0], 50);
  EXPECT_EQ(Stations(1)[7], 105);
}

TEST_F(GeometryMode, StartAndFinalAnswersAtMarkersDropPoints) {
  {
    MarkedLine();
    Type({Ch('y'), kEnter, kEnter});  // start kept, first marker kept
    Answer("S");                      // the second marker starts the line
    Answer("400");
    EXPECT_TRUE(Edit(plot::kGeometryMode));
    // Points are dropped by moving the range: the line now starts at point 14, and the numbers of
    // the points kept do not change.
    EXPECT_EQ(S().Line[1].LinePointRange[1], 14);
    EXPECT_EQ(S().Line[1].LinePointRange[2], 21);
    EXPECT_EQ(Stations(1).front(), 195);
    EXPECT_EQ(Stations(1).back(), 400);
  }
  {
    MarkedLine();
    Type({Ch('y'), kEnter});  // start kept
    Answer("F210");           // the first marker ends the line at 210
    EXPECT_TRUE(Edit(plot::kGeometryMode));
    EXPECT_EQ(S().Line[1].LinePointRange[1], 1);
    EXPECT_EQ(S().Line[1].LinePointRange[2], 8);
    EXPECT_EQ(Stations(1).back(), 210);
    // Station 15 lies in the piece from 0 to 105, now stretched to 210, so it goes to 15 * 210 /
    // 105 = 30. No final station is asked for, as the marker has ended the line.
    EXPECT_EQ(Stations(1)[1], Map(15, 0, 0, 105, 210));
  }
}

TEST_F(GeometryMode, AMarkerOnlyOnTheFirstPointKeepsTheLineWhole) {
  MarkedLine({1});
  Type({Ch('y')});
  Answer("600");  // the final station
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  // The marker is itself the start of the line, so the final station is the one question left.
  // From 0 to 300 stretched to 600, point 11 goes from 150 to 300.
  EXPECT_FALSE(Seen("Enter start of the line"));
  EXPECT_EQ(S().Line[1].LinePointRange[1], 1);
  EXPECT_EQ(S().Line[1].LinePointRange[2], 21);
  const std::vector<float> st = Stations(1);
  EXPECT_EQ(st[0], 0);
  EXPECT_EQ(st[10], 300);
  EXPECT_EQ(st[20], 600);
}

TEST_F(GeometryMode, EscAtTheFinalStationKeepsTheMarkersWork) {
  MarkedLine({8});
  Type({Ch('y'), kEnter});
  Answer("100");
  Type({kEsc});
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  // The marker's mapping was stored before the last question, so Esc there leaves point 8 at 100
  // and the last point at its old 300.
  EXPECT_EQ(Stations(1)[7], 100);
  EXPECT_EQ(Stations(1)[20], 300);
  EXPECT_EQ(S().Line[1].LinePointRange[2], 21);
}

TEST_F(GeometryMode, MarkerAtTheReferencesStationIsPassedOver) {
  Start();
  S().PlotStationTo = 300;
  // The marker on point 3 stands at the start's station: nothing can map it.
  AddLine(S(), "G", 'Q', 'V', '1',
          {{10, 30, 3}, {20, 30, 3}, {10, 30, 3, 1}, {30, 30, 3}, {40, 30, 3, 1}, {50, 30, 3}});
  S().Line[1].LineHasMarkers = 1;
  Plot();
  // The marker's old station equals the start's, 10, so the mapping would divide by 10 - 10 = 0.
  // The refusal comes before the start question, hence 'x' ahead of the 5.
  Type({Ch('y'), Ch('x')});  // the refusal's key
  Answer("5");               // start
  Answer("40");              // the marker on point 5
  Answer("60");              // final
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  EXPECT_TRUE(Seen("Can't be equal to former marker, press any key ..."));
  const std::vector<float> st = Stations(1);
  EXPECT_EQ(st[0], 5);
  // The passed-over marker is moved as an ordinary point of the next piece: old station 10 gives
  // the new start, 5. Its flag stays 1.
  EXPECT_EQ(st[2], Map(10, 10, 5, 40, 40));
  EXPECT_EQ(st[4], 40);
  EXPECT_EQ(st[5], 60);
  EXPECT_EQ(S().Point[3].PointFlag, 1);
}

TEST_F(GeometryMode, NoMarkerInThePlotRange) {
  MarkedLine();
  // Both markers, at 105 and 195, now lie beyond the range, so the message comes and the stations
  // stay as they were.
  S().PlotStationTo = 100;
  Type({Ch('y'), Ch('x')});
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  EXPECT_TRUE(Seen("No markers within the line, use other options of F4, press any key"));
  EXPECT_EQ(Stations(1)[7], 105);
  EXPECT_TRUE(Heard(100, 1));
  EXPECT_TRUE(Heard(50, 1));
}

TEST_F(GeometryMode, NoAdjustmentGoesToTheStationModification) {
  MarkedLine();
  Type({Ch('n'), Ch('r'), kEsc});
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  // R turns the stations round: the first point, at 0, takes the line's last station, 300.
  EXPECT_EQ(Stations(1).front(), 300);
}

TEST_F(GeometryMode, F2TakesAllLinesWithoutTheAdjustQuestion) {
  MarkedLine();
  AddLine(S(), "H", 'Q', 'V', '1', {{0, 30, 3}, {15, 30, 3}});
  Plot();
  // F2 stands for all lines, and the H answer moves them by 5: G starts at 5 and H goes from 0 and
  // 15 to 5 and 20. G has markers, yet the adjust question stays away.
  Type({Key::Extended(60), Ch('h')});
  Answer("5");
  Type({kEsc, kEsc});  // the menu, then the line choice again
  WatchRow1();
  EXPECT_TRUE(Edit(plot::kGeometryMode));
  EXPECT_FALSE(Seen(kAdjust));
  EXPECT_TRUE(Seen("Geometry Mode      press <ENTER> to access line G"));
  EXPECT_EQ(Stations(1).front(), 5);
  EXPECT_EQ(Stations(2), (std::vector<float>{5, 20}));
}

TEST_F(GeometryMode, TheNextChoiceLeavesNoCursorBehind) {
  MarkedLine();
  AddLine(S(), "H", 'Q', 'V', '1', {{0, 30, 3}, {15, 31, 3}});
  Plot();
  plot::CurveEditor ed(*k_, st_, plot::kGeometryMode);
  Type({kEnter, kEnter});
  Answer("F200");
  ASSERT_TRUE(ed.AdjustMarkers(1));
  // A reference, so the last comparison sees the screen as it is then, while the vector below
  // keeps the state before the choice.
  const auto& fb = pc_->screen().framebuffer();
  const std::vector<uint8_t> before(fb.begin() + 640 * 8, fb.end());
  Type({kEsc});
  EXPECT_EQ(ed.ChooseLine(2), 0);
  EXPECT_TRUE(std::vector<uint8_t>(fb.begin() + 640 * 8, fb.end()) == before);
}

TEST_F(GeometryMode, MapStationIsTheWrittenFormula) {
  EXPECT_EQ(plot::MapStation(150, 105, 100, 195, 200), Map(150, 105, 100, 195, 200));
  // The two given stations have to come out exactly, with no rounding left over: 105 gives 100 and
  // 195 gives 200.
  EXPECT_EQ(plot::MapStation(105, 105, 100, 195, 200), 100);
  EXPECT_EQ(plot::MapStation(195, 105, 100, 195, 200), 200);
}

}  // namespace
}  // namespace plottest
