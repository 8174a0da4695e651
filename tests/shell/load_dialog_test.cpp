// The Enter Data Files Menu run from the main menu: its screen, the file
// name rule, loading lines, the messages when nothing is loaded, the stops
// and the error handler.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "ui/error_texts.h"
#include "shell_fixture.h"
#include "store/r17_text.h"

namespace shelltest {
namespace {

using Keys = std::vector<Key>;

Keys T(std::string_view text) {
  Keys keys;
  for (char c : text) keys.push_back(Ch(c));
  return keys;
}
Keys operator+(Keys a, const Keys& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Keys operator+(Keys a, Key b) {
  a.push_back(b);
  return a;
}
Keys operator+(Key a, const Keys& b) { return Keys{a} + b; }

// Enter runs item 1 (highlighted at start); then the file name.
Keys OpenFile(std::string_view name) { return kEnter + T(name) + kEnter; }
// All lines (Enter at the line prompt) for the mode and orientation.
Keys LoadAll(char mode, char orient) { return Keys{kEnter, Ch(mode), Ch(orient)}; }
Keys LoadNamed(std::string_view name, char mode, char orient) {
  return T(name) + kEnter + Keys{Ch(mode), Ch(orient)};
}

// Two lines of mode V, one of both modes, and one H line.
std::string SurveyFile() {
  using namespace r17;
  return File({LineRec("LINE1", "QV1"), kTime, Reading("SV10", 0, 20, 1), Reading("SV10", 5, 21, 1),
               Comment("ROAD"), Reading("SV10", 10, 22, 1), LineRec("LINE2", "BV1"), kTime,
               Reading("SV10", 0, 30, 2), Reading("SV10", 5, 31, 2), LineRec("BOTH", "BB1"),
               kTime, Reading("SV10", 0, 40, 3), Reading("RH10", 0, 50, 4),
               LineRec("LINE1", "QH1"), kTime, Reading("SH10", 0, 60, 5)});
}

class LoadDialogTest : public ShellTest {
 protected:
  // Row number (1-25) whose text holds `text`, or 0.
  int RowOf(std::string_view text) const {
    for (int r = 1; r <= 25; ++r) {
      if (Row(r).find(text) != std::string::npos) return r;
    }
    return 0;
  }
  bool OnScreen(std::string_view text) const { return RowOf(text) != 0; }
  const store::SurveyStore& S() const { return *k_->store; }
  // A fresh program that types the keys and stops where it next waits.
  void Play(const Keys& keys) {
    Start();
    Run(keys);
  }
};

// Feeds the keys in batches: when the program waits with a batch used up,
// the next batch's action runs (it may look at the screen or change the
// disk) and its keys are typed.
class Batches : public platform::Frontend {
 public:
  struct Batch {
    std::function<void()> before;
    Keys keys;
  };
  explicit Batches(std::vector<Batch> batches) : batches_(std::move(batches)) {}
  void Pump(platform::VirtualPC& pc, bool block) override {
    if (!block) return;
    if (next_ == batches_.size()) throw platform::ScriptEnded{};
    Batch& b = batches_[next_++];
    if (b.before) b.before();
    for (const Key& key : b.keys) pc.keyboard().Push(key);
  }

 private:
  std::vector<Batch> batches_;
  size_t next_ = 0;
};

TEST_F(LoadDialogTest, ScreenOfTheFileStep) {
  Play({kEnter});
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(Text(2, 17, 46), "*****   KORVEL   Enter Data Files Menu   *****");
  EXPECT_EQ(Attr(2, 17), 0x0F);
  EXPECT_EQ(RowOf("Entered 0 profile lines containing 0 data points and 0 comments."), 4);
  EXPECT_EQ(Text(7, 12, 55), "Entered profile lines (with Component/Mode/Orientation)");
  EXPECT_EQ(Text(6, 2, 1), "\xCC");   // double separators at 6 and 19
  EXPECT_EQ(Text(23, 2, 1), "\xC7");  // a single one at 23
  EXPECT_NE(Row(19).find("  Current Directory: " + std::filesystem::current_path().string() + "  "),
            std::string::npos);
  EXPECT_EQ(RowOf("Default extension for file name is .R17"), 20);
  EXPECT_EQ(RowOf("for file names without extension name place . at the end"), 21);
  EXPECT_EQ(Text(22, 28, 25), "Enter name of data file: ");
  EXPECT_EQ(Attr(22, 28), 0x0F);
  EXPECT_EQ(RowOf("<F1> list data files     <Esc> exit"), 24);
  EXPECT_EQ(Attr(24, 30), 0x70);
}

TEST_F(LoadDialogTest, TypedNamesFollowTheExtensionRule) {
  struct Case {
    const char* typed;
    const char* on_disk;
  };
  for (const Case& c : {Case{"DATA", "DATA.R17"}, Case{"DATA.", "DATA"},
                        Case{"DATA.TXT", "DATA.TXT"}}) {
    WriteFile(c.on_disk, SurveyFile());
    Play(OpenFile(c.typed));
    EXPECT_EQ(RowOf(std::string("Currently opened file: ") + c.on_disk), 5) << c.typed;
    EXPECT_EQ(RowOf("<F1> list profile lines      <Esc> exit"), 24);
    EXPECT_EQ(RowOf("Specify name of survey line   ( <ENTER> for all lines ): "), 20);
    EXPECT_EQ(pc_->screen().visible_page(), 3);
    std::filesystem::remove(c.on_disk);
  }
}

TEST_F(LoadDialogTest, LoadingAllLinesOfAModeShowsThemInTheSummary) {
  WriteFile("DATA.R17", SurveyFile());
  Play(OpenFile("DATA") + LoadAll('V', '1'));
  ASSERT_EQ(S().LineCount, 3);
  EXPECT_EQ(S().Line[3].LineName, "BOTH");
  EXPECT_EQ(S().Line[3].LineMode, 'V');
  EXPECT_TRUE(Heard(60, 1));
  // Back at the line prompt, the same file still chosen.
  EXPECT_EQ(RowOf("Entered 3 profile lines containing 6 data points and 1 comments."), 4);
  EXPECT_EQ(Text(9, 3, 41), "  LINE1(Q/V/1)  LINE2(B/V/1)  BOTH(B/V/1)");
  EXPECT_EQ(RowOf("Currently opened file: DATA.R17"), 5);
  EXPECT_EQ(RowOf("Specify name of survey line"), 20);
  EXPECT_EQ(k_->DefaultMode, "V");
  EXPECT_EQ(k_->DefaultOrient, "1");
}

TEST_F(LoadDialogTest, ChoicesAreRememberedAndOtherKeysAreRefused) {
  WriteFile("DATA.R17", SurveyFile());
  // "x" is refused with a tone; "h" is taken as H; orientation by Enter.
  const Keys keys = OpenFile("DATA") + Keys{kEnter, Ch('x'), Ch('h'), kEnter};
  Play(keys);
  EXPECT_TRUE(Heard(150, 0.5));
  EXPECT_EQ(k_->DefaultMode, "H");
  ASSERT_EQ(S().LineCount, 2);  // BOTH and the H copy of LINE1
  EXPECT_EQ(S().Line[1].LineName, "BOTH");
  EXPECT_EQ(S().Line[1].LineMode, 'H');
  EXPECT_FLOAT_EQ(S().Point[1].Cond, 50);  // the H reading of the pair
  // The next prompt offers the last answers.
  Play(keys + kEnter);
  EXPECT_NE(Row(21).find("(default is H): "), std::string::npos);
}

TEST_F(LoadDialogTest, AnExtendedKeyAtTheModePromptGivesItsScanCodeAsALetter) {
  // Deliberate: the answer is read one character at a time, so Up (0, 72)
  // is a refused "\0" and then "H".
  WriteFile("DATA.R17", SurveyFile());
  Play(OpenFile("DATA") + Keys{kEnter, kUp, Ch('1')});
  EXPECT_TRUE(Heard(150, 0.5));
  EXPECT_EQ(k_->DefaultMode, "H");
}

TEST_F(LoadDialogTest, ALineOfBothModesLoadsOnceForEachMode) {
  WriteFile("DATA.R17", SurveyFile());
  Play(OpenFile("DATA") + LoadNamed("BOTH", 'V', '1') + LoadNamed("BOTH", 'H', '1'));
  ASSERT_EQ(S().LineCount, 2);
  EXPECT_EQ(S().Line[1].LineMode, 'V');
  EXPECT_EQ(S().Line[2].LineMode, 'H');
  EXPECT_EQ(S().Line[1].LineName, S().Line[2].LineName);
}

TEST_F(LoadDialogTest, AWantedNameLoadsOnlyItsFirstLine) {
  using namespace r17;
  WriteFile("DATA.R17", File({LineRec("TWICE", "QV1"), kTime, Reading("SV10", 0, 1, 1),
                              LineRec("TWICE", "QV1"), kTime, Reading("SV10", 0, 2, 1),
                              Reading("SV10", 1, 2, 1)}));
  const Keys once = OpenFile("DATA") + LoadNamed("TWICE", 'V', '1');
  Play(once);
  ASSERT_EQ(S().LineCount, 1);
  EXPECT_EQ(S().PointCount, 1);
  // Loading the same again adds it again.
  Play(once + LoadNamed("TWICE", 'V', '1'));
  EXPECT_EQ(S().LineCount, 2);
}

TEST_F(LoadDialogTest, NothingLoadedSaysWhy) {
  struct Case {
    Keys choice;
    const char* line1;
    const char* line2;
  };
  const Case cases[] = {
      {LoadAll('H', '2'), "Profiles with Mode H and Orientation 2",
       "are not present in file DATA.R17"},
      {LoadNamed("LINE2", 'H', '1'), "Profile line LINE2 exists,",
       "but not with Mode H and Orientation 1"},
      {LoadNamed("line2", 'V', '1'), "Profile line line2", "does not exist in file DATA.R17"},
  };
  WriteFile("DATA.R17", SurveyFile());
  for (const Case& c : cases) {
    Play(OpenFile("DATA") + c.choice);
    EXPECT_TRUE(OnScreen(c.line1)) << c.line1;
    EXPECT_TRUE(OnScreen(c.line2)) << c.line2;
    EXPECT_TRUE(Heard(60, 1));
    EXPECT_EQ(S().LineCount, 0);
    // A key ends the message; the line prompt is back.
    Play(OpenFile("DATA") + c.choice + kEnter);
    EXPECT_FALSE(OnScreen(c.line1));
    EXPECT_EQ(RowOf("Specify name of survey line"), 20);
  }
}

TEST_F(LoadDialogTest, SixtyLinesStopTheLoadWithItsMessage) {
  std::vector<std::string> body;
  for (int i = 1; i <= 61; ++i) {
    r17::Append(body, r17::Group("LINE" + std::to_string(100 + i), 1));
  }
  WriteFile("MANY.R17", r17::File(body));
  const Keys keys = OpenFile("MANY") + LoadAll('V', '1');
  Play(keys);
  EXPECT_TRUE(OnScreen("Maximum 60 lines,"));
  EXPECT_TRUE(OnScreen("enter rest of lines separately"));
  EXPECT_EQ(S().LineCount, 60);
  // After the message: the file step, with the sixty in the summary.
  Play(keys + kEnter);
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(RowOf("Entered 60 profile lines containing 60 data points and 0 comments."), 4);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
  // Four names a row: the list fills rows 9-18 and stops there, leaving the
  // separators on rows 19 and 23 and the prompts between them whole.
  EXPECT_EQ(Text(9, 3, 18), "  LINE101(Q/V/1)  ");
  EXPECT_EQ(Text(18, 3, 16), "  LINE137(Q/V/1)");
  EXPECT_EQ(Text(19, 3, 1), "\xCD");
  EXPECT_EQ(Text(23, 3, 1), "\xC4");
  EXPECT_EQ(RowOf("LINE141"), 0);
}

TEST_F(LoadDialogTest, SixThousandPointsStopTheLoadAndDropTheLine) {
  std::vector<std::string> body;
  r17::Append(body, r17::Group("BIG", 5990));
  r17::Append(body, r17::Group("OVER", 20));
  WriteFile("BIG.R17", r17::File(body));
  const Keys keys = OpenFile("BIG") + LoadAll('V', '1');
  Play(keys);
  EXPECT_TRUE(OnScreen("Over 6000 data points"));
  EXPECT_TRUE(OnScreen("Line OVER won't be created"));
  EXPECT_EQ(S().LineCount, 1);
  EXPECT_EQ(S().PointCount, 5990);
  Play(keys + kEnter);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
}

TEST_F(LoadDialogTest, EscReturnsToTheMainMenuWithTheStatusRewritten) {
  WriteFile("DATA.R17", SurveyFile());
  const Keys keys = OpenFile("DATA") + LoadAll('V', '1') + kEsc;
  Play(keys);
  // Esc at the line prompt: the file step again.
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
  Play(keys + kEsc);
  EXPECT_EQ(pc_->screen().visible_page(), 0);
  EXPECT_EQ(Text(9, 45, 25), "Number of profiles    : 3");
  EXPECT_EQ(Text(10, 45, 25), "Number of data points : 6");
  EXPECT_EQ(Text(11, 45, 25), "Number of comments    : 1");
  EXPECT_EQ(k_->MenuSel, 1);
  EXPECT_EQ(Attr(14, 8), 0x70);
  // The menu goes on: the dialog again, with the store as it was.
  Play(keys + kEsc + kEnter);
  EXPECT_EQ(RowOf("Entered 3 profile lines containing 6 data points and 1 comments."), 4);
}

TEST_F(LoadDialogTest, EscAtTheModePromptGoesBackToTheFileStep) {
  WriteFile("DATA.R17", SurveyFile());
  Play(OpenFile("DATA") + Keys{kEnter, kEsc});
  EXPECT_EQ(pc_->screen().visible_page(), 1);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
  EXPECT_EQ(S().LineCount, 0);
}

TEST_F(LoadDialogTest, FileInAnotherFormatIsRefused) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
  for (const std::string& contents : {std::string("KRV:95\r\nHSITE\r\n"), garbage}) {
    WriteFile("JUNK.R17", contents);
    Play(OpenFile("JUNK"));
    EXPECT_TRUE(OnScreen("File JUNK.R17 is not in RX170 data file format,"));
    EXPECT_TRUE(OnScreen("check contens of this file"));
    Play(OpenFile("JUNK") + kEnter);
    EXPECT_EQ(RowOf("Enter name of data file: "), 22);
    EXPECT_EQ(pc_->screen().visible_page(), 1);
  }
}

TEST_F(LoadDialogTest, FileErrorsShowTheirTextAndTheFileStepFollows) {
  struct Case {
    const char* typed;
    const char* text;
  };
  const Case cases[] = {
      {"NOPE", "File not found"},
      {"FOLDER", "Path/File access error"},  // a directory given as the file
      {"NODIR\\X", "Path not found"},
      {"A*B", "The drive/file name you specified was not correct"},
      {"EMPTY", "An unexpected error has occured ( 62)"},  // input past end
  };
  std::filesystem::create_directory("FOLDER.R17");
  WriteFile("EMPTY.R17", "");
  for (const Case& c : cases) {
    Play(OpenFile(c.typed));
    EXPECT_TRUE(OnScreen(c.text)) << c.typed;
    Play(OpenFile(c.typed) + kEnter);
    EXPECT_FALSE(OnScreen(c.text)) << c.typed;
    EXPECT_EQ(pc_->screen().visible_page(), 1);
    EXPECT_EQ(RowOf("Enter name of data file: "), 22);
    EXPECT_FALSE(k_->pc.files().IsOpen(2));
  }
}

TEST_F(LoadDialogTest, UnreadableFileGivesTheAccessError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  WriteFile("LOCKED.R17", SurveyFile());
  chmod("LOCKED.R17", 0);
  Play(OpenFile("LOCKED"));
  EXPECT_TRUE(OnScreen("Path/File access error"));
}

// Names that are no regular file get the access error at once: a FIFO
// whose writer never writes cannot hang the dialog, /dev/zero cannot fill
// the memory.
TEST_F(LoadDialogTest, FifoAndDevicesGiveTheAccessError) {
  ASSERT_EQ(::mkfifo("PIPE.R17", 0600), 0);
  for (const char* typed : {"PIPE", "/dev/zero."}) {
    SCOPED_TRACE(typed);
    Play(OpenFile(typed));
    EXPECT_TRUE(OnScreen("Path/File access error"));
    Play(OpenFile(typed) + kEnter);
    EXPECT_EQ(RowOf("Enter name of data file: "), 22);
  }
}

// A record longer than any a data file has (a file without line ends) is
// the format error: in the header before anything is loaded, later after
// the lines before it are in the store; memory stays bounded either way.
TEST_F(LoadDialogTest, EndlessRecordIsAFormatError) {
  using namespace r17;
  const std::string endless(platform::kMaxLineLength + 1, '7');
  WriteFile("NOEND.R17", "RX170" + endless);
  Play(OpenFile("NOEND"));
  EXPECT_TRUE(OnScreen("File NOEND.R17 is not in RX170 data file format,"));

  WriteFile("LATE.R17", File({LineRec("GOOD", "QV1"), kTime, Reading("SV10", 0, 20, 1),
                              LineRec("BAD", "QV1"), kTime, Reading("SV10", 0, 21, 1)}) +
                            "SV10" + endless + "\r\n");
  Play(OpenFile("LATE") + LoadAll('V', '1'));
  EXPECT_TRUE(OnScreen("File LATE.R17 is not in RX170 data file format,"));
  EXPECT_TRUE(OnScreen("check contens of this file"));
  EXPECT_EQ(S().LineCount, 1);
  EXPECT_EQ(S().Line[1].LineName, "GOOD");
  Play(OpenFile("LATE") + LoadAll('V', '1') + kEnter);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
}

TEST_F(LoadDialogTest, FileGoneBeforeTheScanIsAnErrorAndKeepsTheStore) {
  WriteFile("DATA.R17", SurveyFile());
  Batches batches({
      {nullptr, OpenFile("DATA") + LoadNamed("LINE1", 'V', '1')},
      {[] { std::filesystem::remove("DATA.R17"); }, LoadAll('V', '1')},
      {[&] { EXPECT_TRUE(OnScreen("File not found")); }, Keys{kEnter}},
  });
  Start(platform::Adapter::kVga, [&](korvel::Korvel& k) { k.pc.set_frontend(&batches); });
  Run({});
  pc_->set_frontend(nullptr);
  EXPECT_EQ(RowOf("Enter name of data file: "), 22);
  EXPECT_EQ(S().LineCount, 1);
  EXPECT_EQ(RowOf("Entered 1 profile lines containing 3 data points and 1 comments."), 4);
}

TEST(ErrorTexts, EnterDataFilesTable) {
  struct Case {
    int code;
    const char* text;
  };
  for (const Case& c : {
           Case{52, "Bad file name"},
           Case{53, "File not found"},
           Case{57, "Device I/O error. You should probably format the disk"},
           Case{64, "The drive/file name you specified was not correct"},
           Case{68, "The drive you named is anavailable"},
           Case{71, "The drive was not ready. Check the drive !"},
           Case{72, "Disk media error"},
           Case{75, "Path/File access error"},
           Case{76, "Path not found"},
           Case{81, "Invalid name"},
           Case{62, "An unexpected error has occured ( 62)"},
           Case{70, "An unexpected error has occured ( 70)"},
       }) {
    EXPECT_EQ(ui::EnterDataFilesErrorText(c.code), c.text) << c.code;
  }
  EXPECT_EQ(ui::ErrorText(ui::kEnterDataFilesErrors, 61, ui::UnknownError::kPlain),
            "An unexpected error has occured");
}

}  // namespace
}  // namespace shelltest
