// The HPGL interpreter of the preview: the commands this program writes, in
// the forms it writes them, and the picture.
#include <cmath>
#include <string>

#include "output/hpgl_preview.h"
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
