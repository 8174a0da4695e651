// The HPGL stream: print lists, whole plots of the demo survey and of small
// hand-made lines against golden files (each also rendered by hp2xx), and
// the curve, axis and title rules that the golden files would hide.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plotter_fixture.h"
#include "ui/numtext.h"

namespace plottertest {
namespace {

using testcommon::Pt;

TEST(HpglWriter, PadsItemsFollowedByACommaToTheNextPrintZone) {
  MemoryHost host;
  output::HpglWriter w(host);
  // Z pads its item to the next multiple of 14 columns, while S adds nothing after it. A number
  // brings a space on both sides, so " 1016 " takes 6 columns and 8 spaces of padding.
  w.Z("PA").Z(1016).Z(",").Z(500).S(",PD,").End();
  w.Flush();
  EXPECT_EQ(host.text, "PA" + std::string(12, ' ') + " 1016 " + std::string(8, ' ') + "," +
                           std::string(13, ' ') + " 500 " + std::string(9, ' ') + ",PD,\r\n");
  // A line without an end goes on in the columns of the same output line.
  host.text.clear();
  w.Z("PA").Z(10).S("PU;").NoEnd();
  w.Z("PA").S(",PD,").End();
  w.Flush();
  // The first part leaves 14 + 14 + 3 = 31 columns used, and "PA" makes 33, so 9 spaces reach
  // column 42. Had NoEnd reset the column count, the padding would be 12.
  EXPECT_EQ(host.text, "PA" + std::string(12, ' ') + " 10 " + std::string(10, ' ') + "PU;" +
                           "PA" + std::string(9, ' ') + ",PD,\r\n");
  // Past column 80 the zones simply go on.
  host.text.clear();
  for (int i = 0; i < 7; ++i) w.Z("X");
  w.S("E").End();
  w.Flush();
  // Seven zones of 14 columns put E at offset 98, with no line break slipped in on the way.
  EXPECT_EQ(host.text.find('E'), 98u);
}

// The writer forms zone padding and number text itself; both must be the
// toolkit's to the byte.
TEST(HpglWriter, PaddingFromEveryColumnIsTheToolkitsZonePadding) {
  for (int used = 0; used <= 200; ++used) {
    MemoryHost host;
    output::HpglWriter w(host);
    // Z pads after the x's and the bar marks where the padding ends. ZonePadding takes the column
    // of the next character counted from 1, hence used + 1.
    w.Z(std::string(static_cast<size_t>(used), 'x')).S("|").End();
    w.Flush();
    EXPECT_EQ(host.text, std::string(static_cast<size_t>(used), 'x') + ui::ZonePadding(used + 1) +
                             "|\r\n")
        << "after " << used << " columns";
  }
}

TEST(HpglWriter, NumberTextIsTheToolkitsOverManyValues) {
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 1016.0f, 9999999.0f, 10000000.0f,
                               1e-7f, 1.5e-7f, 0.1f, 0.01f, 123456.7f, 1234567.8f, 9.9999996f,
                               99999.995f, 0.00099999995f, 3.4028235e38f, 1.17549435e-38f,
                               1.4e-45f, 8000.0f, 7001.0f};
  // Around each power of ten, where the fixed and exponent forms meet and
  // rounding carries into a new digit.
  for (int e = -40; e <= 38; ++e) {
    // At the low end the powers are subnormal floats, and at 1e38 forty steps up still stay
    // finite, so the loop itself adds no infinity. That value is pushed separately below.
    const float p = std::pow(10.0f, static_cast<float>(e));
    float below = p, above = p;
    for (int i = 0; i < 40; ++i) {
      // Stepping by neighbouring floats catches a wrong choice of form or digit count that shows
      // in just one or two values beside the power.
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
      values.push_back(below);
      values.push_back(above);
    }
    values.push_back(p);
  }
  // Plotter coordinates as the plot forms them, and any bit pattern at all.
  for (int i = 0; i < 20000; ++i) {
    values.push_back(static_cast<float>(i) * 0.18288f * 25.4f + 508.0f);
    values.push_back(7650.0f - static_cast<float>(i) / 7.0f);
  }
  // The fixed seed gives the same values on each run, so a reported mismatch can be reproduced.
  std::mt19937 gen(20261224);
  for (int i = 0; i < 300000; ++i) {
    const uint32_t bits = static_cast<uint32_t>(gen());
    float v;
    // Copying the bytes turns the bits into a float without breaking the aliasing rules; the
    // patterns include NaNs, infinities and subnormals.
    std::memcpy(&v, &bits, sizeof v);
    values.push_back(v);
  }
  values.push_back(std::numeric_limits<float>::infinity());
  values.push_back(-std::numeric_limits<float>::infinity());
  values.push_back(std::numeric_limits<float>::quiet_NaN());
  int wrong = 0;
  for (float v : values) {
    const std::string want = ui::NumPrint(v);
    const std::string got = output::HpglNumber(v);
    // The count goes up on a mismatch alone, since && tests that first. Reports stop after ten,
    // but counting goes on for the final check.
    if (got != want && ++wrong <= 10) {
      ADD_FAILURE() << "value " << std::hexfloat << v << ": " << got << " instead of " << want;
    }
    // Whole values also go through the writer's integer path. The 2e9 limit keeps the cast inside
    // int32_t, where an out-of-range value would be undefined behaviour, and it shuts out the
    // infinities.
    if (!std::isnan(v) && v == std::trunc(v) && std::fabs(v) < 2e9f) {
      const int32_t n = static_cast<int32_t>(v);
      MemoryHost host;
      output::HpglWriter w(host);
      w.S(n).End();
      w.Flush();
      if (host.text != ui::NumPrint(n) + "\r\n" && ++wrong <= 10) {
        ADD_FAILURE() << "whole number " << n << ": " << host.text;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A line of stations 0, 10, ... with values on a straight line (the cubic
// through four points of a line is that line).
std::vector<Pt> Straight(int points, float step = 10.0f) {
  std::vector<Pt> pts;
  for (int i = 0; i < points; ++i) {
    const float s = static_cast<float>(i) * step;
    // Eleven points run from station 0 with reading 10 to station 100 with reading 60, which stays
    // inside the ranges OneLine sets. The inphase is a constant 1.
    pts.push_back({s, 10.0f + 0.5f * s, 1.0f});
  }
  return pts;
}

// Holds a store together with the settings made from it, so that a test can alter either one
// before it asks for the stream.
struct Small {
  store::SurveyStore s;
  output::PlotterSettings ps;
};

// One line in one panel with fixed ranges: stations 0..100, conductivity
// 0..100, inphase 0..10, tics 5/10.
std::unique_ptr<Small> OneLine(const std::vector<Pt>& points, char component = 'Q') {
  auto m = std::make_unique<Small>();
  store::ResetStore(m->s);
  outputtest::AddLine(m->s, "A", component, 'V', '1', points);
  // The first index is the panel and the second the line, both counted from 1.
  m->s.PanelMember[1][1] = 1;
  m->s.PanelCount = m->s.PanelTotal = 1;
  m->s.PlotComponentSel = component;
  m->s.PlotStationFrom = 0, m->s.PlotStationTo = 100;
  m->s.PlotCondFrom = 0, m->s.PlotCondTo = 100;
  m->s.PlotInphFrom = 0, m->s.PlotInphTo = 10;
  m->s.StationTicMinor = 5, m->s.StationTicMajor = 10;
  m->s.CondTicMinor = 5, m->s.CondTicMajor = 10;
  m->s.InphTicMinor = 1, m->s.InphTicMajor = 5;
  // Taken last, because FirstVisit reads the store. A caller that changes panels or ranges
  // afterwards can call it again, as AcrossZero does.
  m->ps = FirstVisit(m->s);
  return m;
}

// Lines of the stream that continue a pen-down command (they start with a
// number: smoothed points).
int PointLines(const std::string& text) {
  int n = 0;
  // A positive number is printed with a leading space and a negative one with its minus sign, so
  // the first character is enough to tell a point line from a command.
  for (const std::string& l : StreamLines(text)) n += !l.empty() && (l[0] == ' ' || l[0] == '-');
  return n;
}

// Collects the numbers of a line in order, skipping command letters and punctuation. A '-' or '.'
// must belong to a number, because stof throws when it finds nothing to convert.
std::vector<float> Numbers(const std::string& line) {
  std::vector<float> v;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '-' || line[i] == '.' || (line[i] >= '0' && line[i] <= '9')) {
      size_t used = 0;
      v.push_back(std::stof(line.substr(i), &used));
      // Moving on by what stof consumed keeps the digits of a fraction or an exponent from being
      // read as further numbers.
      i += used;
    } else {
      ++i;
    }
  }
  return v;
}

TEST(HpglCurve, SmoothingDrawsEveryIntervalOfAnEvenRunWithNPointsEach) {
  for (int n : {1, 4, 9}) {
    auto m = OneLine(Straight(6));  // 0..50, five intervals
    m->ps.Smoothing = static_cast<int16_t>(n);
    const std::string text = Stream(m->s, m->ps);
    EXPECT_EQ(PointLines(text), 5 * n) << "smoothing " << n;
    // The points lie on the straight line through the readings.
    const float x0 = m->ps.LeftMarginIn * 1016.0f;
    // Plotter units per station unit; the 100 is the width of the station range 0 to 100 set by
    // OneLine.
    const float xscale = m->ps.PlotWidthIn / 100.0f * 1016.0f;
    // Plotter Y grows upwards, so the top margin is taken off 7650 and the panel height is taken
    // off again to reach the bottom edge.
    const float ytop = 7650.0f - m->ps.TopMarginIn * 1016.0f;
    const float ph = m->ps.PanelHeightIn * 1016.0f;
    const float bottom = ytop - ph;
    for (const std::string& l : StreamLines(text)) {
      if (l.empty() || l[0] != ' ') continue;
      const std::vector<float> v = Numbers(l);
      ASSERT_EQ(v.size(), 2u) << l;
      // The plotted X is turned back into a station and the reading expected there into a Y. At
      // station 50 the reading is 35, which is 35 hundredths of the panel height above the bottom.
      const float station = (v[0] - x0) / xscale;
      EXPECT_NEAR(v[1], (10.0f + 0.5f * station) * ph / 100.0f + bottom, 0.05f) << l;
    }
  }
}

TEST(HpglCurve, SmoothingLeavesTheFirstIntervalOfAnUnevenRunUndrawn) {
  std::vector<Pt> pts = {{0, 10, 1}, {10, 15, 1}, {25, 22, 1}, {35, 27, 1}, {45, 32, 1},
                         {55, 37, 1}};
  auto m = OneLine(pts);
  m->ps.Smoothing = 4;
  // The steps are 10, 15, 10, 10 and 10. Four of the five intervals get 4 points each, 16 lines,
  // where an even run of the same length would give 20.
  EXPECT_EQ(PointLines(Stream(m->s, m->ps)), 4 * 4);
}

TEST(HpglCurve, SmoothingZeroDrawsEveryVisiblePointWithPa) {
  auto m = OneLine(Straight(11));
  m->s.PlotStationFrom = 20;  // points at 0 and 10 are not visible
  const std::string text = Stream(m->s, m->ps);
  int draws = 0, moves = 0;
  for (const std::string& l : StreamLines(text)) {
    if (l.rfind("PA", 0) != 0) continue;
    // A move ends in ",PD," because the pen goes down once it has arrived. A draw ends in a bare
    // comma, the pen being down already.
    if (l.size() > 4 && l.substr(l.size() - 4) == ",PD,") ++moves;
    if (l.back() == ',' && l.find("PD") == std::string::npos) ++draws;
  }
  EXPECT_EQ(moves, 1);
  // Nine points, 20 to 100, are visible: the first is the move and the other eight are draws.
  EXPECT_EQ(draws, 8);
}

TEST(HpglCurve, SkippedReadingLiftsThePenAndSmoothingLeavesItsWindowsOut) {
  std::vector<Pt> pts = Straight(11);
  pts[5].cond = store::kSkipped;
  {
    auto m = OneLine(pts);
    const std::string text = Stream(m->s, m->ps);
    const std::vector<std::string> lines = StreamLines(text);
    int pen_downs = 0;
    for (const std::string& l : lines) pen_downs += l.find(",PD,") != std::string::npos && l[0] == 'P' && l.find("PU;PA") == std::string::npos;
    // Two runs of the curve, each started with a move and pen down; the
    // length axis line is the third.
    EXPECT_GE(pen_downs, 2);
    // The pen is lifted on an output line of its own and the next line moves on to the reading
    // after the gap.
    EXPECT_NE(text.find("PU;\r\nPA"), std::string::npos);
  }
  {
    auto m = OneLine(pts);
    m->ps.Smoothing = 2;
    // The two intervals beside station 50 are left out; 30-40 is drawn with
    // 20-30 (the point after 40 is skipped) and 60-70 with 70-80 (the point
    // before 60 is).
    EXPECT_EQ(PointLines(Stream(m->s, m->ps)), 8 * 2);
  }
}

TEST(HpglCurve, AutoGapsLiftThePenAfterAStepMoreThanTwiceThePreviousOne) {
  struct Case {
    float jump;
    bool lifted;
  } cases[] = {{30, true}, {20, false}};
  for (const Case& c : cases) {
    // The steps are 10, 10, the jump, 10. A jump of 30 is more than 2 x 10 and lifts the pen; 20
    // is exactly twice and does not.
    std::vector<Pt> pts = {{0, 10, 1}, {10, 11, 1}, {20, 12, 1}, {20 + c.jump, 13, 1, 2},
                           {30 + c.jump, 14, 1}};
    auto m = OneLine(pts);
    m->s.PlotGaps = 2;
    const std::string text = Stream(m->s, m->ps);
    // The search stops where the curve is closed, because the closing command itself starts with
    // "PU;" and would count as a lift.
    const size_t curve_end = text.find("PU;LT;IW;");
    EXPECT_EQ(text.substr(0, curve_end).find("PU;") != std::string::npos, c.lifted)
        << "jump " << c.jump;
  }
}

TEST(HpglCurve, PensLineTypesAndWindowComeFromTheTables) {
  auto m = OneLine(Straight(4), 'B');
  m->s.PlotComponentSel = 'B';
  output::SetDefaultLineTypes(m->ps);  // V1: line type 7, pens 3 and 1
  // Set after the defaults, which would otherwise overwrite it. It gives the second curve of the
  // line its "LT 4.0;" while the first stays solid.
  m->ps.PlotterLineType[1][2] = 4;
  m->ps.CurveWindow = "10";
  const std::string text = Stream(m->s, m->ps);
  EXPECT_NE(text.find("SP 3 ;\r\nIW"), std::string::npos);   // solid: no LT
  EXPECT_NE(text.find("SP 1 ;\r\nLT 4.0;\r\nIW"), std::string::npos);
  const float ph = m->ps.PanelHeightIn * 1016.0f;
  // A window of "10" reaches a tenth of the panel height past the panel, so its lower edge lies at
  // the bottom minus ph * 0.1.
  EXPECT_NE(text.find(ui::NumPrint(7650.0f - m->ps.TopMarginIn * 1016.0f - ph - ph * 0.1f)),
            std::string::npos);
  // One line with component 'B' gives two curves, conductivity and inphase, and each is closed
  // separately.
  EXPECT_EQ(CountLinesStarting(text, "PU;LT;IW;"), 2);
}

TEST(HpglAxes, StationRangeAcrossZeroGetsTheZeroTicTwice) {
  auto m = OneLine({{10, 20, 1}, {20, 25, 1}, {30, 22, 1}});
  m->s.PlotStationFrom = -50, m->s.PlotStationTo = 50;
  const std::string text = Stream(m->s, m->ps);
  const float x0 = m->ps.LeftMarginIn * 1016.0f;
  // Station 0 lies 50 units right of the range start at -50, so it falls in the middle of the plot
  // width.
  const float x_zero = 50.0f * (m->ps.PlotWidthIn / 100.0f * 1016.0f) + x0;
  const std::string tic = "PA" + std::string(12, ' ') + ui::NumPrint(x_zero);
  int zero_tics = 0;
  for (const std::string& l : StreamLines(text)) zero_tics += l.rfind(tic, 0) == 0 && l.find("PD") != std::string::npos;
  EXPECT_EQ(zero_tics, 2);
  // 0, 5, ... 50 and 0, -5, ... -50: 22 tics, 12 of them large.
  int tics = 0;
  // This is compared exactly below, so it must come out as the same float that the printed
  // coordinate reads back as.
  const float axis = 7650.0f - m->ps.TopMarginIn * 1016.0f - m->ps.PanelHeightIn * 1016.0f;
  for (const std::string& l : StreamLines(text)) {
    const std::vector<float> v = Numbers(l);
    // A station tic is a vertical stroke from the axis: four numbers, equal X at both ends and the
    // first Y on the axis.
    tics += l.rfind("PA", 0) == 0 && v.size() == 4 && v[0] == v[2] && v[1] == axis;
  }
  EXPECT_EQ(tics, 22);
}

TEST(HpglAxes, ValueRangeBelowZeroGetsItsTicsFromZeroDown) {
  std::vector<Pt> pts = {{0, -20, 1}, {50, -12, 1}, {100, -18, 1}};
  auto m = OneLine(pts);
  m->s.PlotCondFrom = -30, m->s.PlotCondTo = -5;
  m->ps.AxisLevel = -30;
  const std::string text = Stream(m->s, m->ps);
  // Large tics at -10, -20 and -30 get labels; 0, where the walk starts,
  // lies above the range and gets no tic.
  for (const char* label : {";LB-10", ";LB-20", ";LB-30"}) {
    EXPECT_NE(text.find(label), std::string::npos) << label;
  }
  const float ph = m->ps.PanelHeightIn * 1016.0f;
  const float bottom = 7650.0f - m->ps.TopMarginIn * 1016.0f - ph;
  // The range is 25 wide, so -25 lies 5/25 of the panel height above the bottom. Zero would lie at
  // 30/25, over the top edge.
  EXPECT_NE(text.find(ui::NumPrint(5.0f * (ph / 25.0f) + bottom)), std::string::npos);  // -25
  EXPECT_EQ(text.find(ui::NumPrint(30.0f * (ph / 25.0f) + bottom)), std::string::npos);  // 0
}

TEST(HpglPanels, PanelWithEveryLineFilteredOutStillGetsFrameAxesAndNames) {
  auto m = OneLine(Straight(4));
  outputtest::AddLine(m->s, "HLINE", 'Q', 'H', '1', Straight(4));
  m->s.PanelMember[2][2] = 1;
  m->s.PanelCount = m->s.PanelTotal = 2;
  m->s.PlotModeSel = 'V';
  // Repeated because the settings made in OneLine were for a store with a single panel.
  m->ps = FirstVisit(m->s);
  const std::string text = Stream(m->s, m->ps);
  EXPECT_EQ(CountLinesStarting(text, "PU;LT;IW;"), 1);  // only line A is drawn
  EXPECT_NE(text.find(";LBHLINE\x03"), std::string::npos);
  EXPECT_EQ(CountLinesStarting(text, "SP1;"), 2);  // both frames
}

TEST(HpglPanels, NamesOfAPanelAreJoinedOnceEach) {
  auto m = OneLine(Straight(4));
  outputtest::AddLine(m->s, "B", 'Q', 'V', '1', Straight(4));
  outputtest::AddLine(m->s, "A", 'Q', 'H', '1', Straight(4));
  m->s.PanelMember[1][2] = m->s.PanelMember[1][3] = 1;
  // The third line has the same name as the first but another mode, and the name still appears
  // once. The \x03 is the character that ends an HPGL label.
  EXPECT_NE(Stream(m->s, m->ps).find(";LBA & B\x03"), std::string::npos);
}

TEST(HpglTitle, LongTitleGetsSmallerLettersAndNoRoomGivesTheMessage) {
  auto m = OneLine(Straight(4));
  m->ps.Title = std::string(100, 'T');  // 9 x 2.54 / 100 cm per character
  MemoryHost host;
  const std::string text = Stream(m->s, m->ps, &host);
  const float h = 9.0f * 2.54f / 100.0f;
  // For 100 letters h is 0.2286 cm, and the letter width given to SI is 0.67 of it, about 0.153
  // cm.
  EXPECT_NE(text.find("SI" + std::string(12, ' ') + ui::NumPrint(h * 0.67f)), std::string::npos);
  EXPECT_EQ(host.no_room, 0);
  // Subtracting a plot with fresh settings leaves the moves of the title: 100 letters, each placed
  // by its own PA.
  EXPECT_EQ(CountLinesStarting(text, "PA") - CountLinesStarting(Stream(m->s, FirstVisit(m->s)), "PA"),
            100);

  m->ps.Title = "SHORT";
  m->ps.TopMarginIn = 0;  // the title would be above the paper
  const std::string none = Stream(m->s, m->ps, &host);
  // The same host served the first plot, where the count stayed 0, so this 1 comes from the
  // second.
  EXPECT_EQ(host.no_room, 1);
  // Letters are separate labels, so the missing "S" shows that SHORT was not begun. The bare SI,
  // which restores the default letter size, is still written.
  EXPECT_EQ(none.find(";LBS\x03"), std::string::npos);
  EXPECT_NE(none.find("SI;\r\n"), std::string::npos);
}

TEST(HpglPlot, EscStopsAtOnceAndThePlotStillEndsWithPenHome) {
  auto s = DemoStore();
  const output::PlotterSettings ps = FirstVisit(*s);
  const std::string whole = Stream(*s, ps);
  MemoryHost host;
  host.esc_after = 3;
  EXPECT_EQ(output::WriteHpglPlot(*s, ps, s->PlotGaps, host), output::PlotEnd::kStopped);
  // A stopped plot does not put the pen away by itself; the caller has to write the end.
  output::WriteHpglEnd(host, true);
  EXPECT_LT(host.text.size(), whole.size() / 4);
  // The closing line is 14 characters long, counting CR and LF.
  EXPECT_EQ(host.text.substr(host.text.size() - 14), "PA 0,0; SP0;\r\n");
  EXPECT_EQ(whole.substr(whole.size() - 14), "PA 0,0; SP0;\r\n");
}

TEST(HpglPlot, BufferWaitComesBeforeCommandLinesButNotPointLines) {
  auto m = OneLine(Straight(11));
  m->ps.Smoothing = 3;
  MemoryHost host;
  Stream(m->s, m->ps, &host);
  // SP, the first move, the pen lifted at the last station, PU;LT;IW; of
  // the curve, the frame's SP1; and the closing line: six waits, none for
  // the 30 smoothed points.
  EXPECT_EQ(host.waits, 6);
}

// ---- whole plots against golden files

struct GoldenCase {
  const char* name;
  // A function and not a finished plot, so the store is built when its test runs and not while the
  // table is initialised.
  std::function<std::unique_ptr<Small>()> make;
};

std::unique_ptr<Small> Demo(std::function<void(Small&)> change) {
  auto m = std::make_unique<Small>();
  m->s = *DemoStore();
  m->ps = FirstVisit(m->s);
  // Applied after FirstVisit, so that the case's own settings are not replaced by the fresh ones.
  change(*m);
  return m;
}

// Stations -50..50, conductivity below 0, comments and markers.
std::unique_ptr<Small> AcrossZero(std::function<void(Small&)> change) {
  std::vector<Pt> pts;
  for (int i = 0; i <= 20; ++i) {
    const float s = -50.0f + 5.0f * static_cast<float>(i);
    const float u = s / 15.0f;
    // Both readings are bell curves around station 0. Conductivity rises from about -23.8 at the
    // ends to -10, and inphase from about 0.67 to 2.5, inside the ranges set below.
    Pt p{s, -25.0f + 15.0f / (1.0f + u * u), 0.5f + 2.0f / (1.0f + u * u)};
    // These are stations -20 and 20; the comment entries two lines down follow stations -30 and
    // 10.
    if (i == 6 || i == 14) p.flag = 1;
    pts.push_back(p);
    if (i == 4 || i == 12) pts.push_back({0, 0, 0, -1});
  }
  auto m = OneLine(pts, 'B');
  m->s.PlotComponentSel = 'B';
  m->s.PlotStationFrom = -50, m->s.PlotStationTo = 50;
  m->s.PlotCondFrom = -30, m->s.PlotCondTo = -5;
  m->s.CondTicMinor = 1, m->s.CondTicMajor = 5;
  m->s.PlotInphFrom = 0, m->s.PlotInphTo = 3;
  m->s.InphTicMinor = .1f, m->s.InphTicMajor = 1;
  // OneLine made its settings for other ranges and tics, so they are made anew here before the
  // case changes them.
  m->ps = FirstVisit(m->s);
  change(*m);
  return m;
}

const GoldenCase kGolden[] = {
    {"demo_smooth0.plt", [] { return Demo([](Small&) {}); }},
    {"demo_smooth4.plt",
     [] {
       return Demo([](Small& m) {
         m.ps.Smoothing = 4;
         m.ps.Comments = "P";
         m.ps.Markers = 1;
         m.ps.Title = "SITE 1, VERTICAL DIPOLES";
         m.ps.LengthUnit = "m";
       });
     }},
    {"across_zero_above.plt",
     [] {
       return AcrossZero([](Small& m) {
         m.ps.Comments = "P";
         m.ps.Markers = 1;
         m.ps.PanelBox = "Y";
         m.ps.ProfileNames = "O";
         m.ps.CurveWindow = "10";
         // 13 + 80 = 93 characters, long enough to exercise the smaller letters.
         m.ps.Title = std::string("A LONG TITLE ") + std::string(80, '=');
       });
     }},
    {"across_zero_below.plt",
     [] {
       return AcrossZero([](Small& m) {
         m.ps.Comments = "p";
         m.ps.Markers = -1;
         m.ps.LabelsPos = "I";
         m.ps.Smoothing = 4;
         m.ps.TitlePos = "B";
         m.ps.Title = "BELOW";
         m.s.GridLines = 'B';
       });
     }},
    {"title_no_room.plt",
     [] {
       return AcrossZero([](Small& m) {
         m.ps.Title = "NO ROOM";
         m.ps.TopMarginIn = 0;
       });
     }},
};

class HpglGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(HpglGolden, StreamIsTheGoldenFileAndHp2xxRendersIt) {
  auto m = GetParam().make();
  const std::string text = Stream(m->s, m->ps);
  const std::string path = GoldenPath(GetParam().name);
  testcommon::ExpectGoldenBytes(path, text);
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's picture.
  const std::string png = (std::filesystem::temp_directory_path() /
                           (std::string("korvel-hp2xx-") + std::to_string(::getpid()) + ".png"))
                              .string();
  // The file rendered is the golden one on disk, which matches the stream just written when the
  // comparison above holds.
  const Hp2xxResult r = RenderWithHp2xx(path, png);
  EXPECT_EQ(r.status, 0) << r.messages;
  // The first letter is left off so that both "Error" and "error" are found; the checks below do
  // the same.
  EXPECT_EQ(r.messages.find("rror"), std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find("arning"), std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find("llegal"), std::string::npos) << r.messages;
  EXPECT_EQ(r.messages.find("nknown"), std::string::npos) << r.messages;
  EXPECT_TRUE(std::filesystem::exists(png));
  std::filesystem::remove(png);
  std::filesystem::remove(png + ".stderr");
}

INSTANTIATE_TEST_SUITE_P(Plots, HpglGolden, ::testing::ValuesIn(kGolden),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so "demo_smooth0.plt" is cut to "demo_smooth0".
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
}  // namespace plottertest
