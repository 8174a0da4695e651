// The HPGL interpreter of the preview: the commands this program writes, in
// the forms it writes them, and the picture.
#include <cmath>
#include <string>

#include <fstream>
#include <vector>

#include "common/svg_check.h"
#include "common/temp_dir.h"
#include "output/hpgl_preview.h"
#include "svg/svg.h"
#include "plotter_fixture.h"

namespace plottertest {
namespace {

using output::HpglStroke;
using output::InterpretHpgl;

float Length(const output::HpglDrawing& d, int pen = -1) {
  float total = 0;
  for (const HpglStroke& s : d.strokes) {
    if (pen < 0 || s.pen == pen) total += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
  }
  return total;
}

TEST(HpglInterpreter, MovesAndPenDownCommandsInTheFormsThePlotWrites) {
  const output::HpglDrawing d = InterpretHpgl(
      "IN;SI          .12          ,              .18          ;\r\n"
      "SP 3 ;\r\n"
      "PA             100          ,              200          ,PD,\r\n"
      "PA             300          ,              200          ,\r\n"
      " 300          ,              400          ,\r\n"
      "PU;\r\n\x1b.B;\r\n"
      "PA 0,0;PD 10,0;PU;PA 0,0; SP0;PD 50,50;");
  ASSERT_EQ(d.strokes.size(), 3u);
  EXPECT_EQ(d.strokes[0].pen, 3);
  EXPECT_FLOAT_EQ(d.strokes[0].x1, 100);
  EXPECT_FLOAT_EQ(d.strokes[0].x2, 300);
  EXPECT_FLOAT_EQ(d.strokes[1].y2, 400);
  EXPECT_FLOAT_EQ(Length(d), 410);  // pen 0 draws nothing
  EXPECT_EQ(d.unknown_commands, 0);
}

TEST(HpglInterpreter, InputWindowClipsAndLineTypesMakeDashes) {
  const output::HpglDrawing clipped =
      InterpretHpgl("SP1;IW 0,0,50,50;PA -100,25,PD,100,25,PU;IW;PA 0,100,PD,10,100;");
  ASSERT_EQ(clipped.strokes.size(), 2u);
  EXPECT_FLOAT_EQ(clipped.strokes[0].x1, 0);
  EXPECT_FLOAT_EQ(clipped.strokes[0].x2, 50);
  EXPECT_FLOAT_EQ(Length(clipped), 60);

  // Line type 2: half of a long line is drawn; LT; solid again.
  const output::HpglDrawing dashed = InterpretHpgl("SP1;LT 2.0;PA 0,0,PD,10000,0,PU;LT;");
  EXPECT_GT(dashed.strokes.size(), 10u);
  EXPECT_NEAR(Length(dashed), 5000, 300);
  // "LT 4 .0" (pattern and a length) is taken as line type 4 too.
  EXPECT_GT(InterpretHpgl("SP1;LT 4 .0;PA 0,0,PD,10000,0;").strokes.size(), 10u);
}

TEST(HpglInterpreter, LabelsDrawTheirCharactersAndTurnWithTheDirection) {
  const output::HpglDrawing across = InterpretHpgl("SP1;SI .2,.3;PA 1000,1000;LB-1\x03;PD 0,0;");
  EXPECT_EQ(across.labels, 1);
  ASSERT_FALSE(across.strokes.empty());
  // After the label the pen is two cells (1.5 x .2 cm each) further on.
  const HpglStroke& last = across.strokes.back();
  EXPECT_NEAR(last.x1, 1000 + 2 * 1.5f * 0.2f * 400, 0.01);
  float max_x = 0, max_y = 0;
  for (const HpglStroke& s : across.strokes) {
    if (&s == &last) continue;
    max_x = std::max({max_x, s.x1, s.x2});
    max_y = std::max({max_y, s.y1, s.y2});
  }
  EXPECT_GT(max_x, 1100);
  EXPECT_LT(max_y, 1000 + 0.3f * 400 * 1.2f);
  // Turned upward: the text runs along y.
  const output::HpglDrawing up = InterpretHpgl("SP1;DI0,1;PA 1000,1000;LBABC\x03;DI;");
  float top = 0;
  for (const HpglStroke& s : up.strokes) top = std::max(top, s.y2);
  EXPECT_GT(top, 1000 + 2 * 1.5f * 0.19f * 400);
  EXPECT_EQ(InterpretHpgl("SP1;XX 1,2,3;PA 5,5;").unknown_commands, 1);
}

TEST(HpglInterpreter, WholePlotOfTheDemoSurveyDrawsEveryCurveAndLabel) {
  auto s = DemoStore();
  const output::PlotterSettings ps = FirstVisit(*s);
  const output::HpglDrawing d = InterpretHpgl(Stream(*s, ps));
  EXPECT_EQ(d.unknown_commands, 0);
  EXPECT_GT(d.labels, 8 * 10);
  // Every panel's curves lie inside the plot's frame.
  const float x0 = ps.LeftMarginIn * 1016, xr = x0 + ps.PlotWidthIn * 1016;
  for (const HpglStroke& st : d.strokes) {
    EXPECT_GE(std::min(st.x1, st.x2), x0 - 600);
    EXPECT_LE(std::max(st.x1, st.x2), xr + 600);
  }
}

TEST(HpglPicture, PaperIsWhiteAndPensHaveTheirColours) {
  const output::HpglDrawing d = InterpretHpgl("SP1;PA 0,3825,PD,10414,3825,PU;SP2;PA 5207,0,PD,5207,1000;");
  const platform::PixelImage img = output::RenderHpglImage(d, 400, 300);
  ASSERT_EQ(img.width, 400);
  EXPECT_EQ(img.rgb(5, 5), platform::PaletteRgb(15));
  int black = 0, red = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      black += img.rgb(x, y) == platform::PaletteRgb(output::PenColour(1));
      red += img.rgb(x, y) == platform::PaletteRgb(output::PenColour(2));
    }
  }
  EXPECT_GE(black, 390);  // the whole width (the paper is 10.25 by 7.53 inches)
  EXPECT_GT(red, 20);
  EXPECT_NE(output::PenColour(1), output::PenColour(2));
  // Strokes far off the paper (or not numbers at all) are drawn as far as
  // they cross it.
  const platform::PixelImage far = output::RenderHpglImage(
      InterpretHpgl("SP1;PA -1E30,3825,PD,1E30,3825,PU;PA 0,0,PD,1E38,1E38,nan,5;"), 100, 80);
  int lit = 0;
  for (int x = 0; x < far.width; ++x) lit += far.rgb(x, far.height / 2) != platform::PaletteRgb(15);
  EXPECT_GE(lit, 90);
  EXPECT_EQ(output::PenColour(9), output::PenColour(1));
}

}  // namespace
}  // namespace plottertest

namespace plottersvgtest {
namespace {

using namespace testcommon;
using Points = std::vector<std::pair<double, double>>;
using output::InterpretHpgl;

// Every pen-down run one polyline in plotter units: the pen lifted and put
// down again at the same place starts a new one, a change of pen too, a
// move with the pen up draws nothing and neither does the pen put away.
TEST(HpglSvg, OnePolylinePerPenDownRunInPlotterUnits) {
  const std::string text = output::HpglSvg(InterpretHpgl(
      "IN;SP1;PU100,100;PD200,100,200,300;PU;PA500,500;PD;PA600,600;"
      "SP2;PD700,600;PU700,600;PD800,600;PU;SP0;PD900,900;"));
  EXPECT_TRUE(WellFormedXmlText(text)) << text;
  EXPECT_EQ(SvgRootAttribute(text, "viewBox"), "0 0 10414 7650");
  EXPECT_EQ(SvgRootAttribute(text, "width"), "10.25in");
  EXPECT_EQ(SvgRootAttribute(text, "height"), "7.53in");
  EXPECT_NE(text.find("transform=\"matrix(1 0 0 -1 0 7650)\""), std::string::npos)
      << "y must run upwards as on paper";
  const std::vector<SvgPolyline> lines = SvgPolylines(text);
  ASSERT_EQ(lines.size(), 4u) << text;
  struct Want {
    const char* klass;
    uint32_t rgb;
    Points points;
  };
  const Want want[] = {
      {"pen1", platform::PaletteRgb(output::PenColour(1)), {{100, 100}, {200, 100}, {200, 300}}},
      {"pen1", platform::PaletteRgb(output::PenColour(1)), {{500, 500}, {600, 600}}},
      {"pen2", platform::PaletteRgb(output::PenColour(2)), {{600, 600}, {700, 600}}},
      {"pen2", platform::PaletteRgb(output::PenColour(2)), {{700, 600}, {800, 600}}},
  };
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].klass, want[i].klass) << i;
    EXPECT_EQ(lines[i].stroke, svg::Colour(want[i].rgb)) << i;
    EXPECT_EQ(lines[i].points, want[i].points) << i;
  }
  EXPECT_EQ(svg::Colour(platform::PaletteRgb(output::PenColour(2))), "#aa0000");
}

// A dash is one line, also where it goes on round a corner; the gaps are
// not drawn.  (Line type 3: 70% of a 517-unit pattern drawn, 30% not.)
TEST(HpglSvg, DashesAreLinesOfTheirOwnAndGoOnRoundCorners) {
  const output::HpglDrawing d = InterpretHpgl("IN;SP1;LT3;PU0,0;PD600,0,600,600;PU;");
  const std::vector<SvgPolyline> lines = SvgPolylines(output::HpglSvg(d));
  ASSERT_EQ(lines.size(), 3u);
  ASSERT_EQ(lines[1].points.size(), 3u);
  EXPECT_NEAR(lines[1].points[0].first, 516.9, 0.5);
  EXPECT_NEAR(lines[1].points[1].first, 600, 0.01);
  EXPECT_NEAR(lines[1].points[1].second, 0, 0.01);
  EXPECT_NEAR(lines[1].points[2].second, 278.7, 0.5);
  EXPECT_NEAR(lines[2].points[0].second, 433.8, 0.5);
  EXPECT_NEAR(lines[2].points[1].second, 600, 0.01);
}

// Rasterised, the picture has its lines where the PNG preview has them:
// the rows with ink agree (a line near the top of the paper is near the
// top of the picture).
TEST(HpglSvg, RasterisedItShowsWhatThePreviewShows) {
  const output::HpglDrawing d =
      InterpretHpgl("IN;SP1;PU500,7000;PD9000,7000;PU500,1000;PD9000,1000;SP4;PU5000,3000;PD5000,5000;");
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(dir.Enter("hpgl_svg_"));
  { std::ofstream("plot.svg") << output::HpglSvg(d); }
  platform::PixelImage got;
  ASSERT_TRUE(RasteriseSvg("plot.svg", got, 1025)) << "rsvg-convert (librsvg2-bin) is needed";
  dir.Leave();
  // 7.53 by 10.25 inches at 1025 pixels across: 753 rows (rsvg-convert may
  // add a last row that the paper only touches).
  ASSERT_GE(got.height, 753);
  const platform::PixelImage want = output::RenderHpglImage(d, 1025, 753);
  auto ink_rows = [](const platform::PixelImage& img, int x) {
    std::vector<int> rows;
    for (int y = 0; y < 753; ++y) {
      const size_t alpha = (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4 + 3;
      if ((img.rgb(x, y) & 0xFF) < 0x80 && img.rgba[alpha] > 0x80) rows.push_back(y);
    }
    return rows;
  };
  // Column 300 crosses both black lines; the blue line is near column 492.
  const std::vector<int> svg_rows = ink_rows(got, 300), png_rows = ink_rows(want, 300);
  ASSERT_EQ(png_rows.size(), 2u);
  ASSERT_FALSE(svg_rows.empty());
  for (int y : svg_rows) {
    EXPECT_TRUE(std::abs(y - png_rows[0]) <= 1 || std::abs(y - png_rows[1]) <= 1)
        << y << " (the preview's rows " << png_rows[0] << ", " << png_rows[1] << ")";
  }
  EXPECT_LT(svg_rows.front(), got.height / 2);
  EXPECT_GT(svg_rows.back(), got.height / 2);
  // The blue pen in blue (its edges blended with the paper).
  int blue = 0;
  for (int y = 0; y < got.height; ++y)
    for (int x = 480; x < 505; ++x) {
      const uint32_t c = got.rgb(x, y);
      if ((c & 0xFF) > ((c >> 16) & 0xFF) + 0x40) ++blue;
    }
  EXPECT_GT(blue, 50);
}

}  // namespace
}  // namespace plottersvgtest
