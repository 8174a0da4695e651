/*
 * Drives the main menu with scripted keys and checks the text screen, the program's state and the
 * settings file it leaves on disk. Start brings the program up, optionally on another adapter or
 * with a callback that alters its state before the menu is drawn. Each later Run carries on from
 * where the last one left the program, so the order of the calls is part of a test. KORVEL.INI
 * ties start and end together: it is read during Start and written by End Program.
 */
#include <filesystem>
#include <iterator>
#include <optional>

#include "common/file_size_limit.h"
#include "shell_fixture.h"
#include "shell/setup_screens.h"

namespace shelltest {
namespace {

using platform::Adapter;

// Text takes a row, a column and a length, Attr a row and a column, all counted from 1. The
// padding in the expected strings is part of the check.
TEST_F(ShellTest, MainScreenShowsTitleSetupStatusAndMenu) {
  Start();
  ASSERT_TRUE(started_);
  Run({});
  EXPECT_EQ(Text(3, 34, 11), "K O R V E L");
  EXPECT_EQ(Text(4, 32, 15), "Ostrand Limited");
  EXPECT_EQ(Text(2, 67, 12), "Version 1.02");
  EXPECT_EQ(Text(9, 8, 26), "Mercury Switch :  Auto    ");
  EXPECT_EQ(Text(10, 8, 32), "Video Mode     :  VGA  640 x 480");
  EXPECT_EQ(Text(11, 8, 24), "Colour Display :  Colour");
  EXPECT_EQ(Text(9, 45, 25), "Number of profiles    : 0");
  EXPECT_EQ(Text(10, 45, 25), "Number of data points : 0");
  EXPECT_EQ(Text(11, 45, 25), "Number of comments    : 0");
  EXPECT_EQ(Text(14, 8, 16), "Enter Data Files");
  EXPECT_EQ(Text(20, 8, 11), "End Program");
  EXPECT_EQ(Text(14, 48, 30), "Copy Files from Polycorder 720");
  EXPECT_EQ(Text(20, 48, 20), "Clean Program Memory");
  EXPECT_EQ(Text(24, 24, 55), "  Use arrow keys to select mode and <ENTER> to execute ");
  // Frame with double separators on rows 12 and 23.
  EXPECT_EQ(Text(1, 2, 3), "\xC9\xCD\xCD");
  // The joints in column 2 and column 79 show that the frame spans those two columns and that the
  // separators meet its sides.
  EXPECT_EQ(Text(12, 2, 1), "\xCC");
  EXPECT_EQ(Text(23, 79, 1), "\xB9");
  // Item 1 highlighted, the rest normal; the title in bright white.
  EXPECT_EQ(Attr(14, 8), 0x70);
  EXPECT_EQ(Attr(15, 8), 0x07);
  EXPECT_EQ(Attr(3, 35), 0x0F);
  EXPECT_EQ(pc_->screen().visible_page(), 0);
}

struct AdapterCase {
  // The adapter is the input and the other two fields are what the program must find out for
  // itself. video_text must be exactly 14 characters long, because that is the length read from
  // the menu.
  Adapter adapter;
  const char* video_text;
  int best_mode;
};

class GraphicsTrial : public ShellTest, public ::testing::WithParamInterface<AdapterCase> {};

// Start tries the graphics modes and remembers the best one, yet the menu must appear in text mode
// afterwards. An EGA adapter, for example, must give mode 9 in BestScreenMode while the screen
// itself is in mode 0.
TEST_P(GraphicsTrial, FallsBackToTheBestModeTheAdapterHas) {
  const AdapterCase c = GetParam();
  Start(c.adapter);
  ASSERT_TRUE(started_);
  Run({});
  EXPECT_EQ(Text(10, 26, 14), c.video_text);
  EXPECT_EQ(k_->BestScreenMode, c.best_mode);
  EXPECT_EQ(pc_->screen().mode(), 0);  // the menu is in text mode
}

INSTANTIATE_TEST_SUITE_P(Adapters, GraphicsTrial,
                         ::testing::Values(AdapterCase{Adapter::kVga, "VGA  640 x 480", 12},
                                           AdapterCase{Adapter::kEga, "EGA  640 x 350", 9},
                                           AdapterCase{Adapter::kCga, "CGA  640 x 200", 2}));

// Start itself ends the program here, so started_ stays false and there is no Run. The checks read
// the message that was left on the screen.
TEST_F(ShellTest, NoGraphicsAdapterShowsTheFatalMessageAndEnds) {
  Start(Adapter::kNone);
  EXPECT_FALSE(started_);
  EXPECT_NE(Row(12).find("The required graphic adapter is not detected"), std::string::npos);
  EXPECT_NE(Row(14).find("This program requires CGA, EGA or VGA graphic capabilities"),
            std::string::npos);
  EXPECT_NE(Row(18).find("by running PIKOLAN program directly."), std::string::npos);
  EXPECT_EQ(Text(10, 5, 1), "\xDA");
  EXPECT_EQ(Text(20, 75, 1), "\xD9");
  EXPECT_EQ(Attr(12, 6), 0x70);  // 0 on 7
  // No KORVEL.INI is written by a program that could not start.
  EXPECT_FALSE(std::filesystem::exists("KORVEL.INI"));
}

// Items 1 to 7 stand on rows 14 to 20 at column 8, items 8 to 14 on the same rows at column 48.
// Item 14 is therefore on row 20 of the right column. Up and Down run through all fourteen and
// wrap at the ends, while Left and Right change the number by 7.
TEST_F(ShellTest, ArrowKeysMoveTheHighlightAroundBothColumns) {
  Start();
  Run({kUp});  // item 1 -> item 14
  EXPECT_EQ(k_->MenuSel, 14);
  EXPECT_EQ(Attr(20, 48), 0x70);
  EXPECT_EQ(Attr(14, 8), 0x07);
  Run({kDown, kRight});  // 14 -> 1 -> 8
  EXPECT_EQ(k_->MenuSel, 8);
  Run({Ch('x'), kLeft});  // other keys are ignored; 8 -> 1
  EXPECT_EQ(k_->MenuSel, 1);
}

TEST_F(ShellTest, ContourItemWithoutDataShowsTheNoDataMessage) {
  Start();
  Run(Item(3));
  EXPECT_TRUE(Heard(500, 1));
  EXPECT_NE(Row(18).find("! NO DATA !"), std::string::npos);
  EXPECT_NE(Row(19).find("Data should be entered at proper option of Main Menu"), std::string::npos);
  EXPECT_NE(Row(20).find("any key to continue..."), std::string::npos);
  // The message covers rows 18 to 20 of the menu. Finding item 5 on row 18 again proves that the
  // key redrew the menu and did not just move on.
  Run({Ch(' ')});  // back to the menu with item 1 highlighted
  EXPECT_EQ(Text(18, 8, 12), "Display Data");
  EXPECT_EQ(k_->MenuSel, 1);
}

// Items whose dialogs are not built yet say so on one line, with the wrong
// key's tone; a key brings the menu back.
TEST_F(ShellTest, CopyFilesWithoutTheCompanionNamesItsFileName) {
  Start();
  Run(Item(8));
  EXPECT_NE(Row(6).find("Program pikolan does not exist in current directory or disk drive"),
            std::string::npos);
  EXPECT_NE(Row(7).find("copy the file to directory or change disk in floppy drive"),
            std::string::npos);
  EXPECT_TRUE(switched_to_.empty());
}

// companion_ is set before Start so that the program finds its companion. switched_to_ then holds
// the bare name the program asked for, not the path given in companion_.
TEST_F(ShellTest, CopyFilesSwitchesAtOnceWhenNoLineIsLoaded) {
  companion_ = "/opt/korvel/pikolan";
  Start();
  Run(Item(8));
  EXPECT_EQ(switched_to_, "pikolan");
  EXPECT_NE(Row(19).find("Please wait..."), std::string::npos);
  // The configuration is not written by the switch.
  EXPECT_FALSE(std::filesystem::exists("KORVEL.INI"));
}

TEST_F(ShellTest, CopyFilesWithLinesLoadedWarnsFirst) {
  companion_ = "/opt/korvel/pikolan";
  // The count alone decides whether the warning appears, so no real line has to be loaded.
  Start(Adapter::kVga, [](korvel::Korvel& k) { k.store->LineCount = 1; });
  Run(Item(8));
  EXPECT_TRUE(switched_to_.empty());
  EXPECT_TRUE(Heard(50, 2));
  EXPECT_NE(Row(16).find("After executing this option data will have to be re-entered"),
            std::string::npos);
  EXPECT_NE(Row(17).find("<ENTER> to proceed, any other key to omit this option"),
            std::string::npos);
  EXPECT_EQ(Attr(16, 6), 0x74);  // 4 on 7
  Run({kEsc});  // any key but Enter gives the switch up
  EXPECT_TRUE(switched_to_.empty());
  EXPECT_EQ(Text(14, 48, 30), "Copy Files from Polycorder 720");
  // Right goes from item 1 to item 8, the first Enter runs it and the second answers the warning.
  // This also shows that giving up put the highlight back on item 1.
  Run({kRight, kEnter, kEnter});
  EXPECT_EQ(switched_to_, "pikolan");
}

TEST_F(ShellTest, CleanProgramMemoryEmptiesTheStore) {
  Start(Adapter::kVga, [](korvel::Korvel& k) {
    k.store->LineCount = 2;
    k.store->PointCount = 40;
    k.store->CommentCount = 3;
    k.ResumeFlag = 1;
  });
  Run({});
  // The status line leaves the comments out of the points: 40 stored points less 3 comments gives
  // 37.
  EXPECT_EQ(Text(10, 68, 3), " 37");
  Run(Item(14));
  EXPECT_EQ(k_->store->LineCount, 0);
  EXPECT_EQ(k_->ResumeFlag, 0);
  // The blank after the 0 matters: the new number is shorter than the old 37, whose second digit
  // would otherwise stay on the screen.
  EXPECT_EQ(Text(9, 68, 3), " 0 ");
  EXPECT_EQ(Text(10, 68, 3), " 0 ");
}

// With no settings file at the start, the nine defaults are written. Each number has a space on
// both sides and ends with CR LF, which makes 5 bytes for a one-digit value.
TEST_F(ShellTest, EndProgramWritesTheConfigurationAndClearsTheScreen) {
  Start();
  Run(Item(7));
  EXPECT_TRUE(exited_);
  EXPECT_EQ(exit_status_, 0);
  EXPECT_EQ(ReadFile("KORVEL.INI"),
            " 4 \r\n 3 \r\n 1 \r\n 2 \r\n 7 \r\n 6 \r\n 2 \r\n 5 \r\n 2 \r\n");
  EXPECT_EQ(Row(3), std::string(80, ' '));
}

// Settings that cannot be written: one line says so, a key ends the program
// all the same, and a settings file that was there stays as it was (no
// empty file, no temporary file beside it).
TEST_F(ShellTest, EndProgramInAWriteProtectedPlaceStillEnds) {
  const std::string old = " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n";
  struct Case {
    const char* what;
    bool directory;      // KORVEL.INI is a directory
    rlim_t full_at;      // else a disk that takes no file longer than this
    const char* message;
  };
  const Case cases[] = {
      {"a directory of that name", true, 0, "KORVEL.INI not written: Path/File access error"},
      {"a full disk", false, 20, "KORVEL.INI not written: Disk full. Save the file to another disk"},
  };
  // The file written here is 45 bytes long, so with a limit of 20 a new one breaks off after four
  // numbers. The old file has to be written before the limit is set, since it would not fit under
  // it either. The limit lives in the loop body and ends with each case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all is needed because the first case leaves a directory under this name, where the
    // second wants a plain file.
    std::filesystem::remove_all("KORVEL.INI");
    if (c.directory) {
      std::filesystem::create_directory("KORVEL.INI");
    } else {
      WriteFile("KORVEL.INI", old);
    }
    std::optional<testcommon::FileSizeLimit> full;
    if (c.full_at != 0) full.emplace(c.full_at);
    Start();
    Run(Item(7));
    // The program must still be waiting at its message here. The first case ended with exited_
    // true, so this also relies on the flag being reset for the second.
    EXPECT_FALSE(exited_);
    EXPECT_TRUE(Row(12).find(c.message) != std::string::npos) << Row(12);
    EXPECT_TRUE(Row(13).find("The settings are not kept, press any key") != std::string::npos);
    Run({Ch(' ')});
    EXPECT_TRUE(exited_);
    EXPECT_EQ(exit_status_, 0);
    EXPECT_EQ(Row(12), std::string(80, ' '));
    if (!c.directory) {
      EXPECT_EQ(ReadFile("KORVEL.INI"), old);
    }
    // Counts the entries of the working directory: only KORVEL.INI may be there. The test must
    // therefore begin in a directory that holds nothing else.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// The name becomes the suffix of the test's name, so it must be unique and use only letters,
// digits and underscores. In expected, the first eight values are the profile colours and the
// ninth is PlotGaps.
struct ConfigCase {
  const char* name;
  const char* file;  // nullptr: no file
  std::array<int16_t, 9> expected;
};

class ConfigRead : public ShellTest, public ::testing::WithParamInterface<ConfigCase> {};

constexpr std::array<int16_t, 9> kDefaults{4, 3, 1, 2, 7, 6, 2, 5, 2};

// There is no Run because the settings are already in place after Start. ProfileColour counts from
// 1, hence the shift by one when it is copied.
TEST_P(ConfigRead, GivesTheNumbersOrAllDefaults) {
  const ConfigCase c = GetParam();
  if (c.file) WriteFile("KORVEL.INI", c.file);
  Start();
  std::array<int16_t, 9> got{};
  for (int i = 0; i < 8; ++i) got[i] = k_->ProfileColour[i + 1];
  got[8] = k_->store->PlotGaps;
  EXPECT_EQ(got, c.expected);
}

// Values are checked for the 16-bit range only, not for being usable colours: -32768 and 32767 are
// kept. Too few numbers give all defaults. With 40000 in third place, the 1 and 2 already read are
// replaced by 4 and 3, the third becomes 1, and the 4 that follows still lands in fourth place.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigRead,
    ::testing::Values(
        ConfigCase{"missing", nullptr, kDefaults},
        ConfigCase{"full", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n",
                   {1, 2, 3, 4, 5, 6, 7, 1, 0}},
        ConfigCase{"lf_only_no_final_newline", "7\n7\n7\n7\n7\n7\n7\n7\n1",
                   {7, 7, 7, 7, 7, 7, 7, 7, 1}},
        ConfigCase{"seven_numbers", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n", kDefaults},
        // A bad number sets all nine to their defaults and reading goes on
        // with the next number: the values after it are kept.
        ConfigCase{"out_of_16_bit_range",
                   " 1 \r\n 2 \r\n 40000 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n",
                   {4, 3, 1, 4, 5, 6, 7, 1, 0}},
        ConfigCase{"below_16_bit_range_first",
                   "-32769 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n",
                   {4, 2, 3, 4, 5, 6, 7, 1, 0}},
        ConfigCase{"out_of_range_last", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 99999 \r\n",
                   kDefaults},
        ConfigCase{"not_a_number", " 1 \r\n 2 \r\n blue \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n",
                   {4, 3, 1, 4, 5, 6, 7, 1, 0}},
        ConfigCase{"sixteen_bit_limits",
                   "-32768 \r\n 32767 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n",
                   {-32768, 32767, 3, 4, 5, 6, 7, 1, 0}},
        ConfigCase{"empty", "", kDefaults}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading and then writing with no change must give the same bytes. The values differ from the
// defaults, so a silent fall back to those would show.
TEST_F(ShellTest, ConfigurationSurvivesEndAndRestart) {
  WriteFile("KORVEL.INI", " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n");
  Start();
  Run(Item(7));
  EXPECT_EQ(ReadFile("KORVEL.INI"),
            " 1 \r\n 2 \r\n 3 \r\n 4 \r\n 5 \r\n 6 \r\n 7 \r\n 1 \r\n 0 \r\n");
}

}  // namespace
}  // namespace shelltest
