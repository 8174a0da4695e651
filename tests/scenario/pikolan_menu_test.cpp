// PIKOLAN's Fast File Copy menu, its error handler and its ways out, run
// through the headless driver (no logger needed).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/logger_files.h"
#include "common/scoped_env.h"
#include "scenario.h"
#include "simulator_process.h"

namespace {

namespace fs = std::filesystem;
using scenario::ReadFile;
using scenario::RunScenario;
using scenario::WriteFile;

// Each key passes one of the two start screens, so whatever a test appends is typed in the Fast
// File Copy menu with the highlight on item 1.
const std::string kMenu = "xx";

// Gives each test its own temporary folder and a set of options that runs PIKOLAN there. Every
// RunScenario call replays its keys from program start, so menu choices do not carry over from one
// run to the next; only the files left in dir_ do.
class PikolanMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("pikmenu");
    options_.program = "pikolan";
    options_.dir = dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Each row ends in a newline, so a searched text has to lie within one row and cannot match
  // across two.
  std::string Screen(const scenario::ScenarioResult& r) {
    std::string all;
    for (const auto& row : r.rows) all += row + "\n";
    return all;
  }
  fs::path dir_;
  scenario::ScenarioOptions options_;
};

TEST_F(PikolanMenu, NamesTypedForTheLoggerAndTheDisk) {
  struct Case {
    std::string keys;
    int row;  // 1-based screen row
    std::string shown;
  };
  // A name gives a D and an H file and a .R17 output in place of its extension: LINE.A becomes
  // DLINE.A, HLINE.A and LINE.R17. Lower case is raised, and a drive stays in front of the added
  // letter, as in A:DLINE. An empty name selects ALL. The highlight stays on an item after its
  // entry, so one <Down> from item 1 reaches item 2.
  const std::vector<Case> cases{
      {"<Enter>LINE.A<Enter>", 12, "Polycorder file names           : DLINE.A HLINE.A"},
      {"<Enter>LINE.A<Enter>", 13, "Disk files in Polycorder format : DLINE.A HLINE.A"},
      {"<Enter>LINE.A<Enter>", 14, "Created file in KORVEL format   : LINE.R17"},
      {"<Enter>line<Enter><Down><Enter>A:LINE<Enter>", 13, "Disk files in Polycorder format : A:DLINE A:HLINE"},
      {"<Enter><Enter>", 12, "Polycorder file names           : ALL"},
      {"<Enter><Enter>", 13, "Disk files in Polycorder format : As above"},
      {"<Enter><Enter>", 14, "Created file in KORVEL format   : *.R17"},
      {"<Enter>X<Enter><Down><Down><Enter>OUT.DAT<Enter>", 14, "Created file in KORVEL format   : OUT.DAT"},
      {"<Down><Down><Down><Enter>3", 15, "Serial port                     : COM3"},
  };
  for (const Case& c : cases) {
    const auto r = RunScenario(kMenu + c.keys, options_);
    ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
    EXPECT_NE(r.rows[c.row - 1].find(c.shown), std::string::npos) << c.keys << "\n" << Screen(r);
  }
}

TEST_F(PikolanMenu, ItemsTwoAndThreeAreRefusedForAllAndCopyNeedsAChoice) {
  // The two <Enter> before the item open item 1 and leave its name empty, which selects ALL; the
  // refusal depends on that choice.
  for (const char* item : {"<Down><Enter>", "<Down><Down><Enter>"}) {
    const auto r = RunScenario(kMenu + "<Enter><Enter>" + item, options_);
    EXPECT_NE(r.rows[19].find("Option not valid if ALL files listed in the Polycorder"), std::string::npos)
        << Screen(r);
    EXPECT_NE(r.rows[20].find("are to be transferred to PC"), std::string::npos);
    EXPECT_NE(r.rows[21].find("any key to continue..."), std::string::npos);
  }
  // A new run has no names chosen yet, so item 5, four rows below item 1, has nothing to copy.
  const auto r = RunScenario(kMenu + "<Down><Down><Down><Down><Enter>", options_);
  EXPECT_NE(Screen(r).find("Files are not specified"), std::string::npos) << Screen(r);
}

TEST_F(PikolanMenu, TheHighlightWrapsBothWays) {
  // Up from item 1 reaches "End program" (row 18), Down from there item 1.
  const auto up = RunScenario(kMenu + "<Up>", options_);
  // An attribute row holds two hex digits per screen column, so offset 2 * 16 with length 4 covers
  // the 17th and 18th columns. 70 is reverse video, the highlight, and 07 is normal text.
  EXPECT_EQ(up.attr_rows[17].substr(2 * 16, 4), "7070") << up.attr_rows[17];
  EXPECT_EQ(up.attr_rows[11].substr(2 * 16, 4), "0707");
  const auto down = RunScenario(kMenu + "<Up><Down>", options_);
  EXPECT_EQ(down.attr_rows[11].substr(2 * 16, 4), "7070");
}

TEST_F(PikolanMenu, ExistingDiskFilesAreKeptUnlessOverwriteIsChosen) {
  // Only the H file is there beforehand: one existing file of the pair is enough to raise the
  // question.
  WriteFile(dir_, "HLINE", "OLD HEADER\r\n");
  const auto r = RunScenario(kMenu + "<Enter>LINE<Enter><Down><Enter><Enter>", options_);
  EXPECT_NE(r.rows[20].find("File already exist on the disk."), std::string::npos) << Screen(r);
  EXPECT_NE(r.rows[21].find("(O)verwrite or any other key to change names :"), std::string::npos);
  // The screen of this run is not looked at; what counts is the state of the folder after the
  // answer O.
  RunScenario(kMenu + "<Enter>LINE<Enter><Down><Enter><Enter>O", options_);
  // Nothing is deleted by the answer: the copy replaces the files when they
  // have arrived.
  EXPECT_EQ(ReadFile(dir_ / "HLINE"), "OLD HEADER\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "DLINE"));  // asking created nothing
}

TEST_F(PikolanMenu, ErrorsGoToTheHandlerAndEndProgramCleansUp) {
  // Points COM1 at a path that does not exist, so the copy fails at the port and ends in the error
  // handler.
  testcommon::ScopedEnv com1("KORVEL_COM1", (dir_ / "no-such-port").string());
  const auto r = RunScenario(kMenu + "<Enter>LINE<Enter><Down><Down><Down><Down><Enter>", options_);
  EXPECT_NE(Screen(r).find("The drive you named is anavailable"), std::string::npos) << Screen(r);
  // The same failure again, with one more key to leave the error message; the menu title must then
  // be back.
  const auto again = RunScenario(kMenu + "<Enter>LINE<Enter><Down><Down><Down><Down><Enter>x", options_);
  EXPECT_NE(again.rows[1].find("Fast File Copy from Polycorder 720"), std::string::npos) << Screen(again);
  // Put there first, so that its absence after End program proves a deletion.
  WriteFile(dir_, "KRV_V320.TMP", "LINE1     \r\n&\r\n");
  const auto end = RunScenario(kMenu + "<Up><Enter>", options_);
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "KRV_V320.TMP"));
}

// A survey of instrument code "19": its header tag and year come from the
// table, the survey name from columns 24-39, and its header records get the
// direction and component letters before the conversion.
TEST_F(PikolanMenu, Code19HeaderFilesAreRewritten) {
  // The logger's memory and the working folder are kept apart because both hold a file named HM19,
  // and only the rewritten one is read back.
  const fs::path mem = dir_ / "mem";
  const fs::path work = dir_ / "work";
  fs::create_directories(mem);
  fs::create_directories(work);
  std::string first(80, ' ');
  first.replace(0, 6, "H19  1");
  // Offset 23 is column 24, where the survey name begins. It differs from the typed name M19, so
  // the checks below can tell which of the two was used.
  first.replace(23, 5, "MAG19");
  std::string rec(80, ' ');
  rec[0] = 'L';
  // Offsets count from 0: 51 to 55 are characters 52-56, 49 is character 50 and 70 is character
  // 71.
  rec.replace(51, 5, "  100");  // characters 52-56 not 0
  rec[49] = '2';
  rec[70] = '1';
  std::string zero(80, ' ');
  zero[0] = 'C';
  zero.replace(51, 5, "    0");
  zero[49] = '2';
  zero[70] = '3';
  WriteFile(mem, "HM19", testcommon::DosLines({first, rec, zero}));
  WriteFile(mem, "DM19", testcommon::DosLines({"DATA LINE", "0.5,0.1,0", "5,0,0"}));
  scenario::SimulatorProcess sim(mem, dir_, {"--mode", "copy"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  options_.dir = work;
  const auto r = RunScenario(kMenu + "<Enter>M19<Enter><Down><Down><Down><Down><Enter>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  std::vector<std::string> lines;
  for (std::string l : scenario::SplitLines(ReadFile(work / "HM19"))) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  // Three leading lines, the three records sent and the closing "&" make 7.
  ASSERT_EQ(lines.size(), 7u) << ReadFile(work / "HM19");
  EXPECT_EQ(lines[0], "KRV:2026");
  EXPECT_EQ(lines[1], "HMAG19");
  EXPECT_EQ(lines[2], "@I19HDH");
  // The 80-character records come back with 71, trailing blanks included, so offset 70 is the last
  // character left.
  EXPECT_EQ(lines[3].size(), 71u);
  EXPECT_EQ(lines[4].size(), 71u);
  EXPECT_EQ(lines[4][70], 'Q');  // "1"
  EXPECT_EQ(lines[4][49], 'D');  // "2"
  EXPECT_EQ(lines[5][70], ' ');  // characters 52-56 are 0
  EXPECT_EQ(lines[5][49], ' ');
  EXPECT_EQ(lines[6], "&");
  EXPECT_NE(Screen(r).find("H(D)MAG19"), std::string::npos) << Screen(r);
}

TEST_F(PikolanMenu, StartsInTheFolderGivenAsItsArgument) {
  fs::create_directories(dir_ / "survey");
  WriteFile(dir_ / "survey", "KRV_V320.TMP", "LINE1     \r\n&\r\n");
  // The same file lies in both folders; only the one in "survey" may go, which shows where the
  // program worked.
  WriteFile(dir_, "KRV_V320.TMP", "LINE1     \r\n&\r\n");
  options_.extra_args = {"survey"};
  const auto r = RunScenario(kMenu + "<Up><Enter>", options_);
  EXPECT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_FALSE(fs::exists(dir_ / "survey" / "KRV_V320.TMP"));
  EXPECT_TRUE(fs::exists(dir_ / "KRV_V320.TMP"));
  options_.extra_args = {"no-such-folder"};
  // No keys are needed: a folder that cannot be entered ends the program with status 2 and its
  // name on stderr.
  const auto bad = RunScenario("", options_);
  EXPECT_EQ(bad.exit_status, 2);
  EXPECT_NE(bad.stderr_text.find("no-such-folder"), std::string::npos);
}

}  // namespace
