// The data listing: its rows, its three destinations and its paging.
#include "output/listing.h"

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "output_fixture.h"

namespace outputtest {
namespace {

using shelltest::Item;

// A "B" line and an "I" line with every kind of row.
void TwoLines(store::SurveyStore& s) {
  const int b = AddLine(s, "L000N", 'B', 'V', '1',
                        {{0, 18.465f, 0.833f, 0},
                         {0, 0, 0, -1},
                         {5, 17.6846f, -0.0004f, 1},
                         {10, 8000, 8000, 0},
                         {15, 21.177f, 0.583f, 2},
                         {20, 123.4f, -12.25f, 3}});
  s.Line[b].LineDirection = 3;
  s.Line[b].LineDate = {0, 17, 5, 95};
  s.Line[b].LineTime = {0, 9, 0};
  const int i = AddLine(s, "T100E", 'I', 'H', '2',
                        {{250, 8000, -1.25f, 0},
                         {245, 12, 8000, 0},
                         {240, 0, 0, -1},
                         {235, 0, 3.5f, 1}});
  s.Line[i].LineDirection = 0;
  s.Line[i].LineDate = {0, 1, 12, 1995};
  s.Line[i].LineTime = {0, 14, 35};
}

const std::string kLine1 =
    "LINE: L000N       Direction: E\r\n"
    "Date: 17- 5-95    Time:  9: 0\r\n"
    "Component: Both   Dipole mode: Vertical   Instrument Orientation: 1\r\n"
    "Start station: 0     Final station: 20 \r\n"
    "   Station   Cond.[mS/m]  Inphase [ppt]\r\n"
    "      0.000     18.465      0.833\r\n"
    "  --->  Comment : note 1\r\n"
    "      5.000     17.685      0.000  Marker\r\n"
    "     skipped reading\r\n"
    "     15.000     21.177      0.583  New segment\r\n"
    "     20.000    123.400    -12.250  Marker  New segment\r\n";
const std::string kLine2 =
    "LINE: T100E       Direction: N\r\n"
    "Date:  1-12-95    Time: 14:35\r\n"
    "Component: Inphase   Dipole mode: Horizontal   Instrument Orientation: 2\r\n"
    "Start station: 250     Final station: 235 \r\n"
    "   Station   Inphase [ppt]\r\n"
    "    250.000     -1.250\r\n"
    "     skipped reading\r\n"
    "  --->  Comment : note 2\r\n"
    "    235.000      3.500  Marker\r\n";

TEST(ListingText, RowsOfEachComponent) {
  store::SurveyStore s;
  TwoLines(s);
  const int q = AddLine(s, "Q1", 'Q', 'V', '1', {{12345678.0f, 7, 9, 0}, {8, 7000, 8000, 0}});
  // Station and reading(s) in 11-character fields: 33 characters for "B",
  // 22 for "I" and "Q"; a value too wide gets "%" and its whole number.
  EXPECT_EQ(output::ListingRow(s, 1, 1).size(), 33u);
  EXPECT_EQ(output::ListingRow(s, 2, 7), "    250.000     -1.250");
  EXPECT_EQ(output::ListingRow(s, q, 11), "%12345678.000      7.000");
  EXPECT_EQ(output::ListingRow(s, q, 12), "      8.000   7000.000");  // 7000 is a reading
  // The inphase line's skipped reading is seen on its inphase value; its
  // conductivity of 8000 does not matter.
  EXPECT_EQ(output::ListingRow(s, 2, 8), "     skipped reading");
  EXPECT_EQ(output::ListingColumns('Q'), "   Station   Conductivity [mS/m]");
}

// The rows a file takes a line at a time (formed in a buffer of the room
// asked for) against the rows one by one with their CR LFs: every kind of
// row, each component, a comment longer than a reading's row, and a field
// too wide for its pattern.
TEST(ListingText, LineRowsAsTheRowsOneByOne) {
  store::SurveyStore s;
  TwoLines(s);
  AddLine(s, "Q1", 'Q', 'V', '1', {{12345678.0f, 7, 9, 0}, {8, -7000, 8000, 3}, {9, 0, 0, -1}});
  s.Comment[s.CommentCount] = std::string(300, 'c');
  for (int line = 1; line <= s.LineCount; ++line) {
    const int first = s.Line[line].LinePointRange[1], last = s.Line[line].LinePointRange[2];
    std::string one_by_one, appended;
    for (int p = first; p <= last; ++p) {
      one_by_one += output::ListingRow(s, line, p) + "\r\n";
      output::AppendListingLine(appended, s, line, p);
    }
    const size_t room = output::ListingLinesRoom(s, line, first, last);
    std::vector<char> text(room);
    char* end = text.data();
    for (int p = first; p <= last; ++p) end = output::WriteListingLine(end, s, line, p);
    ASSERT_LE(static_cast<size_t>(end - text.data()), room) << line;
    EXPECT_EQ(std::string(text.data(), end), one_by_one) << line;
    EXPECT_EQ(appended, one_by_one) << line;
  }
}

TEST(ListingText, HeaderWords) {
  store::SurveyStore s;
  struct Case {
    int16_t direction;
    char component, mode, orient;
    const char* line1_end;
    const char* line3;
  };
  const Case cases[] = {
      {0, 'Q', 'V', '1', "Direction: N", "Component: Conductivity   Dipole mode: Vertical   Instrument Orientation: 1"},
      {1, 'B', 'H', '2', "Direction: S", "Component: Both   Dipole mode: Horizontal   Instrument Orientation: 2"},
      {2, 'I', 'V', '2', "Direction: W", "Component: Inphase   Dipole mode: Vertical   Instrument Orientation: 2"},
      {7, 'Q', 'H', '1', "Direction: E", "Component: Conductivity   Dipole mode: Horizontal   Instrument Orientation: 1"},
  };
  for (const Case& c : cases) {
    const int line = AddLine(s, "X", c.component, c.mode, c.orient, {{-12.5f, 1, 1, 0}, {1e7f, 1, 1, 0}});
    s.Line[line].LineDirection = c.direction;
    const auto header = output::ListingHeader(s, line);
    ASSERT_EQ(header.size(), 4u);
    EXPECT_EQ(header[0], std::string("LINE: X       ") + c.line1_end);
    EXPECT_EQ(header[2], c.line3);
    EXPECT_EQ(header[3], "Start station:-12.5     Final station: 1E+07 ");
  }
}

class ListingDialog : public OutputTest {
 protected:
  void StartTwoLines() { StartWith(TwoLines); }
};

TEST_F(ListingDialog, AsciiFileOfABothAndAnInphaseLine) {
  StartTwoLines();
  Run(Keys({Item(5), Type("C"), Type("list.txt"), {kEnter, kEnter}}));
  EXPECT_EQ(ReadBytes("LIST.TXT"), kLine1 + kLine2);
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));  // back in the main menu
}

TEST_F(ListingDialog, PrinterGetsAnEmptyLineBeforeEachProfile) {
  lpt1_.Set("file:" + (dir_ / "paper.prn").string());
  StartTwoLines();
  Run(Keys({Item(11), Type("P"), {kEnter}}));
  EXPECT_EQ(ReadBytes(dir_ / "paper.prn"), "\n" + kLine1 + "\n" + kLine2);
}

TEST_F(ListingDialog, PrinterWithoutSettingsWritesLpt1PrnAndKeepsEarlierPages) {
  StartTwoLines();
  Run(Keys({Item(11), Type("P"), Type("t100e"), {kEnter},  //
            Item(5), Type("P"), Type("T100E"), {kEnter}}));
  EXPECT_EQ(ReadBytes("LPT1.PRN"), "\n" + kLine2 + "\n" + kLine2);
}

TEST_F(ListingDialog, PrinterFaultsAreShownAndTheProgramGoesOn) {
  struct Case {
    std::string setting;
    const char* message;
  };
  const Case cases[] = {
      {"command:sh -c 'cat >/dev/null; exit 1'", "Device fault. Check printer"},
      {"command:no-such-printer-program-korvel", "Device fault. Check printer"},
      {"device:/dev/full", "Out of paper"},
      {"device:" + (dir_ / "no-printer").string(), "Device timeout. Check printer"},
      {"lpr:office", "An unexpected error has occurred"},
  };
  for (const Case& c : cases) {
    lpt1_.Set(c.setting);
    StartTwoLines();
    Run(Keys({Item(11), Type("P"), {kEnter}}));
    EXPECT_TRUE(RowHas(17, c.message)) << c.setting << "\n" << Row(17);
    EXPECT_TRUE(RowHas(18, "any key to continue..."));
    Run({Ch(' ')});
    EXPECT_TRUE(RowHas(14, "Enter Data Files")) << c.setting;
    EXPECT_FALSE(k_->pc.files().IsOpen(1));
  }
}

// A file that is there (here a survey file) is not replaced without a word:
// the contour writer's question, and a listing that does not finish leaves
// the file as it was.
TEST_F(ListingDialog, ExistingFileIsAskedForAndReplacedOnlyWhenFinished) {
  const std::string survey = "RX170 V1.0 SITE3.R17     PC\r\nL   100      QV1  N  N 0.0\r\n";
  const std::vector<Key> named = Keys({Item(5), Type("C"), Type("site3.r17"), {kEnter}});
  struct Case {
    const char* what;
    std::vector<Key> after;  // after the name
    std::string file;        // SITE3.R17 afterwards
  };
  const Case cases[] = {
      {"change, then Esc", Keys({Type("C"), {kEsc}}), survey},
      {"Enter changes", Keys({{kEnter, kEsc}}), survey},
      {"overwrite, Esc at the first row", Keys({Type("O"), {kEnter, kEsc}}), survey},
      {"overwrite", Keys({Type("o"), {kEnter}}), kLine1 + kLine2},
      {"append", Keys({Type("A"), {kEnter}}), survey + kLine1 + kLine2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testcommon::WriteBytes("SITE3.R17", survey);
    StartTwoLines();
    Run(named);
    EXPECT_TRUE(RowHas(20, "**** This file already exist on the disk ****")) << Row(20);
    EXPECT_TRUE(RowHas(21, "(A)ppend, (O)verwrite or (C)hange (default is C):")) << Row(21);
    Run(c.after);
    EXPECT_EQ(ReadBytes("SITE3.R17"), c.file);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
  }
  // "C" asks for the name again; a new name is written without a question.
  StartTwoLines();
  Run(Keys({named, Type("C")}));
  EXPECT_TRUE(RowHas(20, "Enter output file name (<Esc> to exit) :"));
  EXPECT_FALSE(RowHas(21, "(A)ppend"));
  Run(Keys({Type("new.txt"), {kEnter, kEnter}}));
  EXPECT_EQ(ReadBytes("NEW.TXT"), kLine1 + kLine2);
}

TEST_F(ListingDialog, FileThatCannotBeCreated) {
  StartTwoLines();
  Run(Keys({Item(5), Type("C"), Type("nodir/x.txt"), {kEnter, kEnter}}));
  EXPECT_TRUE(RowHas(17, "An unexpected error has occurred"));
  Run({Ch(' ')});
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
}

TEST_F(ListingDialog, ProfileThatWasNotEnteredIsAskedAgain) {
  StartTwoLines();
  Run(Keys({Item(5), Type("C"), Type("one.txt"), {kEnter}, Type("XYZ"), {kEnter}}));
  EXPECT_TRUE(RowHas(17, "Profile line XYZ was not entered,"));
  Run(Keys({{Ch(' ')}}));
  EXPECT_TRUE(RowHas(21, "Specify profile or press <ENTER> for ALL :"));
  EXPECT_FALSE(std::filesystem::exists("ONE.TXT"));
  Run(Keys({Type("T100E"), {kEnter}}));
  EXPECT_EQ(ReadBytes("ONE.TXT"), kLine2);
}

TEST_F(ListingDialog, EscOrAnEmptyNameEndsIt) {
  StartTwoLines();
  Run(Keys({Item(5), Type("x"), {kEsc}}));  // a wrong key asks again
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
  Run(Keys({Item(5), Type("C"), {kEnter}}));
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
  Run(Keys({Item(5), Type("D"), {kEsc}}));
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
  EXPECT_EQ(pc_->screen().foreground(), 7);
  EXPECT_EQ(pc_->screen().background(), 0);
}

// A line of 18 points makes 23 screen lines (five header lines): one pause,
// after the 23rd line, then the end message.
TEST_F(ListingDialog, ScreenPausesAfter23Lines) {
  StartWith([](store::SurveyStore& s) {
    std::vector<Pt> points;
    for (int i = 0; i < 18; ++i) points.push_back({static_cast<float>(5 * i), 10.0f + i, 0, 0});
    AddLine(s, "P18", 'Q', 'V', '1', points);
  });
  Run(Keys({Item(5), {kEnter, kEnter}}));
  EXPECT_EQ(Trimmed(1), "LINE: P18       Direction: N");
  EXPECT_EQ(Attr(1, 1), 0x0F);  // the header in bright white
  EXPECT_EQ(Attr(5, 4), 0x07);
  EXPECT_EQ(Trimmed(23), "     85.000     27.000");
  EXPECT_TRUE(RowHas(24, "Profile P18 - more to come, any key to continue or <Esc> to exit"));
  Run({Ch(' ')});
  EXPECT_EQ(Trimmed(23), "     85.000     27.000");
  EXPECT_EQ(Trimmed(24), "");
  EXPECT_TRUE(RowHas(25, "End of data, any key to continue..."));
  Run({Ch(' ')});
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
}

TEST_F(ListingDialog, ScreenScrollsWithoutHidingALine) {
  StartWith([](store::SurveyStore& s) {
    std::vector<Pt> points;
    for (int i = 0; i < 30; ++i) points.push_back({static_cast<float>(i), 1, 0, 0});
    AddLine(s, "P30", 'Q', 'V', '1', points);
  });
  Run(Keys({Item(5), Type("D"), Type("P30"), {kEnter}, {Ch(' ')}}));
  // 35 lines: the last 23 fill rows 1-23 after scrolling.
  EXPECT_EQ(Trimmed(1), "      7.000      1.000");
  EXPECT_EQ(Trimmed(23), "     29.000      1.000");
  EXPECT_TRUE(RowHas(25, "End of profile line P30, any key to continue..."));
}

TEST_F(ListingDialog, EscAtThePauseEndsTheListing) {
  StartWith([](store::SurveyStore& s) {
    std::vector<Pt> points(40, Pt{1, 2, 3, 0});
    AddLine(s, "P40", 'Q', 'V', '1', points);
  });
  // Each key typed only when the program waits for one: the Esc answers the
  // pause, not the poll before a row.
  RunStepped(Keys({Item(5), {kEnter, kEnter}}));
  EXPECT_TRUE(RowHas(24, "more to come"));
  RunStepped(Keys({Item(5), {kEnter, kEnter, kEsc}}));
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
  EXPECT_FALSE(k_->pc.files().IsOpen(1));
}

TEST_F(ListingDialog, EscWhileListingStopsBeforeTheNextRow) {
  StartTwoLines();
  // The Esc typed after the answers is seen before the first point row.
  Run(Keys({Item(5), Type("C"), Type("part.txt"), {kEnter, kEnter, kEsc}}));
  EXPECT_EQ(ReadBytes("PART.TXT"), kLine1.substr(0, kLine1.find("      0.000")));
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
}

TEST_F(ListingDialog, FromThePlotMenuOnPage3) {
  StartTwoLines();
  // Item 15 of the Screen Plot Menu: right to item 9, down to item 15.
  std::vector<Key> to_item15 = {shelltest::kRight};
  for (int i = 0; i < 6; ++i) to_item15.push_back(kDown);
  Run(Keys({Item(2), to_item15, {kEnter}}));
  EXPECT_EQ(pc_->screen().visible_page(), 3);
  EXPECT_TRUE(RowHas(19, "(D)isplay, (P)rint or (C)reate ASCII file (default is D) :"));
  Run(Keys({Type("C"), Type("plot.txt"), {kEnter}, Type("NONE"), {kEnter}}));
  // The message is drawn over a copy of the listing's page.
  EXPECT_EQ(pc_->screen().visible_page(), 2);
  EXPECT_TRUE(RowHas(17, "Profile line NONE was not entered,"));
  Run(Keys({{Ch(' '), kEnter}}));
  EXPECT_EQ(ReadBytes("PLOT.TXT"), kLine1 + kLine2);
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_TRUE(RowHas(2, "KORVEL  Screen Plot Menu"));
}

}  // namespace
}  // namespace outputtest
