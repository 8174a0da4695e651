// PLOT11.INI and the computed geometry: defaults, the file as written, a
// file for another panel count, centimetre files, tall heights, texts that
// need quotes.
#include <string>

#include "plotter_fixture.h"
#include "ui/numtext.h"

namespace plottertest {
namespace {

class PlotterSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-plot11-"));
    store::ResetStore(s_);
    // Enter compares this with the panel count in the file: the same count takes all sizes from
    // the file, another one has panels, gaps and margins computed.
    s_.PanelCount = 2;
    s_.LineCount = 8;
    s_.PlotCondFrom = 12.5f;
    s_.PlotInphFrom = -1;
  }
  void TearDown() override { temp_.Leave(); }
  output::PlotterSettings Enter() { return output::EnterPlotterSettings(files_, s_); }
  void Save(const output::PlotterSettings& ps, int panels) {
    output::SavePlotterSettings(files_, ps, panels);
  }

  testcommon::TempDir temp_;
  platform::Files files_;
  store::SurveyStore s_;
};

// A panel is ten parts high and its gap one, so two panels make 22 parts: 7 / 22 = .318 for the
// gap and 3.18 for the panel. The margins centre the plot in 10.25 by 7.5 inches: (10.25 - 9) / 2
// = .625 and (7.5 - 7) / 2 = .25.
TEST_F(PlotterSettingsTest, NoFileGivesTheDefaultsWithEveryPenAndLineTypeOfEntries1To5) {
  const output::PlotterSettings ps = Enter();
  EXPECT_FLOAT_EQ(ps.PlotWidthIn, 9);
  EXPECT_FLOAT_EQ(ps.PlotHeightIn, 7);
  // Height 7 with 2 panels: panel 7/22 x 10, gap 7/22; margins .625, .25.
  EXPECT_FLOAT_EQ(ps.PanelHeightIn, 7.0f / 22.0f * 10.0f);
  EXPECT_FLOAT_EQ(ps.GapHeightIn, 7.0f / 22.0f);
  EXPECT_FLOAT_EQ(ps.LeftMarginIn, .625f);
  EXPECT_FLOAT_EQ(ps.TopMarginIn, .25f);
  EXPECT_FLOAT_EQ(ps.AxisLevel, 12.5f);
  EXPECT_EQ(ps.OutputPort, "COM1:");
  EXPECT_EQ(ps.LengthUnit, "metres");
  // Line types 7 (conductivity) and 4 (inphase); pens 1, 2, 1, and 2, 1 for
  // entries 4 and 5, so the curves of mode H orientation 2 have a pen.
  const int pens[] = {0, 1, 2, 1, 2, 1};
  for (size_t i = 1; i <= 5; ++i) {
    EXPECT_EQ(ps.PlotterLineType[i][1], 7) << i;
    EXPECT_EQ(ps.PlotterLineType[i][2], 4) << i;
    EXPECT_EQ(ps.PlotterPen[i][1], pens[i]) << i;
    EXPECT_EQ(ps.PlotterPen[i][2], pens[i]) << i;
  }
  // The axis level follows the component chosen for the screen plot, here the start of the inphase
  // range.
  s_.PlotComponentSel = 'I';
  EXPECT_FLOAT_EQ(Enter().AxisLevel, -1);
}

TEST_F(PlotterSettingsTest, FileIsWrittenInPrintZonesWithCrLf) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(2);
  ps.Smoothing = 4;
  ps.Markers = -1;
  Save(ps, 2);
  const std::string text = testcommon::ReadBytes("PLOT11.INI");
  const std::vector<std::string> lines = StreamLines(text);
  ASSERT_EQ(lines.size(), 27u);
  // A zone is 14 characters. A positive number starts with a blank in place of its sign, which is
  // why " 2" is followed by 12 blanks and "-1" has none before it.
  EXPECT_EQ(lines[0], " 2" + std::string(12, ' ') + " 9" + std::string(12, ' ') + " 7" +
                          std::string(12, ' ') + " 4" + std::string(12, ' ') + "-1 ");
  EXPECT_EQ(lines[1].substr(28), " .625" + std::string(9, ' ') + " .25 ");
  EXPECT_EQ(lines[2], "H");
  EXPECT_EQ(lines[4], "\"\"");  // the empty title
  EXPECT_EQ(lines[15], "COM1:");
  EXPECT_EQ(lines[16], " 7  1 ");
  EXPECT_EQ(lines[21], " 4  1 ");
  EXPECT_EQ(lines[26], " .18" + std::string(10, ' ') + " .12 ");
  // StreamLines also accepts a last line without an end, so the final CR LF needs its own check.
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

TEST_F(PlotterSettingsTest, EverySettingSurvivesTheFileAndTitlesKeepCommasAndBlanks) {
  // The values differ from one another where they could be mixed up, so a field that is lost or
  // read in the wrong order shows. The sizes agree with each other: 2 * 2.5 + 2 * .5 = 6.
  output::PlotterSettings ps = output::DefaultPlotterSettings(2);
  ps.PlotWidthIn = 8.5f;
  ps.PlotHeightIn = 6;
  ps.PanelHeightIn = 2.5f;
  ps.GapHeightIn = .5f;
  ps.LeftMarginIn = .75f;
  ps.TopMarginIn = .5f;
  ps.Smoothing = 9;
  ps.Markers = 1;
  ps.CurveWindow = "10";
  ps.TitlePos = "B";
  ps.LineTypes = "S";
  ps.LabelsPos = "V";
  ps.ProfileNames = "O";
  ps.PanelBox = "Y";
  ps.Reserved = "KEEP";
  ps.LengthUnit = "ft";
  ps.Comments = "p";
  ps.Handshaking = "S";
  ps.OutputPort = "LPT2:";
  ps.LabelWidth = .2f;
  ps.LabelHeight = .3f;
  ps.PlotterPen[5][2] = 17;
  ps.PlotterLineType[5][2] = 3;
  // A comma would end an unquoted text and leading blanks would be dropped, so the first two
  // titles come back whole just when they are quoted.
  for (const std::string title : {"SITE 1, NORTH", "  INDENTED", "PLAIN TITLE"}) {
    ps.Title = title;
    Save(ps, 2);
    const output::PlotterSettings got = Enter();
    EXPECT_EQ(got.Title, title);
    EXPECT_FLOAT_EQ(got.PlotWidthIn, 8.5f);
    EXPECT_FLOAT_EQ(got.PanelHeightIn, 2.5f);
    EXPECT_FLOAT_EQ(got.GapHeightIn, .5f);
    EXPECT_FLOAT_EQ(got.LeftMarginIn, .75f);
    EXPECT_FLOAT_EQ(got.TopMarginIn, .5f);
    EXPECT_EQ(got.Smoothing, 9);
    EXPECT_EQ(got.Markers, 1);
    EXPECT_EQ(got.CurveWindow, "10");
    EXPECT_EQ(got.TitlePos + got.LineTypes + got.LabelsPos + got.ProfileNames + got.PanelBox,
              "BSVOY");
    EXPECT_EQ(got.Reserved, "KEEP");
    EXPECT_EQ(got.LengthUnit, "ft");
    EXPECT_EQ(got.Comments + got.Handshaking + got.OutputPort, "pSLPT2:");
    EXPECT_FLOAT_EQ(got.LabelWidth, .2f);
    EXPECT_FLOAT_EQ(got.LabelHeight, .3f);
    EXPECT_EQ(got.PlotterPen[5][2], 17);
    EXPECT_EQ(got.PlotterLineType[5][2], 3);
  }
}

TEST_F(PlotterSettingsTest, FileForThreePanelsReadWithTwoKeepsTheSizesAndComputesTheRest) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(3);
  ps.PlotWidthIn = 8;
  ps.PlotHeightIn = 6.6f;
  ps.PanelHeightIn = 1;
  ps.GapHeightIn = 1.2f;
  ps.LeftMarginIn = 0;
  ps.TopMarginIn = 0;
  Save(ps, 3);
  const output::PlotterSettings got = Enter();  // 2 panels
  EXPECT_FLOAT_EQ(got.PlotWidthIn, 8);
  EXPECT_FLOAT_EQ(got.PlotHeightIn, 6.6f);
  // The saved 1 and 1.2 fitted three panels (3 * 2.2 = 6.6). For two, 6.6 / 22 = .3 gives a gap of
  // .3 and a panel of 3.
  EXPECT_FLOAT_EQ(got.PanelHeightIn, 6.6f / 22.0f * 10.0f);
  EXPECT_FLOAT_EQ(got.GapHeightIn, 6.6f / 22.0f);
  EXPECT_FLOAT_EQ(got.LeftMarginIn, (10.25f - 8) / 2);
  EXPECT_FLOAT_EQ(got.TopMarginIn, (7.5f - 6.6f) / 2);
}

TEST_F(PlotterSettingsTest, CentimetreFileGivesTheSamePlotAsTheInchFile) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(3);
  Save(ps, 3);
  const output::PlotterSettings inch = Enter();
  ps.MenuUnits = "C";
  Save(ps, 3);
  // 9 inches * 2.54 = 22.86, so the file really holds centimetres.
  EXPECT_NE(StreamLines(testcommon::ReadBytes("PLOT11.INI"))[0].find("22.86"), std::string::npos);
  const output::PlotterSettings cm = Enter();
  EXPECT_NEAR(cm.PlotWidthIn, inch.PlotWidthIn, 1e-5);
  EXPECT_NEAR(cm.PanelHeightIn, inch.PanelHeightIn, 1e-5);
  EXPECT_NEAR(cm.LeftMarginIn, inch.LeftMarginIn, 1e-5);
  EXPECT_NEAR(cm.TopMarginIn, inch.TopMarginIn, 1e-5);
  // The margins must be computed after the conversion to inches. With the raw 22.86 the left one
  // would be (10.25 - 22.86) / 2, about -6.3.
  EXPECT_GT(cm.LeftMarginIn, 0);
  EXPECT_GT(cm.TopMarginIn, 0);
}

TEST_F(PlotterSettingsTest, TallHeightFromTheFileGetsTopMarginZero) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(3);
  ps.PlotHeightIn = 9;
  Save(ps, 3);
  // (7.5 - 9) / 2 would be -.75, but the top margin stops at 0. The left margin has no such limit:
  // a width of 11 gives -.375.
  EXPECT_FLOAT_EQ(Enter().TopMarginIn, 0);
  // Width 10.25 gives a left margin of 0, a larger one a negative margin.
  for (float w : {10.25f, 11.0f}) {
    ps.PlotWidthIn = w;
    Save(ps, 3);
    EXPECT_FLOAT_EQ(Enter().LeftMarginIn, (10.25f - w) / 2);
  }
}

TEST_F(PlotterSettingsTest, ShortOrBrokenFileGivesTheDefaults) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(2);
  ps.PlotWidthIn = 5;
  Save(ps, 2);
  std::string text = testcommon::ReadBytes("PLOT11.INI");
  testcommon::WriteBytes("PLOT11.INI", text.substr(0, text.size() / 2));
  // The width of 5 stands in the first record and survives the cut, yet the default 9 comes back:
  // a file that ends early is dropped as a whole.
  EXPECT_FLOAT_EQ(Enter().PlotWidthIn, 9);
  EXPECT_FALSE(files_.IsOpen(2));
}

TEST_F(PlotterSettingsTest, SpecifiedEveryLineResetsTheLinesBeyondTheFile) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(2);
  ps.LineTypes = "P";
  Save(ps, 2);
  const output::PlotterSettings got = Enter();
  // The file holds entries 1 to 5 and the store has 8 lines, so 6 to 8 get type 7 and pen 1. Entry
  // 9 lies beyond the line count and stays 0.
  for (size_t line = 6; line <= 8; ++line) {
    EXPECT_EQ(got.PlotterLineType[line][1], 7);
    EXPECT_EQ(got.PlotterPen[line][2], 1);
  }
  EXPECT_EQ(got.PlotterPen[9][1], 0);
  EXPECT_EQ(got.PaperOrient, "H");
}

}  // namespace
}  // namespace plottertest
