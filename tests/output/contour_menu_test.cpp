// The Contour File Menu as a user drives it from the main menu.
#include "output/contour_menu.h"

#include <filesystem>
#include <iterator>
#include <optional>

#include "common/file_size_limit.h"
#include "output_fixture.h"

namespace outputtest {
namespace {

using shelltest::Item;

// Item n of the Contour File Menu from item 1.
std::vector<Key> Menu(int item) {
  std::vector<Key> keys(static_cast<size_t>(item - 1), kDown);
  keys.push_back(kEnter);
  return keys;
}
// From item `from` (where the highlight stays after items 1-6) to item n.
std::vector<Key> MenuFrom(int from, int item) {
  std::vector<Key> keys;
  for (int i = from; i < item; ++i) keys.push_back(kDown);
  keys.push_back(kEnter);
  return keys;
}

std::vector<Key> Line(const std::string& text) { return Keys({Type(text), {kEnter}}); }

// One line of `n` points, stations 0, 10, 20, ...
void PointsLine(store::SurveyStore& s, int n) {
  std::vector<Pt> points;
  for (int i = 0; i < n; ++i) points.push_back({10.0f * i, 1.5f, 0.25f, 0});
  AddLine(s, "100", 'B', 'V', '1', points);
}

class ContourMenuTest : public OutputTest {};

TEST_F(ContourMenuTest, MenuScreenWithItsInitialSettings) {
  StartWithDemo();
  Run(Item(3));
  EXPECT_TRUE(RowHas(2, "*****   KORVEL  Contour File Menu   *****"));
  EXPECT_TRUE(RowHas(4, "There are 8 profile lines in memory containing 324 data points"));
  EXPECT_EQ(Inside(7, 16), "Format of created file     : GEOSOFT format");
  EXPECT_EQ(Inside(8, 16), "Name of file to be created :");
  EXPECT_EQ(Inside(9, 16), "Dipoles mode               : Vertical");
  EXPECT_EQ(Inside(10, 16), "Instrument Orientation     : 1");
  EXPECT_EQ(Inside(11, 16), "Components                 : Both");
  EXPECT_EQ(Inside(12, 16), "Survey geometry            : Arbitrary");
  EXPECT_EQ(Inside(13, 16), "C R E A T E   F I L E");
  EXPECT_EQ(Inside(14, 16), "Return to Main Menu");
  EXPECT_EQ(Inside(15, 16), "End program");
  EXPECT_EQ(Attr(7, 16), 0x70);  // item 1 highlighted
  EXPECT_EQ(Attr(7, 40), 0x07);
  Run({kDown, kDown});
  EXPECT_EQ(Text(9, 16, 12), "Dipoles Mode");  // the item's own text
  EXPECT_EQ(Attr(9, 16), 0x70);
  EXPECT_EQ(Attr(7, 16), 0x07);
}

TEST_F(ContourMenuTest, NoLinesGivesTheNoDataMessage) {
  Start();
  Run(Item(3));
  EXPECT_TRUE(RowHas(18, "! NO DATA !"));
}

TEST_F(ContourMenuTest, ReturnToMainMenuAndEndProgram) {
  StartWithDemo();
  Run(Keys({Item(3), Menu(8)}));
  EXPECT_TRUE(RowHas(14, "Enter Data Files"));
  EXPECT_FALSE(exited_);
  Start(platform::Adapter::kVga, [](korvel::Korvel& k) { LoadDemo(*k.store, k.Loader, "SITE1.R17"); });
  Run(Keys({Item(3), Menu(9)}));
  EXPECT_TRUE(exited_);
  EXPECT_EQ(exit_status_, 0);
}

TEST_F(ContourMenuTest, SettingItems) {
  struct Case {
    std::vector<Key> keys;
    int row;
    std::string text;
  };
  const Case cases[] = {
      {Keys({Menu(1), Type("s")}), 7, "Format of created file     : SURFER format"},
      {Keys({Menu(1), {kEnter}}), 7, "Format of created file     : Generic ASCII XYZ file"},
      {Keys({Menu(1), Type("xg")}), 7, "Format of created file     : GEOSOFT format"},
      // (The highlight writes the item's own text, "Dipoles Mode", over the label.)
      {Keys({Menu(3), Type("h")}), 9, "Dipoles Mode               : Horizontal"},
      {Keys({Menu(4), Type("2")}), 10, "Instrument Orientation     : 2"},
      {Keys({Menu(4), Type("x")}), 10, "Instrument Orientation     : 1"},
      {Keys({Menu(5), Type("q")}), 11, "Components                 : Conductivity"},
      {Keys({Menu(5), Type("c")}), 11, "Components                 : Conductivity"},
      {Keys({Menu(5), Type("i")}), 11, "Components                 : Inphase"},
      {Keys({Menu(5), Type("z")}), 11, "Components                 : Both"},
      {Keys({Menu(6), Type("1"), Line("25"), Line("100"), Type("y")}), 12,
       "Survey geometry            : Lines along X,interval Y: 25"},
      {Keys({Menu(6), Type("1"), Line(""), Type("y")}), 12,
       "Survey geometry            : Lines along X, line number - Y"},
      {Keys({Menu(6), Type("3"), Line(""), Type("y")}), 12,
       "Survey geometry            : Lines along Y, line number - X"},
      {Keys({Menu(6), Type("4"), Type("y")}), 12, "Survey geometry            : Lines along Y"},
      {Keys({Menu(6), Type("9"), Type("y")}), 12, "Survey geometry            : Arbitrary"},
  };
  for (const Case& c : cases) {
    Start(platform::Adapter::kVga, [](korvel::Korvel& k) { LoadDemo(*k.store, k.Loader, "SITE1.R17"); });
    Run(Keys({Item(3), c.keys}));
    // The item's row is written again; the highlight stays on it.
    EXPECT_EQ(Inside(c.row, 16), c.text);
    EXPECT_EQ(Attr(c.row, 16), 0x70) << c.text;
  }
}

TEST_F(ContourMenuTest, WrongKeysAtFormatAndDipoleBeep) {
  StartWithDemo();
  Run(Keys({Item(3), Menu(1), Type("x")}));
  EXPECT_TRUE(Heard(100, 0.5));
  EXPECT_TRUE(RowHas(20, "(A)SCII generic XYZ file, (S)urfer, (G)eosoft format (default is A):"));
  Run(Type("a"));
  EXPECT_FALSE(RowHas(20, "(A)SCII"));
}

TEST_F(ContourMenuTest, DefaultExtensions) {
  struct Case {
    std::vector<Key> format;
    const char* typed;
    const char* name;
  };
  const Case cases[] = {
      {Type(""), "map", "MAP.XYZ"},
      {Keys({Menu(1), Type("s")}), "fieldsurvey1", "FIELDSUR.DAT"},
      {Keys({Menu(1), Type("s")}), "map.txt", "MAP.TXT"},
      {Keys({Menu(1), Type("s")}), "   abc", "ABC.DAT"},
      {Keys({Menu(1), Type("a")}), "plain", "PLAIN"},
  };
  for (const Case& c : cases) {
    Start(platform::Adapter::kVga, [](korvel::Korvel& k) { LoadDemo(*k.store, k.Loader, "SITE1.R17"); });
    Run(Keys({Item(3), c.format, MenuFrom(1, 2), Line(c.typed)}));
    EXPECT_EQ(Inside(8, 16), std::string("Name of file to be created : ") + c.name);
    EXPECT_TRUE(std::filesystem::exists(c.name)) << c.name;  // made by the existence test
    EXPECT_EQ(std::filesystem::file_size(c.name), 0u);
    std::filesystem::remove(c.name);
  }
}

TEST_F(ContourMenuTest, ExistingFileQuestionFromSixBytes) {
  StartWithDemo();
  WriteFile("FIVE.XYZ", "12345");
  Run(Keys({Item(3), MenuFrom(1, 2), Line("five")}));
  EXPECT_FALSE(RowHas(20, "This file already exist"));
  EXPECT_EQ(Inside(8, 16), "Name of file to be created : FIVE.XYZ");

  WriteFile("SIX.XYZ", "123456");
  Start(platform::Adapter::kVga, [](korvel::Korvel& k) { LoadDemo(*k.store, k.Loader, "SITE1.R17"); });
  Run(Keys({Item(3), MenuFrom(1, 2), Line("six")}));
  EXPECT_TRUE(RowHas(20, "**** This file already exist on the disk ****"));
  EXPECT_TRUE(RowHas(21, "(A)ppend, (O)verwrite or (C)hange (default is C):"));
  EXPECT_TRUE(Heard(200, 2));
  EXPECT_TRUE(Heard(260, 3));
  Run({Ch('x')});  // change: the name is asked again
  EXPECT_TRUE(RowHas(19, "Enter name for file to be created (<Esc> to exit) :"));
  Run({kEsc});
  EXPECT_EQ(Inside(8, 16), "Name of file to be created :");
  EXPECT_EQ(ReadBytes("SIX.XYZ"), "123456");
}

// Geometry 5 in GEOSOFT, typed as a user would: the file equals the golden
// one the writer makes for the same answers.
TEST_F(ContourMenuTest, CreateGeosoftArbitraryAndView) {
  StartWithDemo();
  std::vector<Key> per_line = Keys({Type("y"), Line("500,0"), Line("500,200"), Line("")});
  for (int i = 0; i < 5; ++i) per_line.push_back(Ch('n'));  // L025N .. L125N
  per_line = Keys({per_line, Type("y"), Line("0,150"), Line("200,300"), Line("150"), Type("n")});
  Run(Keys({Item(3), MenuFrom(1, 2), Line("g5"), MenuFrom(2, 6), Type("5n"), MenuFrom(6, 7), per_line}));
  // The viewer: a window over the menu on page 3.
  EXPECT_EQ(pc_->screen().visible_page(), 3);
  EXPECT_TRUE(RowHas(4, "File G5.XYZ      80 data points"));
  EXPECT_EQ(Text(5, 25, 33), "X          Y        Q/P       I/P");
  EXPECT_EQ(Text(6, 18, 10), "LINE  500 ");
  EXPECT_EQ(Text(7, 18, 44), "    500.000      0.000     18.465      0.833");
  EXPECT_TRUE(RowHas(24, "<PgDn> or \u2193 scroll, <Esc> exit"));
  EXPECT_EQ(Attr(7, 18), 0x70);
  std::filesystem::remove("G5.XYZ");  // the run is replayed from the start
  Run({kEsc});
  EXPECT_EQ(pc_->screen().visible_page(), 0);
  EXPECT_EQ(Inside(8, 16), "Name of file to be created :");  // cleared for the next file
  EXPECT_EQ(ReadBytes("G5.XYZ"), ReadBytes(std::filesystem::path(KORVEL_SOURCE_DIR) /
                                           "tests/output/golden/geosoft_geometry5.xyz"));
}

TEST_F(ContourMenuTest, ViewerPagesAndScrolls) {
  struct Case {
    int lines;
    std::vector<Key> keys;
    bool end_shown;
    const char* row6;
    const char* row23;
  };
  const Case cases[] = {
      {17, {}, true, "      0.000    100.000      1.500", ""},
      {18, {}, false, "      0.000    100.000      1.500", "    170.000    100.000      1.500"},
      {18, {shelltest::Ext(platform::kScanPgDn)}, true, "", ""},
      {18, {kDown}, true, "      0.000    100.000      1.500", "    170.000    100.000      1.500"},
      {20, {kDown}, false, "     10.000    100.000      1.500", "    180.000    100.000      1.500"},
      {20, {shelltest::Ext(platform::kScanPgDn)}, true, "    180.000    100.000      1.500", ""},
      {20, {Ch('x')}, false, "      0.000    100.000      1.500", "    170.000    100.000      1.500"},
  };
  for (const Case& c : cases) {
    const int n = c.lines;
    std::filesystem::remove("V.TXT");
    Start(platform::Adapter::kVga, [n](korvel::Korvel& k) { PointsLine(*k.store, n); });
    // Generic format, conductivity, geometry 1 with names as Y, all lines.
    Run(Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 2), Line("v.txt"), MenuFrom(2, 5), Type("q"),
              MenuFrom(5, 6), Type("1"), Line(""), Type("y"), MenuFrom(6, 7), c.keys}));
    const std::string what = std::to_string(n) + " lines, " + std::to_string(c.keys.size()) + " keys";
    EXPECT_EQ(RowHas(24, "End of file, any key to continue"), c.end_shown) << what;
    EXPECT_EQ(Text(6, 18, 33), std::string(c.row6).empty() ? std::string(33, ' ') : c.row6) << what;
    EXPECT_EQ(Text(23, 18, 33), std::string(c.row23).empty() ? std::string(33, ' ') : c.row23) << what;
  }
}

TEST_F(ContourMenuTest, NoFileNameAndNoDataMessages) {
  StartWithDemo();
  Run(Keys({Item(3), Menu(7)}));
  EXPECT_TRUE(RowHas(19, "! FILE NAME IS NOT SPECIFIED !"));
  Run({Ch(' ')});
  EXPECT_EQ(Attr(7, 16), 0x70);  // drawn anew, item 1 highlighted

  // Horizontal dipoles: SITE1 has none.
  Start(platform::Adapter::kVga, [](korvel::Korvel& k) { LoadDemo(*k.store, k.Loader, "SITE1.R17"); });
  WriteFile("OLD.TXT", "old contents\r\n");
  Run(Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 2), Line("old.txt"), Type("a"), MenuFrom(2, 3),
            Type("h"), MenuFrom(3, 7)}));
  EXPECT_TRUE(RowHas(17, "There is not data written into file"));
  EXPECT_TRUE(RowHas(18, "Check Component, Mode and Orientation options"));
  EXPECT_TRUE(Heard(100, 2));
  Run({Ch(' ')});
  EXPECT_EQ(ReadBytes("OLD.TXT"), "old contents\r\n");  // appended to: unchanged
  EXPECT_EQ(Inside(8, 16), "Name of file to be created :");
}

TEST_F(ContourMenuTest, OverwriteAndAppend) {
  auto start = [this] {
    Start(platform::Adapter::kVga, [](korvel::Korvel& k) { PointsLine(*k.store, 1); });
  };
  const std::string line = "      0.000    100.000      1.500\r\n";
  auto create = [](char answer) {
    return Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 2), Line("f.txt"), {Ch(answer)},
                 MenuFrom(2, 5), Type("q"), MenuFrom(5, 6), Type("1"), Line(""), Type("y"),
                 MenuFrom(6, 7), {kEsc}});
  };
  WriteFile("F.TXT", "earlier line\r\n");
  start();
  Run(create('a'));
  EXPECT_EQ(ReadBytes("F.TXT"), "earlier line\r\n" + line);
  start();
  Run(create('o'));
  EXPECT_EQ(ReadBytes("F.TXT"), line);
}

// Settled here: every file starts the line coordinate of geometries 1 and 3
// from the first line's again, so a second file made in the same visit
// (the inphase after the conductivity, say) gets the same coordinates.
TEST_F(ContourMenuTest, SecondFileStartsFromTheFirstCoordinateAgain) {
  Start(platform::Adapter::kVga, [](korvel::Korvel& k) {
    AddLine(*k.store, "A", 'B', 'V', '1', {{0, 1, 2, 0}});
    AddLine(*k.store, "B", 'B', 'V', '1', {{0, 3, 4, 0}});
  });
  auto file = [](const std::string& name, char component) {
    return Keys({MenuFrom(1, 2), Line(name), MenuFrom(2, 5), {Ch(component)}, MenuFrom(5, 7), {kEsc}});
  };
  Run(Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 6), Type("3"), Line("50"), Line("1000"),
            Type("y"), {shelltest::kUp}, {shelltest::kUp}, {shelltest::kUp}, {shelltest::kUp},
            {shelltest::kUp}, file("q.txt", 'q'), file("i.txt", 'i')}));
  EXPECT_EQ(ReadBytes("Q.TXT"), "   1000.000      0.000      1.000\r\n   1050.000      0.000      3.000\r\n");
  EXPECT_EQ(ReadBytes("I.TXT"), "   1000.000      0.000      2.000\r\n   1050.000      0.000      4.000\r\n");
}

TEST_F(ContourMenuTest, FileErrorsAreShownAndTheMenuGoesOn) {
  struct Case {
    std::vector<Key> keys;
    const char* message;
    rlim_t full_at = 0;  // a disk that takes no file longer than this
  };
  const Case cases[] = {
      // The name cannot be created: found by the existence test.
      {Keys({Menu(1), Type("a"), MenuFrom(1, 2), Line("nodir/x.txt")}), "Path not found"},
      {Keys({Menu(1), Type("a"), MenuFrom(1, 2), Line("a*b")}),
       "The drive/file name you specified was not correct"},
      // A full disk while writing.
      {Keys({Menu(1), Type("a"), MenuFrom(1, 2), Line("full.txt"), MenuFrom(2, 6), Type("1"), Line(""),
             Type("y"), MenuFrom(6, 7)}),
       "An unexpected error has occured ( 61)", 64},
  };
  for (const Case& c : cases) {
    Start(platform::Adapter::kVga, [](korvel::Korvel& k) { PointsLine(*k.store, 3); });
    // Every run replays the keys from the start: the disk stays full.
    std::optional<testcommon::FileSizeLimit> full;
    if (c.full_at != 0) full.emplace(c.full_at);
    Run(Keys({Item(3), c.keys}));
    EXPECT_TRUE(RowHas(12, c.message)) << c.message << "\n" << Row(12);
    Run({Ch(' ')});
    EXPECT_TRUE(RowHas(2, "Contour File Menu")) << c.message;
    EXPECT_EQ(Attr(7, 16), 0x70);
    EXPECT_EQ(Inside(8, 16), "Name of file to be created :");
    EXPECT_FALSE(k_->pc.files().IsOpen(2));
    Run(MenuFrom(1, 8));
    EXPECT_TRUE(RowHas(14, "Enter Data Files")) << c.message << "\n" << Row(14);
  }
}

// "O" on a full disk: the error comes at the line that did not fit (before
// the next line's coordinate is asked), and the old file stays byte for
// byte with nothing left beside it.
TEST_F(ContourMenuTest, OverwriteOnAFullDiskKeepsTheOldFile) {
  const std::string old(200, 'o');
  testcommon::WriteBytes("OLD.TXT", old);
  Start(platform::Adapter::kVga, [](korvel::Korvel& k) {
    std::vector<Pt> points;
    for (int i = 0; i < 200; ++i) points.push_back({10.0f * i, 1.5f, 0.25f, 0});
    AddLine(*k.store, "A", 'B', 'V', '1', points);
    AddLine(*k.store, "B", 'B', 'V', '1', points);
  });
  // Generic format, geometry 2 (a coordinate typed per line), every line.
  const std::vector<Key> to_create = Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 2), Line("old.txt"),
                                           Type("o"), MenuFrom(2, 6), Type("2"), Type("y"),
                                           MenuFrom(6, 7)});
  testcommon::FileSizeLimit full(4096);  // for every replay of the keys
  Run(Keys({to_create, Line("100")}));  // line A's coordinate only
  EXPECT_TRUE(RowHas(12, "An unexpected error has occured ( 61)")) << Row(12);
  Run({Ch(' ')});
  EXPECT_TRUE(RowHas(2, "Contour File Menu"));
  EXPECT_EQ(testcommon::ReadBytes("OLD.TXT"), old);
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    EXPECT_EQ(e.path().filename(), "OLD.TXT");
  }
}

TEST_F(ContourMenuTest, WriteProtectedFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
  std::filesystem::create_directory("RO");
  std::filesystem::permissions("RO", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  Start(platform::Adapter::kVga, [](korvel::Korvel& k) { PointsLine(*k.store, 3); });
  Run(Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 2), Line("ro/x.txt")}));
  const bool message = RowHas(12, "An unexpected error has occured ( 70)");
  Run({Ch(' ')});
  const bool menu = RowHas(2, "Contour File Menu");
  std::filesystem::permissions("RO", std::filesystem::perms::owner_all);
  EXPECT_TRUE(message);
  EXPECT_TRUE(menu);
}

}  // namespace
}  // namespace outputtest

namespace outputtest {
namespace {

// Esc at a point of geometry 5 gives the file up: a file that was there
// keeps its bytes (overwrite and append alike), a new name leaves no file,
// no temporary file stays, and the menu says so on one line.
TEST_F(ContourMenuTest, EscAtAGeometryFivePointGivesTheFileUp) {
  struct Case {
    const char* what;
    std::optional<std::string> before;  // the file's bytes before, if any
    std::vector<Key> answer;            // to the existing-file question
  };
  const std::string old_bytes = "      1.000      2.000      3.000\r\n      4.000      5.000      6.000\r\n";
  const std::vector<Case> cases = {
      {"new file", std::nullopt, {}},
      {"overwrite", old_bytes, {Ch('o')}},
      {"append", old_bytes, {Ch('a')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("G5.TXT");
    if (c.before) WriteFile("G5.TXT", *c.before);
    StartWithDemo();
    Run(Keys({Item(3), Menu(1), Type("a"), MenuFrom(1, 2), Line("g5.txt"), c.answer, MenuFrom(2, 6),
              Type("5n"), MenuFrom(6, 7), Type("y"), Line("500,0"), {kEsc}}));
    EXPECT_TRUE(RowHas(18, "Writing of G5.TXT given up with <Esc>, nothing written")) << Row(18);
    EXPECT_EQ(Inside(13, 16), "C R E A T E   F I L E");  // the menu is back
    if (c.before) {
      EXPECT_EQ(ReadBytes("G5.TXT"), *c.before);
    } else {
      EXPECT_FALSE(std::filesystem::exists("G5.TXT"));
    }
    for (const auto& entry : std::filesystem::directory_iterator("."))
      EXPECT_NE(entry.path().filename().string().rfind(".G5.TXT", 0), 0u) << entry.path();
  }
}

}  // namespace
}  // namespace outputtest
