// The list windows of the Enter Data Files Menu: the data-file list with its
// paging, and the line list of the open file.
#include "shell/list_windows.h"

#include <cstdio>
#include <filesystem>

#include "shell_fixture.h"
#include "store/r17_text.h"

namespace shelltest {
namespace {

using Keys = std::vector<Key>;

// An extended key is given by its scan code, as with Ext(81) for PgDn and Ext(73) for PgUp further
// down.
const Key kDel = Key::Extended(83);

Keys T(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}
// The left operand is taken by value and extended, so a chain of sums keeps the keys in typing
// order and leaves the operands as they were.
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Item 1, F1 at the file-name prompt, then the path answer.
Keys ListFiles(std::string_view path = "") { return Keys{kEnter, kF1} + T(path) + Keys{kEnter}; }

class ListWindowTest : public ShellTest {
 protected:
  // Rows count from 1, so 0 is free to mean that no row holds the text. The search runs from the
  // top and returns the first match, and a text split over two rows is not found.
  int RowOf(std::string_view text) const {
    for (int r = 1; r <= 25; ++r) {
      if (Row(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }
  // A test may call this several times. Each call goes through Start() again, so the keys must
  // lead the whole way from the menu, while the files written earlier in the test are still there.
  void Play(const Keys& keys) {
    Start();
    Run(keys);
  }
  static std::string Cwd() { return std::filesystem::current_path().string(); }
  // Three padded digits make name order equal number order, which the position checks rely on:
  // without the padding, S10 would sort before S2.
  static std::string Name(const char* stem, int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d.R17", stem, i);
    return buf;
  }
};

// Five names go in a row, so 11 names need 3 rows, screen rows 2 to 4 between the frame lines.
// Columns are 14 apart: the first name of a row starts at 6 and the fifth at 6 + 4 * 14 = 62.
TEST_F(ListWindowTest, ElevenFilesGiveThreeRowsAndTheShortHint) {
  for (int i = 1; i <= 10; ++i) WriteFile(Name("F", i), r17::File({}));
  WriteFile("Z_LONG_SURVEY_NAME.R17", r17::File({}));
  WriteFile("OTHER.TXT", "");
  Play(ListFiles());
  EXPECT_EQ(pc_->screen().visible_page(), 3);
  // Frame rows 1..5 (3 rows of names).
  EXPECT_EQ(Text(1, 2, 1), "\xDA");
  EXPECT_EQ(Text(5, 79, 1), "\xD9");
  EXPECT_EQ(RowOf(" Data files in path " + Cwd() + " "), 1);
  EXPECT_EQ(RowOf(" <Delete> key to erase this window "), 5);
  EXPECT_EQ(Text(2, 6, 8), "F001.R17");
  EXPECT_EQ(Text(2, 62, 8), "F005.R17");
  EXPECT_EQ(Text(3, 6, 8), "F006.R17");
  EXPECT_EQ(Text(3, 62, 8), "F010.R17");
  // A name longer than the column is cut to 13 characters.
  EXPECT_EQ(Text(4, 6, 14), "Z_LONG_SURVEY ");
  // The cut to 13 characters leaves the 14th cell of the column blank, so a long name can't run
  // into the next one, which would start at 20.
  EXPECT_EQ(Text(4, 20, 1), " ");
  EXPECT_EQ(Attr(2, 6), 0x70);
  EXPECT_EQ(RowOf("OTHER.TXT"), 0);
  // The file-name prompt waits below the window.
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
}

TEST_F(ListWindowTest, MoreThan75FilesPageByFiveNames) {
  // 85 names: 17 rows; the first name shown may go up to 6 (6 + 74 < 85).
  for (int i = 1; i <= 85; ++i) WriteFile(Name("S", i), r17::File({}));
  Play(ListFiles());
  EXPECT_EQ(RowOf(" <Down> or <Up> to see more files, <Delete> to erase this window "), 19);
  EXPECT_EQ(Text(18, 62, 8), "S085.R17");
  Play(ListFiles() + Keys{kDown});
  EXPECT_EQ(Text(2, 6, 8), "S006.R17");
  EXPECT_EQ(Text(17, 62, 8), "S085.R17");
  // Before the key, this row held S081 to S085. From S006 on there are 80 names, which end in row
  // 17, so the old last row has to be blanked.
  EXPECT_EQ(Text(18, 6, 8), "        ");
  EXPECT_FALSE(Heard(60, 2));
  // The first PgDn moves the start to 6. The second would move it to 11, but 11 + 74 is 85, not
  // below 85, so the list stays where it is.
  Play(ListFiles() + Keys{Ext(81), Ext(81)});  // PgDn past the end: a tone
  EXPECT_TRUE(Heard(60, 2));
  EXPECT_EQ(Text(2, 6, 8), "S006.R17");
  Play(ListFiles() + Keys{kDown, Ext(73)});  // PgUp back to the first
  EXPECT_FALSE(Heard(60, 2));
  EXPECT_EQ(Text(2, 6, 8), "S001.R17");
  Play(ListFiles() + Keys{kDown, kUp, kUp});
  EXPECT_TRUE(Heard(60, 2));
  EXPECT_EQ(Text(2, 6, 8), "S001.R17");
}

// All 100 names would need 20 rows. The limit of 18 shows 18 * 5 = 90 of them, in screen rows 2 to
// 19, with the frame bottom in row 20.
TEST_F(ListWindowTest, EighteenRowsAtMost) {
  for (int i = 1; i <= 100; ++i) WriteFile(Name("S", i), r17::File({}));
  Play(ListFiles());
  EXPECT_EQ(Text(2, 6, 8), "S001.R17");
  EXPECT_EQ(Text(19, 62, 8), "S090.R17");
  EXPECT_EQ(Text(20, 79, 1), "\xD9");
}

TEST_F(ListWindowTest, DelErasesTheWindow) {
  WriteFile("ONE.R17", r17::File({}));
  Play(ListFiles() + Keys{kDel});
  // The list is drawn on page 3, so erasing it means showing page 1 again, where the prompt still
  // stands.
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(RowOf("ONE.R17"), 0);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
}

TEST_F(ListWindowTest, PathWindowListsAnotherDirectory) {
  std::filesystem::create_directory("SUB");
  WriteFile("SUB/IN.R17", r17::File({}));
  WriteFile("OUT.R17", r17::File({}));
  // The keys stop before the path is answered, which leaves the path window on the screen to be
  // checked.
  Play(Keys{kEnter, kF1});
  // The path window over the dialog.
  EXPECT_EQ(RowOf("Current path " + Cwd()), 16);
  EXPECT_EQ(RowOf("press <ENTER> for above or enter another path"), 17);
  EXPECT_EQ(RowOf("( <Esc> to quit )"), 21);
  EXPECT_EQ(Text(19, 13, 2), "->");
  EXPECT_EQ(Attr(19, 13), 0x71);
  Play(ListFiles("SUB"));
  // The title repeats the path as it was typed; only the unchanged default appears as the full
  // current directory.
  EXPECT_EQ(RowOf(" Data files in path SUB "), 1);
  EXPECT_EQ(Text(2, 6, 6), "IN.R17");
  EXPECT_EQ(RowOf("OUT.R17"), 0);
}

TEST_F(ListWindowTest, EscInThePathWindowOpensNoWindow) {
  WriteFile("ONE.R17", r17::File({}));
  Play(Keys{kEnter, kF1, kEsc});
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(RowOf("Current path"), 0);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
  // Down is no paging key here: the prompt is simply asked again.
  Play(Keys{kEnter, kF1, kEsc, kDown});
  EXPECT_FALSE(Heard(60, 2));
}

TEST_F(ListWindowTest, PathWithoutDataFilesSaysSo) {
  std::filesystem::create_directory("EMPTY");
  Play(ListFiles("EMPTY"));
  EXPECT_NE(RowOf("No data files in specified path EMPTY"), 0);
  // The message stays up until a key is pressed; Enter then leads back to the file-name prompt.
  Play(ListFiles("EMPTY") + Keys{kEnter});
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(RowOf("No data files"), 0);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
}

// ---- the line list

std::string FileOfLines(int count, const std::string& blank_at = "") {
  std::vector<std::string> body;
  for (int i = 1; i <= count; ++i) {
    std::string name = "LN" + std::to_string(i);
    // The line to leave unnamed is given as decimal text: FileOfLines(3, "2") yields LN1, an empty
    // name and LN3.
    if (std::to_string(i) == blank_at) name = "";
    r17::Append(body, r17::Group(name, 1));
  }
  return r17::File(body);
}

// The name is typed without its extension, yet the window title shows NINE.R17. F1 lists lines
// here, not files, because a file has been opened by then.
Keys OpenAndListLines(std::string_view name) { return Keys{kEnter} + T(name) + Keys{kEnter, kF1}; }

// The frame bottom stays in row 19 and the window grows upwards. Eight names fit in a row, so 9
// lines take 2 rows and the top is row 18 - 2 = 16. Columns are 9 apart, which puts LN8 at 6 + 7 *
// 9 = 69.
TEST_F(ListWindowTest, NineLinesGiveTwoRowsAboveTheFrameBottom) {
  WriteFile("NINE.R17", FileOfLines(9));
  Play(OpenAndListLines("NINE"));
  EXPECT_EQ(Text(16, 2, 1), "\xDA");
  EXPECT_EQ(Text(19, 79, 1), "\xD9");
  EXPECT_EQ(RowOf(" List of lines in file NINE.R17 "), 16);
  EXPECT_EQ(RowOf("  press <Del> to erase this window  "), 19);
  EXPECT_EQ(RowOf("There more than"), 0);
  EXPECT_EQ(Text(17, 6, 3), "LN1");
  EXPECT_EQ(Text(17, 15, 3), "LN2");
  EXPECT_EQ(Text(17, 69, 3), "LN8");
  EXPECT_EQ(Text(18, 6, 3), "LN9");
  EXPECT_EQ(Attr(17, 6), 0x70);
  EXPECT_EQ(RowOf("<Please Wait>"), 0);
  EXPECT_FALSE(k_->pc.files().IsOpen(2));
  // Del: a fresh copy of the dialog without the window.
  Play(OpenAndListLines("NINE") + Keys{kDel});
  EXPECT_EQ(pc_->screen().visible_page(), 3);
  EXPECT_EQ(RowOf("List of lines"), 0);
  EXPECT_EQ(RowOf("Currently opened file: NINE.R17"), 5);
  // The file is read again for the load.
  Play(OpenAndListLines("NINE") + Keys{kDel, kEnter, Ch('V'), Ch('1')});
  EXPECT_EQ(k_->store->LineCount, 9);
}

TEST_F(ListWindowTest, UnnamedLinesShowAsQuestionMarks) {
  WriteFile("GAP.R17", FileOfLines(3, "2"));
  Play(OpenAndListLines("GAP"));
  EXPECT_NE(RowOf("One or more lines are not named, see ? mark"), 0);
  EXPECT_NE(RowOf("(string of spaces as a name)"), 0);
  // The notice about unnamed lines comes first, and Enter moves on to the list. The mark keeps the
  // place of the unnamed line, so LN3 still stands in the third column.
  Play(OpenAndListLines("GAP") + Keys{kEnter});
  EXPECT_EQ(Text(18, 6, 3), "LN1");
  EXPECT_EQ(Text(18, 15, 3), "?  ");
  EXPECT_EQ(Text(18, 24, 3), "LN3");
}

TEST_F(ListWindowTest, FileWithoutLinesSaysSo) {
  WriteFile("NONE.R17", r17::File({}));
  Play(OpenAndListLines("NONE"));
  EXPECT_NE(RowOf("No profile lines in the opened file"), 0);
}

TEST_F(ListWindowTest, ManyLinesFillSeventeenRowsWithTheNote) {
  WriteFile("MANY.R17", FileOfLines(150));
  Play(OpenAndListLines("MANY"));
  EXPECT_EQ(Text(1, 2, 1), "\xDA");  // top row 18 - 17
  EXPECT_EQ(RowOf("  There more than 116 lines,  press <Del> to erase this window  "), 19);
  EXPECT_EQ(Text(2, 6, 3), "LN1");
  EXPECT_EQ(Text(18, 69, 5), "LN136");  // 17 rows of 8
  EXPECT_EQ(RowOf("LN137"), 0);
}

// This calls the collector directly, without the screen. The caller opens the file for input
// beforehand and closes it afterwards.
TEST_F(ListWindowTest, LineNameTableHoldsTheWindowsNamesAndCountsAll) {
  WriteFile("L.R17", FileOfLines(200, "150"));
  platform::Files files;
  files.Open(1, "L.R17", platform::OpenMode::kInput);
  const shell::LineNameList list = shell::CollectLineNames(files, 1);
  files.Close(1);
  EXPECT_EQ(list.count, 200);
  // Names stop at the capacity while the count runs on to 200. The check is an ASSERT so that
  // back() is not reached if the size is wrong, for instance with an empty list.
  ASSERT_EQ(list.names.size(), static_cast<size_t>(shell::kLineListCapacity));
  EXPECT_EQ(list.names.back(), "LN136");
  EXPECT_TRUE(list.unnamed);  // line 150, beyond the window, has no name
}

}  // namespace
}  // namespace shelltest
