// "PRNT11.INI": the layout written, reading it back, and the settings the
// Printer Plot Menu starts from.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "common/temp_dir.h"
#include "output/printer_settings.h"
#include "platform/files.h"
#include "printer_fixture.h"

namespace {

// The tests share a working directory of their own, because PRNT11.INI is written and read by its
// bare name. A test puts a file there with Write or SavePrinterSettings, and Enter then builds the
// menu settings from that file and the store.
class PrinterIni : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(temp_.Enter("korvel-prnt11-"));
    printertest::PlotRanges(S());
    // The bound of 5 comes back as axis_level, and the two panels match the leading 2 of the files
    // whose panel sizes and margins are to be kept.
    S().PlotCondFrom = 5;
    S().PanelCount = S().PanelTotal = 2;
  }
  void TearDown() override { temp_.Leave(); }
  store::SurveyStore& S() { return *store_; }
  // The stream is a temporary, so the file is closed before Enter reads it. Binary mode leaves the
  // \r\n pairs as given.
  static void Write(const std::string& text) { std::ofstream("PRNT11.INI", std::ios::binary) << text; }
  output::PrinterMenuSettings Enter() { return output::EnterPrinterSettings(files_, S()); }

  testcommon::TempDir temp_;
  std::unique_ptr<store::SurveyStore> store_ = std::make_unique<store::SurveyStore>();
  platform::Files files_;
};

TEST_F(PrinterIni, WrittenInPrintZonesWithOneTextALine) {
  output::PrinterMenuSettings set = Enter();
  set.title = "Site 1";
  set.printer = "O";
  output::SavePrinterSettings(files_, set, 2);
  // Numbers start in zones of 14 columns with a blank before the digits, so 8 stands at column 15
  // and 7.1 at column 29, counted from 0. An empty setting still takes up its line, since the
  // lines are known by position only.
  EXPECT_EQ(testcommon::ReadBytes("PRNT11.INI"),
            " 2             8             7.1           8 \r\n"
            " 3.227273      .3227273      0             1.45 \r\n"
            "metres\r\n\r\nSite 1\r\nT\r\nP\r\nN\r\nN\r\nO\r\n\r\nI\r\nN\r\nN\r\nN\r\nO\r\n");
}

TEST_F(PrinterIni, ReadBackAsWritten) {
  output::PrinterMenuSettings set = Enter();
  // Both width fields are set alike because the unit is inches here, while the checks below look
  // at the inch fields.
  set.width = set.width_in = 6;
  set.paper_width = 10;
  set.panel_height = 2;
  set.gap = 0.25f;
  set.left_margin = 2;
  set.top_margin = 0.5f;
  set.comment_marks = "Y";
  set.line_names = "Y";
  set.labels_position = "V";
  set.axis_unit = "km";
  set.printer = "R";
  // Titles with commas, quotes and leading blanks come back whole.
  for (const std::string title : {"Site 1, lines 1-8", "  indented", "say \"hi\", twice", ""}) {
    SCOPED_TRACE(title);
    set.title = title;
    output::SavePrinterSettings(files_, set, 2);
    const output::PrinterMenuSettings got = Enter();
    EXPECT_EQ(got.title, title);
    EXPECT_EQ(got.width_in, 6);
    EXPECT_EQ(got.paper_width, 10);
    EXPECT_EQ(got.panel_height_in, 2);
    EXPECT_EQ(got.gap_in, 0.25f);
    EXPECT_EQ(got.left_margin, 2);
    EXPECT_EQ(got.top_margin, 0.5f);
    EXPECT_EQ(got.comment_marks, "Y");
    EXPECT_EQ(got.line_names, "Y");
    EXPECT_EQ(got.labels_position, "V");
    EXPECT_EQ(got.axis_unit, "km");
    // The printer code gives both a name and a command family, so code R has its own name but
    // shares family 'E'.
    EXPECT_EQ(got.PrinterName(), "Riteman");
    EXPECT_EQ(got.Family(), 'E');
    EXPECT_EQ(got.axis_level, 5);  // always the first plotted component's bottom
  }
}

TEST_F(PrinterIni, FileForThreePanelsReadWithTwoRecomputesPanelsAndMargins) {
  // The leading 3 differs from the store's two panels, so panel height 1, gap .1 and both margins
  // of 3 are dropped, while width, height and paper width stay.
  Write(" 3  6  5.5  10\r\n 1  .1  3  3\r\nm\r\nY\r\nT1\r\nB\r\nL\r\nC\r\nN\r\nI\r\nY\r\nI\r\nY\r\nN\r\nN\r\nI\r\n");
  const output::PrinterMenuSettings got = Enter();
  EXPECT_EQ(got.width_in, 6);
  EXPECT_EQ(got.height_in, 5.5f);
  EXPECT_EQ(got.paper_width, 10);
  // The height is shared out in 22 parts, 10 for each of the two panels and 1 for each gap: 5.5 /
  // 22 gives a gap of 0.25 and panels of 2.5.
  EXPECT_FLOAT_EQ(got.panel_height_in, 5.5f / 22 * 10);
  EXPECT_FLOAT_EQ(got.gap_in, 5.5f / 22);
  // Half of what the paper leaves beside the plot: (10 - 6) / 2.
  EXPECT_EQ(got.left_margin, 2);
  EXPECT_EQ(got.top_margin, 2.25f);
  EXPECT_EQ(got.title, "T1");
  EXPECT_EQ(got.title_position, "B");
  EXPECT_EQ(got.PrinterName(), "IBM Pro");
  EXPECT_EQ(got.Family(), 'I');
}

TEST_F(PrinterIni, CentimetreFileGivesInchValues) {
  // The C on the tenth text line marks centimetres. Sizes are divided by 2.54, so 20.32 becomes 8
  // and 1.27 becomes 0.5, but the margin .5 is taken as it stands.
  Write(" 2  20.32  25.4  8\r\n 10.16  1.27  .5  1\r\nm\r\n\r\n\r\nT\r\nP\r\nN\r\nN\r\nO\r\n\r\nC\r\nN\r\nN\r\nN\r\nE\r\n");
  const output::PrinterMenuSettings got = Enter();
  EXPECT_TRUE(got.centimetres());
  EXPECT_FLOAT_EQ(got.width_in, 8);
  EXPECT_FLOAT_EQ(got.height_in, 10);
  EXPECT_FLOAT_EQ(got.panel_height_in, 4);
  EXPECT_FLOAT_EQ(got.gap_in, 0.5f);
  EXPECT_EQ(got.left_margin, 0.5f);  // margins are kept in inches
  const output::PrinterPlotSettings plot = output::ToPlotSettings(got);
  EXPECT_FLOAT_EQ(plot.plot_width, 8);
  EXPECT_FLOAT_EQ(plot.panel_height, 4);
}

TEST_F(PrinterIni, MissingShortOrBrokenFilesGiveTheDefaults) {
  for (const std::string& text : {std::string(), std::string(" 2  6  5  10\r\n 1  .1  3  3\r\nm\r\nY\r\n"),
                                 std::string(" 2  6\r\n"), std::string(" 99999999  6  5  10\r\n")}) {
    SCOPED_TRACE(text);
    // The file of the previous round must go, or the empty case would read it instead of finding
    // none.
    std::remove("PRNT11.INI");
    if (!text.empty()) Write(text);
    const output::PrinterMenuSettings got = Enter();
    // The second and third texts hold a valid width of 6 before they break off, so 8 shows that
    // values already read are dropped too.
    EXPECT_EQ(got.width_in, 8);
    EXPECT_EQ(got.height_in, 7.1f);
    EXPECT_EQ(got.paper_width, 8);
    EXPECT_EQ(got.axis_unit, "metres");
    EXPECT_EQ(got.comment_marks, "");
    EXPECT_EQ(got.printer, "E");
    EXPECT_EQ(got.left_margin, 0);
    EXPECT_FLOAT_EQ(got.top_margin, 1.45f);
    // The channel must be closed again even when reading stops early.
    EXPECT_FALSE(files_.IsOpen(output::kPrinterIniChannel));
  }
  // A paper width of 0 becomes 8; an unknown printer code Epson.
  Write(" 2  6  5  0\r\n 1  .1  3  3\r\nm\r\n\r\n\r\nT\r\nP\r\nN\r\nN\r\nO\r\n\r\nI\r\nN\r\nN\r\nN\r\nZ\r\n");
  const output::PrinterMenuSettings got = Enter();
  EXPECT_EQ(got.paper_width, 8);
  EXPECT_EQ(got.printer, "E");
}

}  // namespace
