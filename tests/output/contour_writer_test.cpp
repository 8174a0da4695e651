// The contour package files: data lines, GEOSOFT headers and the five survey
// geometries, as pure functions of the store.
#include "output/contour_writer.h"

#include <array>
#include <map>
#include <set>

#include "output_fixture.h"

namespace outputtest {
namespace {

using output::ContourFormat;
using output::ContourSettings;

// Canned answers by line name; a line not named in `write` is declined.
class Answers : public output::LineQuestions {
 public:
  std::set<std::string> write;
  std::map<std::string, std::array<float, 4>> points;
  std::map<std::string, float> numbers;
  std::map<std::string, float> coordinates;  // absent: the line is omitted
  std::vector<std::string> begun;

  explicit Answers(const store::SurveyStore& s) : s_(s) {}
  void Begin(const store::SurveyStore& s, int line) override { begun.push_back(s.Line[line].LineName); }
  bool WriteLine(int line) override { return write.count(Name(line)) > 0; }
  void Points(int line, float& x0, float& y0, float& x1, float& y1) override {
    const auto& p = points.at(Name(line));
    x0 = p[0], y0 = p[1], x1 = p[2], y1 = p[3];
  }
  float LineNumber(int line, float x0) override {
    auto it = numbers.find(Name(line));
    return it == numbers.end() ? x0 : it->second;
  }
  bool CrossCoordinate(int line, float& c) override {
    auto it = coordinates.find(Name(line));
    if (it == coordinates.end()) return false;
    c = it->second;
    return true;
  }

 private:
  std::string Name(int line) const { return s_.Line[line].LineName; }
  const store::SurveyStore& s_;
};

struct Written {
  std::string text;
  int points = 0;
};

Written Write(const store::SurveyStore& s, const ContourSettings& settings, float running,
              Answers& answers) {
  Written w;
  w.points = output::WriteContourLines(s, settings, running, answers,
                                       [&](std::string_view t) { w.text += t; });
  return w;
}

TEST(ContourText, DataLinesAndHeaders) {
  // 11-character fields, three decimals, a "0" before the point, the sign
  // next to the first digit; CR LF.
  EXPECT_EQ(output::ContourDataLine(1250, 300.5f, 12.34f, -1.2f),
            "   1250.000    300.500     12.340     -1.200\r\n");
  EXPECT_EQ(output::ContourDataLine(-0.25f, 0, 7000), "     -0.250      0.000   7000.000\r\n");
  // Too wide: "%" and the whole number, the line grows.
  EXPECT_EQ(output::ContourDataLine(123456784.0f, 1, 2), "%123456784.000      1.000      2.000\r\n");
  EXPECT_EQ(output::GeosoftLineHeader(100), "LINE  100 \r\n");
  EXPECT_EQ(output::GeosoftLineHeader(-12.5f), "LINE -12.5 \r\n");
}

TEST(ContourText, LineCoordinateFromNamesOrInterval) {
  float running = 0;
  struct Case {
    const char* name;
    float coordinate;
  };
  for (const Case& c : {Case{"100", 100}, Case{"100N", 100}, Case{"L100", 0}, Case{"-25.5W", -25.5f}}) {
    EXPECT_EQ(output::NextLineCoordinate(running, 0, c.name), c.coordinate) << c.name;
  }
  running = 100 - 25.0f;  // first line 100, interval 25
  for (float want : {100.0f, 125.0f, 150.0f}) EXPECT_EQ(output::NextLineCoordinate(running, 25, "L9"), want);
}

// Lines left out by mode, orientation or the Yes/No answer do not move the
// running coordinate on.
TEST(ContourText, OnlyWrittenLinesAdvanceTheCoordinate) {
  store::SurveyStore s;
  AddLine(s, "A", 'Q', 'V', '1', {{0, 10, 0, 0}});
  AddLine(s, "H", 'Q', 'H', '1', {{0, 10, 0, 0}});
  AddLine(s, "O2", 'Q', 'V', '2', {{0, 10, 0, 0}});
  AddLine(s, "NO", 'Q', 'V', '1', {{0, 10, 0, 0}});
  AddLine(s, "D", 'Q', 'V', '1', {{0, 10, 0, 0}});
  Answers a(s);
  a.write = {"A", "D"};
  ContourSettings set;
  set.format = ContourFormat::kGeneric;
  set.component = 'Q';
  set.geometry = output::kAlongXInterval;
  set.interval = 25;
  const Written w = Write(s, set, 100 - 25.0f, a);
  EXPECT_EQ(w.text, "      0.000    100.000     10.000\r\n      0.000    125.000     10.000\r\n");
  EXPECT_EQ(a.begun, (std::vector<std::string>{"A", "NO", "D"}));  // only mode V, orientation 1
}

TEST(ContourText, PointsThatAreNotWritten) {
  store::SurveyStore s;
  AddLine(s, "5", 'B', 'V', '1',
          {{0, 7000, 1, 0}, {5, 7000.5f, 2, 0}, {10, 0, 0, -1}, {15, 3, 8000, 2}});
  ContourSettings set;
  set.format = ContourFormat::kGeosoft;
  set.geometry = output::kAlongYInterval;  // X from the name, 5
  set.all_lines = true;
  Answers a(s);
  // Conductivity (and both): 7000 is a reading, 7000.5 is not, comment
  // entries never are; for both, the inphase is not looked at.
  for (char component : {'Q', 'B'}) {
    set.component = component;
    const Written w = Write(s, set, 0, a);
    EXPECT_EQ(w.points, 2) << component;
  }
  EXPECT_EQ(Write(s, set, 0, a).text,
            "LINE  5 \r\n"
            "      5.000      0.000   7000.000      1.000\r\n"
            "      5.000     15.000      3.000   8000.000\r\n");
  // Inphase: its own value decides; the header comes even with no point.
  set.component = 'I';
  s.Point[1].Inph = 8000;
  s.Point[2].Inph = 9000;
  s.Point[4].Inph = 8000;
  const Written w = Write(s, set, 0, a);
  EXPECT_EQ(w.points, 0);
  EXPECT_EQ(w.text, "LINE  5 \r\n");
}

TEST(ContourText, ArbitraryGeometry) {
  store::SurveyStore s;
  AddLine(s, "DOWN", 'Q', 'V', '1', {{100, 1, 0, 0}, {90, 2, 0, 0}, {80, 3, 0, 0}});
  AddLine(s, "SAME", 'Q', 'V', '1', {{0, 1, 0, 0}});
  AddLine(s, "DIAG", 'Q', 'V', '1', {{0, 1, 0, 0}, {5, 2, 0, 0}});
  Answers a(s);
  a.write = {"DOWN", "SAME", "DIAG"};
  a.points["DOWN"] = {0, 0, 10, 0};
  a.points["SAME"] = {7, 7, 7, 7};  // no direction: left out, not even a header
  a.points["DIAG"] = {1, 2, 4, 6};  // a 3-4-5 triangle
  a.numbers["DIAG"] = 33;
  ContourSettings set;
  set.component = 'Q';
  set.geometry = output::kArbitrary;
  const Written w = Write(s, set, 0, a);
  EXPECT_EQ(w.points, 5);
  // Falling stations still run from the initial point towards the further
  // one; the GEOSOFT line number is X0 unless another was typed.
  EXPECT_EQ(w.text,
            "LINE  0 \r\n"
            "      0.000      0.000      1.000\r\n"
            "     10.000      0.000      2.000\r\n"
            "     20.000      0.000      3.000\r\n"
            "LINE  33 \r\n"
            "      1.000      2.000      1.000\r\n"
            "      4.000      6.000      2.000\r\n");
}

// What the map is drawn from: every point written is heard of once, with
// the X and Y of its data line; comment markers, skipped readings and lines
// left out are not.
TEST(ContourText, PlacedPointsAreTheDataLinesWritten) {
  store::SurveyStore s;
  AddLine(s, "100", 'B', 'V', '1', {{0, 1, 0.5f, 0}, {10, 10001, 10001, -1}, {20, 8000, 8000, 0}, {30, 4, 0.25f, 0}});
  AddLine(s, "OUT", 'B', 'V', '1', {{0, 9, 9, 0}});
  AddLine(s, "HORIZ", 'B', 'H', '1', {{0, 9, 9, 0}});
  AddLine(s, "150", 'B', 'V', '1', {{5, 2, -1.5f, 0}});
  Answers a(s);
  a.write = {"100", "150", "HORIZ"};
  ContourSettings set;
  set.format = ContourFormat::kGeneric;
  set.component = 'B';
  set.geometry = output::kAlongXInterval;
  set.interval = 25;
  float running = 75;
  std::string text, expected;
  std::vector<int> lines;
  const int n = output::WriteContourLines(
      s, set, running, a, [&](std::string_view t) { text += t; },
      [&](int line, float x, float y, const store::SurveyPoint& pt) {
        lines.push_back(line);
        expected += output::ContourDataLine(x, y, pt.Cond, pt.Inph);
      });
  EXPECT_EQ(n, 3);
  EXPECT_EQ(lines, (std::vector<int>{1, 1, 4}));
  EXPECT_EQ(text, expected);
  EXPECT_EQ(text,
            "      0.000    100.000      1.000      0.500\r\n"
            "     30.000    100.000      4.000      0.250\r\n"
            "      5.000    125.000      2.000     -1.500\r\n");
}

TEST(ContourText, TypedCoordinates) {
  store::SurveyStore s;
  AddLine(s, "A", 'I', 'V', '1', {{0, 1, -0.5f, 0}});
  AddLine(s, "B", 'I', 'V', '1', {{0, 1, 0.5f, 0}});
  Answers a(s);
  a.coordinates["B"] = -40;  // A is omitted with an empty answer
  ContourSettings set;
  set.format = ContourFormat::kSurfer;
  set.component = 'I';
  set.all_lines = true;
  set.geometry = output::kAlongXTyped;
  EXPECT_EQ(Write(s, set, 0, a).text, "      0.000    -40.000      0.500\r\n");
  set.geometry = output::kAlongYTyped;
  EXPECT_EQ(Write(s, set, 0, a).text, "    -40.000      0.000      0.500\r\n");
}

// Lines along X or Y write their cross coordinate's field once a line and
// copy it: the text against the data lines formed one by one, for
// coordinates of every kind of field (rounding to zero, negative, seven
// digits, too wide for the field, far too wide) and each component.
TEST(ContourText, CrossFieldOnceALineAsEachDataLine) {
  store::SurveyStore s;
  AddLine(s, "A", 'B', 'V', '1', {{0, 1, -0.5f, 0}, {12.5f, 8000, 2, 0}, {-25, 33.3333f, 0.0005f, 1}, {1e8f, 4, -7, 0}});
  const float coordinates[] = {0, -0.0004f, 25.5f, -1234567, 9999999, -9999999, 1e9f, -3e38f, 3e38f, 1e-30f};
  for (int geometry : {output::kAlongXTyped, output::kAlongYTyped}) {
    for (char component : {'B', 'Q', 'I'}) {
      for (float c : coordinates) {
        Answers a(s);
        a.coordinates["A"] = c;
        ContourSettings set;
        set.format = ContourFormat::kGeneric;
        set.component = component;
        set.all_lines = true;
        set.geometry = geometry;
        std::string expected;
        for (int p = s.Line[1].LinePointRange[1]; p <= s.Line[1].LinePointRange[2]; ++p) {
          const store::SurveyPoint& pt = s.Point[p];
          const float reading = component == 'I' ? pt.Inph : pt.Cond;
          if (pt.PointFlag == store::kCommentMarkerFlag || reading > store::kSkippedAbove) continue;
          const float x = geometry == output::kAlongXTyped ? pt.Station : c;
          const float y = geometry == output::kAlongXTyped ? c : pt.Station;
          expected += component == 'B' ? output::ContourDataLine(x, y, pt.Cond, pt.Inph)
                                       : output::ContourDataLine(x, y, reading);
        }
        EXPECT_EQ(Write(s, set, 0, a).text, expected) << geometry << " " << component << " " << c;
      }
    }
  }
}

// Golden files from the demo survey: lines L000N (comments, markers) and
// L150N (skipped readings) of SITE1, in the three formats and the five
// geometries.
class ContourGolden : public ::testing::TestWithParam<std::tuple<char, int>> {};

TEST_P(ContourGolden, DemoSurvey) {
  const auto [format, geometry] = GetParam();
  static store::SurveyStore* s = [] {
    auto* store = new store::SurveyStore;
    store::LoaderState state;
    LoadDemo(*store, state, "SITE1.R17");
    return store;
  }();
  ASSERT_EQ(s->LineCount, 8);
  Answers a(*s);
  a.write = {"L000N", "L150N"};
  a.coordinates = {{"L000N", 0}, {"L150N", 150}};
  if (geometry == output::kAlongYTyped) a.coordinates = {{"L000N", 1000}, {"L150N", 1150}};
  a.points["L000N"] = {500, 0, 500, 200};  // along Y from (500, 0)
  a.points["L150N"] = {0, 150, 200, 300};  // north-east
  a.numbers["L150N"] = 150;

  ContourSettings set;
  set.format = static_cast<ContourFormat>(format);
  set.component = format == 'A' ? 'Q' : format == 'S' ? 'I' : 'B';
  set.geometry = geometry;
  float running = 0;
  if (geometry == output::kAlongXInterval) {
    set.interval = 25;  // first line at Y = 0
    running = 0 - 25.0f;
  } else if (geometry == output::kAlongYInterval) {
    set.interval = -25;  // first line at X = 175
    running = 175 + 25.0f;
  }
  const Written w = Write(*s, set, running, a);
  EXPECT_GT(w.points, 60);
  const char* stem = format == 'A' ? "generic" : format == 'S' ? "surfer" : "geosoft";
  const char* ext = format == 'A' ? "txt" : format == 'S' ? "dat" : "xyz";
  ExpectGolden(std::string(stem) + "_geometry" + std::to_string(geometry) + "." + ext, w.text);
}

INSTANTIATE_TEST_SUITE_P(FormatsAndGeometries, ContourGolden,
                         ::testing::Combine(::testing::Values('A', 'S', 'G'),
                                            ::testing::Range(1, 6)));

}  // namespace
}  // namespace outputtest
