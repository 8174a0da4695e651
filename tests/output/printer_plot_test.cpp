// The printer raster plot: geometry, bands, feeding, title, names, curves,
// labels, comment marks; whole streams of the demo survey as golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "drawing/drawing_rules.h"
#include "output/printer_plot.h"
#include "output/printer_preview.h"
#include "output/printer_settings.h"
#include "output_fixture.h"
#include "platform/errors.h"
#include "platform/parallel.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "printer_fixture.h"

namespace {

using output::BandRaster;
using output::CommentColumns;
using output::CurveSamples;
using output::kNoSample;
using printertest::AddLine;
using printertest::Bands;
using printertest::DotAt;
using printertest::EightInch;
using printertest::PlotRanges;
using printertest::Stream;
using testcommon::Pt;

const std::string kEsc = "\x1b";

class PrinterPlot : public ::testing::Test {
 protected:
  std::unique_ptr<store::SurveyStore> store_ = std::make_unique<store::SurveyStore>();
  store::SurveyStore& S() { return *store_; }
};

TEST_F(PrinterPlot, EightInchPlotOnEightInchPaperSendsNineHundredAndSixtyColumns) {
  PlotRanges(S());
  AddLine(S(), "L1", 'Q', {{0, 50}, {96, 50}});
  const output::PrinterGeometry g = output::ComputePrinterGeometry(S(), EightInch());
  EXPECT_EQ(g.x0, 1);
  EXPECT_EQ(g.x1, 960);  // 961 limited to the line's 960 dots
  EXPECT_EQ(g.sent, 960);
  const std::string bytes = Stream(S(), EightInch());
  EXPECT_NE(bytes.find(kEsc + "L" + std::string(1, char(192)) + std::string(1, char(3))),
            std::string::npos);
  const std::vector<std::string> bands = Bands(bytes);
  // Rows to print: the panel's 73 rows and the length labels under the axis.
  ASSERT_FALSE(bands.empty());
  for (const std::string& b : bands) EXPECT_EQ(b.size(), 960u);
}

TEST(PrinterBand, ColumnOfWeightsEightFourAndOneIsSentAsFifteenButCountBytesAsTheyAre) {
  BandRaster band;
  band.Clear(1);
  for (int row : {5, 6, 8}) band.SetDot(1, row);
  band.SetDot(1, 8);  // a dot is never added twice
  EXPECT_EQ(band.Byte(1), 13);
  std::string bytes;
  output::AppendBandBytes(band, 269, bytes);  // 269 = 13 + 256
  ASSERT_EQ(bytes.size(), 4u + 269u + 2u);
  EXPECT_EQ(bytes.substr(0, 4), kEsc + "L" + std::string(1, char(13)) + std::string(1, char(1)));
  EXPECT_EQ(bytes[4], char(15));
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

TEST_F(PrinterPlot, CountByteOfThirteenKeepsEveryBandWhole) {
  PlotRanges(S());
  AddLine(S(), "L1", 'Q', {{0, 10}, {96, 90}});
  output::PrinterPlotSettings set = EightInch();
  set.plot_width = 230.0f / 120.0f;  // X1 = 231, K = 269
  set.paper_width = 3;
  const output::PrinterGeometry g = output::ComputePrinterGeometry(S(), set);
  ASSERT_EQ(g.sent, 269);
  const std::vector<std::string> bands = Bands(Stream(S(), set));
  // Rows 1-81: the axis at row 73 (level 0), the length labels from row 75.
  EXPECT_EQ(bands.size(), 11u);
  for (const std::string& b : bands) EXPECT_EQ(b.size(), 269u);
}

TEST_F(PrinterPlot, SetUpAndTopMarginOfOneAndAHalfInchesInBothFamilies) {
  PlotRanges(S());
  AddLine(S(), "L1", 'Q', {{0, 50}, {96, 50}});
  struct Case {
    char family;
    std::string spacing_tail;  // what follows each ESC "A" n
  };
  for (const Case& c : {Case{'E', ""}, Case{'I', kEsc + "2"}}) {
    SCOPED_TRACE(c.family);
    output::PrinterPlotSettings set = EightInch();
    set.family = c.family;
    set.top_margin = 1.5f;
    auto a = [&](int n) { return kEsc + "A" + std::string(1, char(n)) + c.spacing_tail; };
    const std::string want = kEsc + "O" + a(8) + a(72) + "\n" + a(36) + "\n" + a(8) + kEsc + "L";
    EXPECT_EQ(Stream(S(), set).substr(0, want.size()), want);
  }
  // A margin of one dot row feeds nothing.
  output::PrinterPlotSettings set = EightInch();
  set.top_margin = 1.0f / 72.0f;
  EXPECT_EQ(Stream(S(), set).substr(0, 7), kEsc + "O" + kEsc + "A" + char(8) + kEsc + "L");
}

TEST_F(PrinterPlot, TitleLineByLengthCentringSizeAndPosition) {
  PlotRanges(S());
  AddLine(S(), "L1", 'Q', {{0, 50}, {96, 50}});
  const std::string t75(75, 'T');
  struct Case {
    std::string title;
    char position, centring, size;
    std::string want;  // the bytes of the title
  };
  const std::string setup = kEsc + "O" + kEsc + "A" + char(8);
  const Case cases[] = {
      // 75 characters: condensed on 132 columns, (132 - 75) / 2 = 28.5 -> 28.
      {t75, 'T', 'P', 'N', "\x0f" + std::string(28, ' ') + t75 + "\r\n\n\x12"},
      {"SITE", 'T', 'P', 'N', "\x12" + std::string(38, ' ') + "SITE\r\n\n\x12"},
      {"SITE", 'T', 'P', 'C', "\x0f" + std::string(38, ' ') + "SITE\r\n\n\x12"},
      // Axes: ((8 - 4 / 10) / 2 + 0) x 10 = 38.
      {"SITE", 'T', 'A', 'N', "\x12" + std::string(38, ' ') + "SITE\r\n\n\x12"},
      {"SITE", 'T', 'R', 'N', "\x12" + std::string(75, ' ') + "SITE\r\n\n\x12"},
      {"SITE", 'T', 'L', 'N', "\x12 SITE\r\n\n\x12"},
      {"SITE", 'B', 'L', 'N', "\x12\n SITE\r\n\x12"},
      {std::string(140, 'x'), 'T', 'L', 'N', "\x0f " + std::string(130, 'x') + "\r\n\n\x12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.substr(0, 10) + " " + c.position + c.centring + c.size);
    output::PrinterPlotSettings set = EightInch();
    set.title = c.title;
    set.title_position = c.position;
    set.title_centring = c.centring;
    set.title_size = c.size;
    const std::string bytes = Stream(S(), set);
    if (c.position == 'T') {
      EXPECT_EQ(bytes.substr(setup.size(), c.want.size()), c.want);
    } else {
      EXPECT_EQ(bytes.substr(bytes.size() - c.want.size()), c.want);
    }
  }
  // An empty title prints nothing.
  output::PrinterPlotSettings set = EightInch();
  set.title_position = 'T';
  EXPECT_EQ(Stream(S(), set).substr(setup.size(), 2), kEsc + "L");
}

TEST_F(PrinterPlot, FiveEligibleCurvesInAPanelPrintFourAndNameThemOnTheNamesLine) {
  PlotRanges(S());
  for (int i = 1; i <= 5; ++i)
    AddLine(S(), "L" + std::to_string(i), 'Q', {{0, 10.0f * i}, {96, 10.0f * i}});
  output::PrinterPlotSettings set = EightInch();
  set.line_names = true;
  const std::string bytes = Stream(S(), set);
  const std::string names = "L1(V), L2(V), L3(V), L4(V)";
  // ((8 - 26 / 17.1) / 2 + 0) x 17.1 = 55.4 -> 55 blanks, CR without LF.
  EXPECT_NE(bytes.find("\x0f" + std::string(55, ' ') + names + "\r\x12" + kEsc + "L"),
            std::string::npos);
  const std::vector<std::string> bands = Bands(bytes);
  // Curve k lies at value 10 k: row CINT((100 - 10 k) x 0.01 x 72) + 1.
  for (int k = 1; k <= 5; ++k) {
    const int row = drawing::Nearest((100.0f - 10.0f * k) * 0.01f * 72.0f) + 1;
    EXPECT_EQ(DotAt(bands, 481, row), k <= 4) << "curve " << k;
  }
}

TEST_F(PrinterPlot, NamesWiderThanTheRoomLeftOfThePlotStartAtTheLeftEdge) {
  PlotRanges(S());
  AddLine(S(), "LONGNAME", 'Q', {{0, 50}, {96, 50}});
  AddLine(S(), "NAME2", 'Q', {{0, 50}, {96, 50}});
  output::PrinterPlotSettings set = EightInch();
  set.plot_width = 0.5f;  // ((0.5 - 19 / 17.1) / 2) x 17.1 is below 0
  set.line_names = true;
  EXPECT_NE(Stream(S(), set).find("\x0f" "LONGNAME(V), NAME2(V)\r\x12"), std::string::npos);
}

TEST_F(PrinterPlot, EmptyNamesLineIsLeftOut) {
  PlotRanges(S(), 'B');
  AddLine(S(), "INPH", 'I', {{0, 0, 5}, {96, 0, 5}});  // with both, inphase curves add no name
  output::PrinterPlotSettings set = EightInch();
  set.line_names = true;
  EXPECT_EQ(Stream(S(), set).find('\x0f'), std::string::npos);
}

TEST_F(PrinterPlot, GapFeedBetweenPanelsAndNothingAfterTheLast) {
  PlotRanges(S());
  AddLine(S(), "A", 'Q', {{0, 50}, {96, 50}}, 1);
  AddLine(S(), "B", 'Q', {{0, 50}, {96, 50}}, 2);
  output::PrinterPlotSettings set = EightInch();
  set.gap = 0.5f;  // 36 dots - 14 = 22
  const std::string bytes = Stream(S(), set);
  const std::string feed = "\r\n" + kEsc + "A" + char(22) + "\n" + kEsc + "A" + char(8) + kEsc + "L";
  const size_t at = bytes.find(feed);
  EXPECT_NE(at, std::string::npos);
  EXPECT_EQ(bytes.find(feed, at + 1), std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
}

// ---- curves

class SampleCurveTest : public PrinterPlot {
 protected:
  void SetUp() override { PlotRanges(S()); }
  CurveSamples Sample(int line, CommentColumns* comments = nullptr) {
    CurveSamples samples;
    samples.fill(123.0f);
    CommentColumns own;
    const output::PrinterGeometry g = output::ComputePrinterGeometry(S(), EightInch());
    output::SampleCurve(S(), line, false, 100.0f, g, samples, comments ? *comments : own);
    return samples;
  }
};

TEST_F(SampleCurveTest, JoinsPointsColumnByColumnBetweenTheirValues) {
  const int line = AddLine(S(), "L", 'Q', {{10, 50}, {20, 60}});  // columns 101 and 201
  const CurveSamples c = Sample(line);
  EXPECT_EQ(c[100], kNoSample);
  EXPECT_FLOAT_EQ(c[101], 50.0f);
  EXPECT_FLOAT_EQ(c[151], 45.0f);
  EXPECT_FLOAT_EQ(c[201], 40.0f);
  EXPECT_EQ(c[202], kNoSample);
}

TEST_F(SampleCurveTest, DecreasingStationsAreSampledTowardsLowerColumns) {
  const int line = AddLine(S(), "L", 'Q', {{20, 60}, {10, 50}});
  const CurveSamples c = Sample(line);
  EXPECT_FLOAT_EQ(c[201], 40.0f);
  EXPECT_FLOAT_EQ(c[151], 45.0f);
  EXPECT_FLOAT_EQ(c[101], 50.0f);
}

TEST_F(SampleCurveTest, FlagTwoBreaksTheCurveAndFlagThreeDoesNot) {
  for (int16_t flag : {2, 3}) {
    SCOPED_TRACE(flag);
    store_ = std::make_unique<store::SurveyStore>();
    PlotRanges(S());
    const int line = AddLine(S(), "L", 'Q', {{10, 50}, {20, 50}, {30, 50, 0, flag}, {40, 50}});
    const CurveSamples c = Sample(line);
    EXPECT_EQ(c[251] != kNoSample, flag == 3);
    EXPECT_FLOAT_EQ(c[301], 50.0f);
    EXPECT_FLOAT_EQ(c[351], 50.0f);
  }
}

TEST_F(SampleCurveTest, PointOneColumnAwayIsPassedOverAndItsValueStartsTheNextJoin) {
  // Columns 101, 102 (passed over, value 80) and 111.
  const int line = AddLine(S(), "L", 'Q', {{10, 50}, {10.1f, 80}, {11, 90}});
  const CurveSamples c = Sample(line);
  EXPECT_FLOAT_EQ(c[101], 50.0f);
  EXPECT_FLOAT_EQ(c[102], 100.0f - (80.0f + 1.0f * (90.0f - 80.0f) / 10.0f));
  EXPECT_FLOAT_EQ(c[111], 10.0f);
}

TEST_F(SampleCurveTest, SkippedReadingEndsTheRunEvenBesideTheLastSample) {
  const int line = AddLine(S(), "L", 'Q', {{10, 50}, {10.1f, 8000}, {20, 50}, {30, 60}});
  const CurveSamples c = Sample(line);
  EXPECT_FLOAT_EQ(c[101], 50.0f);
  // Not joined towards 8000: the run starts again at station 20.
  EXPECT_EQ(c[151], kNoSample);
  EXPECT_FLOAT_EQ(c[201], 50.0f);
  EXPECT_FLOAT_EQ(c[251], 45.0f);
}

TEST_F(SampleCurveTest, StationsOutsideThePlotRangeAreLeftOut) {
  S().PlotStationFrom = 20;
  S().PlotStationTo = 116;  // column = 10 (s - 20) + 1
  const int line = AddLine(S(), "L", 'Q', {{0, 50}, {10, 50}, {30, 50}, {40, 70}});
  const CurveSamples c = Sample(line);
  EXPECT_EQ(c[1], kNoSample);
  EXPECT_FLOAT_EQ(c[101], 50.0f);
  EXPECT_FLOAT_EQ(c[201], 30.0f);
}

TEST_F(SampleCurveTest, CommentsGiveTheirColumnBeforeARunAndTheRunsColumnInIt) {
  const int line = AddLine(S(), "L", 'Q',
                           {{5, 50}, {5, 0, 0, -1}, {10, 50}, {20, 50}, {25, 0, 0, -1}, {30, 50}});
  // The first point starts the run at column 51; the comments come in it.
  CommentColumns comments;
  comments.count = 5;  // an earlier curve found more: the count stays
  Sample(line, &comments);
  EXPECT_EQ(comments.count, 5);
  EXPECT_EQ(comments.column[1], 51);
  EXPECT_EQ(comments.column[2], 201);
  // A comment before the first reading is met at the start of the run.
  store_ = std::make_unique<store::SurveyStore>();
  PlotRanges(S());
  const int line2 = AddLine(S(), "L", 'Q', {{10, 8000}, {12, 0, 0, -1}, {20, 50}});
  CommentColumns c2;
  Sample(line2, &c2);
  EXPECT_EQ(c2.count, 1);
  EXPECT_EQ(c2.column[1], 121);
}

// ---- labels, text and marks

// ---- curve dots band by band

// Lines made to be awkward: stations forwards and backwards with uneven
// steps, some beyond the plotted stations; values that leave the panel
// above and below; skipped readings, comment points, flags 2 and 3.
// The band from row `first` drawn the plain way: every inner column's
// sample looked at, its dot set on the nearest row.
BandRaster PlainBand(const CurveSamples& samples, float scale, const output::PrinterGeometry& g,
                     int first) {
  BandRaster ref;
  ref.Clear(first);
  for (int c = g.x0 + 1; c <= g.x1 - 1; ++c) {
    const float v = samples[static_cast<size_t>(c)];
    if (v != kNoSample) ref.SetDot(c, drawing::Nearest(v * scale * 72.0f) + 1);
  }
  return ref;
}

std::vector<Pt> AwkwardLine(std::mt19937& gen) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::vector<Pt> pts;
  float station = -20.0f + 30.0f * unit(gen);
  const float direction = unit(gen) < 0.3f ? -1.0f : 1.0f;
  if (direction < 0) station += 130.0f;
  float value = 50.0f;
  const int n = 20 + static_cast<int>(unit(gen) * 120.0f);  // 40 lines stay within the store
  for (int i = 0; i < n; ++i) {
    station += direction * (unit(gen) < 0.2f ? 0.05f : 0.1f + 3.0f * unit(gen));
    value += (unit(gen) - 0.5f) * (unit(gen) < 0.1f ? 400.0f : 30.0f);
    Pt p{station, value, value / 10.0f, 0};
    const float r = unit(gen);
    if (r < 0.05f) {
      p.cond = p.inph = 8000.0f;  // skipped reading
    } else if (r < 0.07f) {
      p.flag = store::kCommentMarkerFlag;
    } else if (r < 0.12f) {
      p.flag = 2;
    } else if (r < 0.16f) {
      p.flag = 3;
    } else if (r < 0.2f) {
      p.flag = 1;
    }
    pts.push_back(p);
  }
  return pts;
}

// The dots of the curves drawn band by band against the plain way: every
// inner column's sample made a row and set when it falls in the band.
TEST_F(PrinterPlot, CurveDotsBandByBandAreThoseOfEveryColumnLookedAt) {
  struct Paper {
    float plot_width, left_margin, panel_height;
    int paper_width;
  };
  const Paper papers[] = {{8, 0, 1, 8}, {7.5f, 0.5f, 0.5f, 8}, {15, 0.5f, 4, 16},
                          {16, 0, 9.5f, 16}, {3, 2.25f, 2, 10}, {10, 0.3f, 18, 12}};
  std::mt19937 gen(7001);
  PlotRanges(S(), 'B');
  for (int i = 0; i < 40; ++i) {
    const std::vector<Pt> pts = AwkwardLine(gen);
    ASSERT_LE(S().PointCount + static_cast<int>(pts.size()), store::kMaxPoints);
    const auto comment_points = std::count_if(
        pts.begin(), pts.end(), [](const Pt& p) { return p.flag == store::kCommentMarkerFlag; });
    ASSERT_LE(S().CommentCount + comment_points, store::kMaxComments);
    AddLine(S(), "L" + std::to_string(i), 'B', pts);
  }
  for (const Paper& paper : papers) {
    output::PrinterPlotSettings set = EightInch();
    set.plot_width = paper.plot_width;
    set.left_margin = paper.left_margin;
    set.panel_height = paper.panel_height;
    set.paper_width = paper.paper_width;
    const output::PrinterGeometry g = output::ComputePrinterGeometry(S(), set);
    for (int line = 1; line <= S().LineCount; ++line) {
      for (bool inphase : {false, true}) {
        CurveSamples samples;
        samples.fill(kNoSample);
        CommentColumns comments;
        const float top = inphase ? S().PlotInphTo : S().PlotCondTo;
        output::SampleCurve(S(), line, inphase, top, g, samples, comments);
        const float scale = inphase ? g.inph_scale : g.cond_scale;
        auto dots = std::make_unique<output::CurveDots>();
        dots->Set(samples, scale, g);
        // Bands down to row 2400, past the panel and through several
        // windows of the sort, then back up, and one off the grid of bands.
        std::vector<int> firsts;
        for (int first = 1; first <= 2400; first += 8) firsts.push_back(first);
        for (int first = 2393; first >= 1; first -= 96) firsts.push_back(first);
        firsts.push_back(5);
        int dots_seen = 0;
        for (int first : firsts) {
          BandRaster band;
          band.Clear(first);
          dots->Draw(band);
          const BandRaster ref = PlainBand(samples, scale, g, first);
          if (std::memcmp(band.bytes(), ref.bytes(), output::kRasterColumns) != 0) {
            int c = 0;
            while (band.Byte(c) == ref.Byte(c)) ++c;
            FAIL() << "paper " << paper.paper_width << "/" << paper.plot_width << " line " << line
                   << (inphase ? " inphase" : " conductivity") << " band from row " << first
                   << " column " << c << ": " << int{band.Byte(c)} << " instead of "
                   << int{ref.Byte(c)};
          }
          for (int c = 0; c < output::kRasterColumns; ++c) dots_seen += ref.Byte(c) != 0;
        }
        if (line == 1) {
          EXPECT_GT(dots_seen, 0) << "the first curve draws nothing";
        }
      }
    }
  }
}

// Up to four curves drawn in one pass are the curves drawn one by one, over
// few bands and many, on and off the grid of bands.
TEST_F(PrinterPlot, CurvesDrawnTogetherAreTheCurvesDrawnOneByOne) {
  std::mt19937 gen(7002);
  PlotRanges(S(), 'B');
  for (int i = 0; i < 12; ++i) AddLine(S(), "L" + std::to_string(i), 'B', AwkwardLine(gen));
  for (float panel_height : {0.4f, 1.0f, 6.0f}) {
    output::PrinterPlotSettings set = EightInch();
    set.panel_height = panel_height;
    set.left_margin = 0.3f;
    const output::PrinterGeometry g = output::ComputePrinterGeometry(S(), set);
    std::vector<std::unique_ptr<output::CurveDots>> dots;
    for (int line = 1; line <= S().LineCount; ++line) {
      CurveSamples samples;
      CommentColumns comments;
      const bool inphase = line % 2 == 0;
      output::SampleCurve(S(), line, inphase, inphase ? S().PlotInphTo : S().PlotCondTo, g, samples,
                          comments);
      dots.push_back(std::make_unique<output::CurveDots>());
      dots.back()->Set(samples, inphase ? g.inph_scale : g.cond_scale, g);
    }
    for (size_t at = 0; at + 4 <= dots.size(); at += 3) {
      for (int count = 1; count <= 4; ++count) {
        output::CurveDots* curves[4];
        for (int k = 0; k < count; ++k) curves[k] = dots[at + static_cast<size_t>(k)].get();
        for (int first : {1, 9, 17, 33, 57, 121, 433, 2041, 2049, 4, 2045}) {
          BandRaster together, alone;
          together.Clear(first);
          alone.Clear(first);
          output::CurveDots::Draw(together, curves, count);
          for (int k = 0; k < count; ++k) curves[k]->Draw(alone);
          ASSERT_EQ(std::memcmp(together.bytes(), alone.bytes(), output::kRasterColumns), 0)
              << "panel " << panel_height << " curves from " << at << " count " << count
              << " band from row " << first;
        }
      }
    }
  }
}

// A store of awkward lines over many panels, three lines a panel (so that
// some panels have five eligible curves), of every component.
std::unique_ptr<store::SurveyStore> AwkwardPanels(std::mt19937& gen, char component, int lines) {
  auto s = std::make_unique<store::SurveyStore>();
  PlotRanges(*s, component);
  s->GridLines = 'B';
  const char components[] = {'B', 'Q', 'I', 'B'};
  for (int i = 0; i < lines; ++i) {
    const std::vector<Pt> pts = AwkwardLine(gen);
    const auto comment_points = std::count_if(
        pts.begin(), pts.end(), [](const Pt& p) { return p.flag == store::kCommentMarkerFlag; });
    if (s->PointCount + static_cast<int>(pts.size()) > store::kMaxPoints ||
        s->CommentCount + comment_points > store::kMaxComments)
      break;
    AddLine(*s, "L" + std::to_string(i), components[i % 4], pts, 1 + i / 3);
  }
  return s;
}

output::PrinterPlotSettings Paper(float plot_width, float left_margin, float panel_height,
                                  int paper_width) {
  output::PrinterPlotSettings set = EightInch();
  set.plot_width = plot_width;
  set.left_margin = left_margin;
  set.panel_height = panel_height;
  set.gap = panel_height / 5;
  set.paper_width = paper_width;
  set.line_names = true;
  set.comment_marks = true;
  set.title = "Threads";
  set.title_position = 'T';
  set.axis_unit = "m";
  return set;
}

// The panels' curves are worked out on the worker threads: the stream is the
// same with one thread, for every component selection, family and paper.
TEST(PrinterPlotThreads, StreamIsTheSameWithOneThreadAsWithMany) {
  std::mt19937 gen(9103);
  for (char component : {'Q', 'I', 'B'}) {
    const auto s = AwkwardPanels(gen, component, 40);
    ASSERT_GT(s->PanelTotal, 8);
    for (const output::PrinterPlotSettings& set :
         {Paper(8, 0, 1, 8), Paper(15, 0.5f, 0.25f, 16), Paper(10, 0.3f, 6, 12)}) {
      for (char family : {'E', 'I'}) {
        output::PrinterPlotSettings with = set;
        with.family = family;
        const std::string many = Stream(*s, with);
        std::string one;
        {
          platform::WorkerLimit limit(1);
          one = Stream(*s, with);
        }
        ASSERT_FALSE(Bands(many).empty());
        ASSERT_TRUE(one == many) << "component " << component << " paper " << set.paper_width
                                 << " family " << family;
      }
    }
  }
}

// A printer that fails part of the way: the error reaches the caller, the
// bytes it took are the start of the whole stream and nothing more is sent.
TEST(PrinterPlotThreads, APrinterErrorMidStreamStopsThePrinting) {
  class FailingSink : public output::PrinterSink {
   public:
    explicit FailingSink(int fail_at) : fail_at_(fail_at) {}
    void Send(std::string_view bytes) override {
      if (++calls_ >= fail_at_) throw platform::DosError(27);
      bytes_.append(bytes);
    }
    int calls_ = 0;
    int fail_at_;
    std::string bytes_;
  };
  std::mt19937 gen(9104);
  const auto s = AwkwardPanels(gen, 'B', 40);
  const output::PrinterPlotSettings set = Paper(15, 0.5f, 4, 16);
  const std::string whole = Stream(*s, set);
  ASSERT_GT(whole.size(), 6u * 64 * 1024);
  for (int fail_at : {1, 2, 5}) {
    SCOPED_TRACE(fail_at);
    FailingSink sink(fail_at);
    try {
      output::PrintPlot(*s, set, sink);
      ADD_FAILURE() << "no error";
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.code(), 27);
    }
    EXPECT_EQ(sink.calls_, fail_at);
    EXPECT_EQ(sink.bytes_, whole.substr(0, sink.bytes_.size()));
    EXPECT_EQ(sink.bytes_.size() >= static_cast<size_t>(fail_at - 1) * 64 * 1024, true);
  }
}

// Samples made to be awkward for the rows, set straight: halves, values
// beside the 16-bit limits, not a number, infinities, the no-sample value
// and its neighbours; the dots band by band against the plain rounding of
// every column, for curves over few bands and many.
TEST(PrinterCurveDots, RowsOfAwkwardSamplesAreThoseOfThePlainRounding) {
  std::mt19937 gen(8117);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            1e30f,
                            -1e30f,
                            kNoSample,
                            std::nextafter(kNoSample, 0.0f),
                            std::nextafter(kNoSample, -1e9f),
                            0.0f,
                            -0.0f};
  struct Paper {
    float plot_width, left_margin;
    int paper_width;
  };
  for (const Paper& paper : {Paper{8, 0, 8}, Paper{15, 0.5f, 16}, Paper{3.3f, 1.1f, 6}}) {
    output::PrinterPlotSettings set = EightInch();
    set.plot_width = paper.plot_width;
    set.left_margin = paper.left_margin;
    set.paper_width = paper.paper_width;
    store::SurveyStore s;
    PlotRanges(s);
    const output::PrinterGeometry g = output::ComputePrinterGeometry(s, set);
    for (float scale : {0.01f, 0.0037f, 0.5f, 3.0f}) {
      for (float spread : {20.0f, 400.0f, 5000.0f}) {  // few bands, many, several windows
        CurveSamples samples;
        for (float& v : samples) {
          const float r = unit(gen);
          if (r < 0.1f) {
            v = specials[static_cast<size_t>(unit(gen) * 9.99f)];
          } else if (r < 0.3f) {
            // A half between two rows.
            v = (std::floor(unit(gen) * spread) + 0.5f) / (scale * 72.0f);
          } else if (r < 0.35f) {
            v = (unit(gen) < 0.5f ? -32768.5f : 32767.5f) / (scale * 72.0f);
          } else {
            v = (unit(gen) * 1.1f - 0.05f) * spread / (scale * 72.0f);
          }
        }
        auto dots = std::make_unique<output::CurveDots>();
        dots->Set(samples, scale, g);
        for (int first = 1; first <= 40000; first += first < 800 ? 8 : 8 * 37) {
          BandRaster band;
          band.Clear(first);
          dots->Draw(band);
          const BandRaster ref = PlainBand(samples, scale, g, first);
          ASSERT_EQ(std::memcmp(band.bytes(), ref.bytes(), output::kRasterColumns), 0)
              << "paper " << paper.paper_width << " scale " << scale << " spread " << spread
              << " band from row " << first;
        }
      }
    }
  }
}

// Column bytes go out as they are, but 13 as 15, at every place in a band.
TEST(PrinterBand, EveryByteValueAtEveryPlaceGoesOutAsItIsButThirteen) {
  for (int sent : {1, 7, 8, 9, 15, 16, 17, 960, 1981}) {
    for (int shift = 0; shift < 256; shift += 37) {
      BandRaster band;
      band.Clear(1);
      for (int c = 0; c < output::kRasterColumns; ++c)
        band.SetColumn(c, static_cast<uint8_t>((c * 13 + shift) % 256));
      std::string bytes;
      output::AppendBandBytes(band, sent, bytes);
      ASSERT_EQ(bytes.size(), static_cast<size_t>(sent) + 6);
      for (int c = 1; c <= sent; ++c) {
        const uint8_t b = band.Byte(c);
        ASSERT_EQ(static_cast<uint8_t>(bytes[static_cast<size_t>(c) + 3]), b == 13 ? 15 : b)
            << "column " << c << " of " << sent;
      }
      EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    }
  }
}

TEST_F(PrinterPlot, LengthLabelTenStartsSixColumnsLeftOfItsTicWithLabelsOutside) {
  PlotRanges(S());
  S().StationTicMajor = 10;
  output::PrinterPlotSettings set = EightInch();
  set.left_margin = 1;  // X0 = 121, column of 10 = 221
  struct Case {
    char position;
    int start;
    int row_offset;  // label row from the axis row
  };
  for (const Case& c : {Case{'O', 215, 2}, Case{'H', 221, 2}, Case{'I', 221, -10}}) {
    SCOPED_TRACE(c.position);
    const output::PrinterGeometry g = output::ComputePrinterGeometry(S(), set);
    int rows = 0;
    const auto labels = output::PlaceLengthLabels(S(), g, c.position, rows);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[1].text, "10");
    EXPECT_EQ(labels[1].column, c.start);
    EXPECT_EQ(labels[1].row, g.axis_row + c.row_offset);
    EXPECT_EQ(rows, g.axis_row + c.row_offset + 6);
  }
}

TEST(PrinterLabels, ValueLabelsAreKeptInsideThePanelAndApartFromTheAxis) {
  // Range 0-100 on 1 inch: row of v = CINT((100 - v) x 0.72) + 1.
  const float scale = 0.01f;
  struct Case {
    char position;
    int axis_row;
    std::vector<std::pair<std::string, int>> want;  // text and top row
  };
  const Case cases[] = {
      // 0 at row 73 - 3 = 70 moves up to B - 6 = 67; 50 at 34; 100 at -2 -> 1.
      {'O', 73, {{"0", 67}, {"50", 34}, {"100", 1}}},
      // Inside, axis at row 70: 0 (at 67) lies within 6 rows of it: dropped
      // with I, moved to A - 8 with H; 100 at row 1 is too high for an
      // inside label.
      {'I', 70, {{"50", 34}}},
      {'H', 70, {{"0", 62}, {"50", 34}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    int rows = 73;
    const auto labels = output::PlaceValueLabels(50, 100, 0, scale, c.position, c.axis_row, 73, rows);
    std::vector<std::pair<std::string, int>> got;
    for (const auto& l : labels) got.emplace_back(l.text, l.row);
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(rows, std::max(73, c.want.empty() ? 0 : [&] {
      int lowest = 0;
      for (const auto& w : c.want) lowest = std::max(lowest, w.second);
      return lowest + 6;
    }()));
  }
  // A range from below 0: 0 is met twice and kept once.
  int rows = 0;
  const auto labels = output::PlaceValueLabels(50, 100, -100, 0.005f, 'O', 37, 73, rows);
  std::vector<std::string> texts;
  for (const auto& l : labels) texts.push_back(l.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"0", "50", "100", "-50", "-100"}));
}

TEST(PrinterLabels, LabelTextDropsTheLeadingBlankAndKeepsSixCharacters) {
  EXPECT_EQ(output::LabelText(10), "10");
  EXPECT_EQ(output::LabelText(-2.5f), "-2.5");
  EXPECT_EQ(output::LabelText(0.125f), ".125");
  EXPECT_EQ(output::LabelText(1234.567f), "1234.5");
}

TEST(PrinterText, CellsLeftOfThePaperAreClipped) {
  BandRaster band;
  band.Clear(1);
  // "10" from column -5: the "1" lies left of the raster, the "0" in
  // columns 1-5.
  output::DrawRasterText(band, "10", -5, 1);
  for (int c = 1; c <= 5; ++c) EXPECT_NE(band.Byte(c), 0) << c;
  BandRaster ref;
  ref.Clear(1);
  output::DrawRasterText(ref, "0", 1, 1);
  for (int c = 1; c <= 6; ++c) EXPECT_EQ(band.Byte(c), ref.Byte(c)) << c;
  // A text seven rows high from row 5 shows its first four rows in the
  // band of rows 1-8 and the rest in the next band.
  BandRaster upper, lower;
  upper.Clear(1);
  lower.Clear(9);
  output::DrawRasterText(upper, "8", 10, 5);
  output::DrawRasterText(lower, "8", 10, 5);
  EXPECT_EQ(upper.Byte(11) & 0xF0, 0);
  EXPECT_NE(upper.Byte(11) & 0x0F, 0);
  EXPECT_NE(lower.Byte(11) & 0xE0, 0);
  // Characters without a glyph leave their cell blank.
  BandRaster blank;
  blank.Clear(1);
  output::DrawRasterText(blank, "?Z", 1, 1);
  for (int c = 0; c < 14; ++c) EXPECT_EQ(blank.Byte(c), 0);
}

TEST_F(PrinterPlot, OutsideValueLabelsWithNoLeftMarginAreClippedAndThePrintingGoesOn) {
  PlotRanges(S(), 'B');
  AddLine(S(), "L", 'B', {{0, 50, 5}, {96, 50, 5}});
  output::PrinterPlotSettings set = EightInch();
  set.labels_position = 'O';
  set.paper_width = 16;  // the inphase labels right of the plot are sent
  const std::vector<std::string> bands = Bands(Stream(S(), set));
  EXPECT_EQ(bands.size(), 11u);
  // Inphase label "5" right of X1 = 961: column 966, top row of 5 is 34.
  bool any = false;
  for (int c = 966; c < 971; ++c)
    for (int r = 34; r < 41; ++r) any = any || DotAt(bands, c, r);
  EXPECT_TRUE(any);
}

TEST_F(PrinterPlot, CommentMarkIsASmallArrowFiveRowsAboveTheAxis) {
  PlotRanges(S());
  AddLine(S(), "L", 'Q', {{0, 50}, {40, 50}, {40, 0, 0, -1}, {96, 50}});
  output::PrinterPlotSettings set = EightInch();
  set.axis_level = 50;  // A = CINT(50 x 0.72) + 1 = 37
  set.comment_marks = true;
  const std::vector<std::string> bands = Bands(Stream(S(), set));
  const int c = 401, a = 37;
  for (int r = a - 10; r <= a - 5; ++r) EXPECT_TRUE(DotAt(bands, c, r)) << r;
  EXPECT_FALSE(DotAt(bands, c, a - 11));
  EXPECT_FALSE(DotAt(bands, c, a - 4));
  EXPECT_TRUE(DotAt(bands, c - 1, a - 6) && DotAt(bands, c + 1, a - 6));
  EXPECT_TRUE(DotAt(bands, c - 2, a - 7) && DotAt(bands, c + 2, a - 7));
  set.comment_marks = false;
  EXPECT_FALSE(DotAt(Bands(Stream(S(), set)), c, a - 8));
}

TEST_F(PrinterPlot, FrameEdgesAxisAndBox) {
  PlotRanges(S());
  AddLine(S(), "L", 'Q', {{0, 50}, {96, 50}});
  output::PrinterPlotSettings set = EightInch();
  set.axis_level = 50;
  for (bool box : {false, true}) {
    SCOPED_TRACE(box);
    set.panel_box = box;
    const std::vector<std::string> bands = Bands(Stream(S(), set));
    // Bands wholly above row B = 73 have full edge columns.
    EXPECT_EQ(static_cast<uint8_t>(bands[0][0]), 255);
    EXPECT_EQ(static_cast<uint8_t>(bands[0][959]), 255);
    // The band of rows 73-80 has the edge dot on row 73 only.
    EXPECT_EQ(static_cast<uint8_t>(bands[9][0]), 128);
    EXPECT_EQ(bands[9][959], bands[9][0]);
    EXPECT_TRUE(DotAt(bands, 500, 37));  // the length axis
    EXPECT_EQ(DotAt(bands, 300, 1), box);
    EXPECT_EQ(DotAt(bands, 300, 73), box);
  }
}

// ---- whole streams of the demo survey

class PrinterDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    outputtest::LoadDemo(S(), state_, "SITE1.R17");
    plot::PlotState st;
    plot::SetEntryDefaults(S(), st);
  }
  store::SurveyStore& S() { return *store_; }
  output::PrinterPlotSettings Settings(const std::string& printer) {
    output::PrinterMenuSettings m;  // the defaults of a menu without a settings file
    m.printer = printer;
    output::SplitPanelHeight(m, S().PanelCount);
    m.left_margin = (static_cast<float>(m.paper_width) - m.width_in) / 2.0f;
    m.top_margin = (10.0f - m.height_in) / 2.0f;
    m.axis_level = S().PlotCondFrom;
    return output::ToPlotSettings(m);
  }
  std::unique_ptr<store::SurveyStore> store_ = std::make_unique<store::SurveyStore>();
  store::LoaderState state_;
};

TEST_F(PrinterDemo, StreamsOfBothFamiliesMatchTheirGoldenFiles) {
  output::PrinterPlotSettings epson = Settings("E");
  epson.title = "SITE1  conductivity and inphase";
  epson.line_names = true;
  epson.comment_marks = true;
  epson.panel_box = true;
  epson.left_margin = 0.5f;
  outputtest::ExpectGolden("printer_site1_epson.prn", Stream(S(), epson));

  output::PrinterPlotSettings ibm = Settings("O");
  ASSERT_EQ(ibm.family, 'I');
  ibm.title = "SITE1";
  ibm.title_position = 'B';
  ibm.title_centring = 'A';
  ibm.labels_position = 'H';
  ibm.axis_unit = "m";
  outputtest::ExpectGolden("printer_site1_ibm.prn", Stream(S(), ibm));
}

TEST_F(PrinterDemo, PreviewOfTheEpsonGoldenStreamMatchesItsReferencePicture) {
  const std::string stream =
      testcommon::ReadBytes(testcommon::GoldenPath("tests/output/golden", "printer_site1_epson.prn"));
  ASSERT_FALSE(stream.empty());
  output::PrinterPreview preview('E', 8);
  preview.Feed(stream);
  testcommon::ExpectGoldenImage(testcommon::GoldenPath("tests/output/golden", "printer_site1_epson.png"),
                                preview.Render());
}

}  // namespace
