// The plot screen of a small survey with fixed settings, compared pixel for
// pixel with the reference pictures under tests/plot/golden/.
//
// Missing or differing references are handled as every golden file is
// (common/golden.h).
#include <string>
#include <vector>

#include "common/golden.h"
#include "platform/png.h"
#include "platform/render.h"
#include "plot_fixture.h"

namespace plottest {
namespace {

// Readings of one line over stations 0..300 every 5: an anomaly centred at
// `centre` (plain single-precision arithmetic, so the values are the same
// everywhere), with a fiducial marker every 100 and a segment that starts
// after a gap at 160.
std::vector<Pt> Survey(float centre, float depth, bool skipped, bool comments) {
  std::vector<Pt> points;
  for (int i = 0; i <= 60; ++i) {
    const float s = static_cast<float>(i) * 5.0f;
    if (s > 140.0f && s < 160.0f) continue;  // the gap
    const float u = (s - centre) / depth;
    const float q = 1.0f / (1.0f + u * u);
    Pt p{s, 18.0f + 40.0f * q, 2.5f * u * q + 0.4f};
    if (i % 20 == 0) p.flag = 1;
    if (s == 160.0f) p.flag = 2;
    if (skipped && (s == 60.0f || s == 65.0f)) p.cond = p.inph = 8000.0f;
    points.push_back(p);
    if (comments && (s == 35.0f || s == 250.0f)) points.push_back({0, 0, 0, -1});
  }
  return points;
}

void SmallSurvey(store::SurveyStore& s) {
  AddLine(s, "L000N", 'B', 'V', '1', Survey(100, 30, false, true));
  AddLine(s, "L050N", 'B', 'V', '1', Survey(130, 25, true, false));
  AddLine(s, "L050N", 'B', 'H', '1', Survey(135, 35, false, false));
  AddLine(s, "L100N", 'B', 'V', '2', Survey(170, 20, false, true));
  AddLine(s, "L100N", 'Q', 'H', '2', Survey(175, 30, false, false));
}

void ExpectLikeTheReference(const platform::PixelImage& got, const std::string& name) {
  testcommon::ExpectGoldenImage(testcommon::GoldenPath("tests/plot/golden", name + ".png"), got);
}

struct ReferenceCase {
  int mode;
  const char* name;
};

class ReferenceImage : public PlotTest, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceImage, SmallSurveyWithFixedSettings) {
  const ReferenceCase c = GetParam();
  Init(c.mode);
  SmallSurvey(S());
  // Length range 0..300, tics 10 and 50; horizontal grid lines; then GO TO
  // PLOT.
  Type({kDown, kEnter});
  Type("0,300");
  Type({kEnter, kDown, kDown, kDown, kEnter});
  Type("10,50");
  Type({kEnter, kRight, kUp, kEnter, Ch('H'), kLeft, kUp, kUp, kUp, kEnter});
  frontend_.at_end = [&] { ExpectLikeTheReference(platform::RenderScreen(Scr()), c.name); };
  RunPlot();
  EXPECT_EQ(Scr().mode(), c.mode);
  EXPECT_EQ(S().PanelCount, 3);
}

INSTANTIATE_TEST_SUITE_P(Modes, ReferenceImage,
                         ::testing::Values(ReferenceCase{12, "small_survey_vga"},
                                           ReferenceCase{2, "small_survey_cga"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plottest
