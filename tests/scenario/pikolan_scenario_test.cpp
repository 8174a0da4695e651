// PIKOLAN run as a user runs it, through the headless driver, against the
// logger simulator (or a test playing the logger) on a pseudo-terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/logger_files.h"
#include "common/scoped_env.h"
#include "logger/pty_pair.h"
#include "scenario.h"
#include "simulator_process.h"

namespace {

namespace fs = std::filesystem;
using scenario::ReadFile;
using scenario::RunScenario;
using scenario::SplitLines;
using scenario::WriteFile;

// Past both start screens into the Fast File Copy menu.
const std::string kMenu = "xx";
const std::string kItem5 = "<Down><Down><Down><Down><Enter>";
const std::string kItem6 = "<Down><Down><Down><Down><Down><Enter>";

std::string Screen(const scenario::ScenarioResult& r) {
  std::string all;
  for (const auto& row : r.rows) all += row + "\n";
  return all;
}

std::vector<std::string> DosLinesOf(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::string l : SplitLines(bytes)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return lines;
}

class PikolanScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("pikolan");
    work_ = dir_ / "work";
    fs::create_directories(work_);
    options_.program = "pikolan";
    options_.dir = work_;
    options_.timeout_seconds = 90;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The demo logger's files, as a new user copies them.
  fs::path DemoMemory() {
    const fs::path mem = dir_ / "mem";
    fs::create_directories(mem);
    for (const auto& e : fs::directory_iterator(fs::path(KORVEL_SOURCE_DIR) / "demo" / "logger"))
      fs::copy_file(e.path(), mem / e.path().filename());
    return mem;
  }
  fs::path dir_, work_;
  scenario::ScenarioOptions options_;
};

TEST_F(PikolanScenario, SinglePairIsCopiedInTheLoggersLayoutAndConverted) {
  scenario::SimulatorProcess sim(DemoMemory(), dir_, {"--mode", "copy"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto r = RunScenario(kMenu + "<Enter>SITE4<Enter>" + kItem5, options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  const auto header = DosLinesOf(ReadFile(work_ / "HSITE4"));
  ASSERT_GE(header.size(), 5u);
  EXPECT_EQ(header[0], "KRV");
  EXPECT_EQ(header[1], "HSITE4");
  EXPECT_EQ(header[2], "@R17HDN");
  EXPECT_EQ(header[3].substr(0, 6), "H35  1");  // the first line as received
  EXPECT_EQ(header.back(), "&");
  const auto data = DosLinesOf(ReadFile(work_ / "DSITE4"));
  ASSERT_GE(data.size(), 5u);
  EXPECT_EQ(data[0], "KRV:2026");
  EXPECT_EQ(data[1], "DSITE4");
  EXPECT_EQ(data[2], "@R17DAB");
  EXPECT_EQ(data[3], "RX170 SITE4 TEST DATA");
  EXPECT_EQ(data.back(), "&");
  const auto out = DosLinesOf(ReadFile(work_ / "SITE4.R17"));
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out[0], "RX170 V1.00 DSITE4       RX170 ");
  EXPECT_EQ(out[1], "L   L0N      BV1  N M1.00");
  // The continuation record of L100N: its first reading is an "N".
  bool segment = false;
  for (const auto& l : out) segment = segment || l.rfind("NV10   100.000", 0) == 0;
  EXPECT_TRUE(segment) << ReadFile(work_ / "SITE4.R17");
  // Back at the menu with the copied list; no temporary file is left.
  EXPECT_NE(r.rows[3].find("Files copied from Polycorder"), std::string::npos) << Screen(r);
  EXPECT_NE(r.rows[4].find("SITE4"), std::string::npos);
  for (const auto& e : fs::directory_iterator(work_)) EXPECT_NE(e.path().filename().string()[0], '.');
}

TEST_F(PikolanScenario, AllCopiesTheDirectoryListsMissingAndForeignFilesAndReturnsToKorvel) {
  const fs::path mem = DemoMemory();
  // SITE5's data file is gone from the logger: its header file is kept.
  fs::remove(mem / "DSITE5");
  scenario::SimulatorProcess sim(mem, dir_, {"--mode", "copy"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto missing = RunScenario(kMenu + "<Enter><Enter>" + kItem5, options_);
  ASSERT_EQ(missing.exit_status, 0) << missing.stderr_text;
  const std::string m = Screen(missing);
  EXPECT_NE(m.find("Following files are listed in FILEDIR but do not exist in the Polycorder"), std::string::npos) << m;
  EXPECT_NE(m.find("DSITE5 GONE"), std::string::npos) << m;
  EXPECT_TRUE(fs::exists(work_ / "HSITE5"));
  EXPECT_FALSE(fs::exists(work_ / "SITE5.R17"));
  EXPECT_TRUE(fs::exists(work_ / "SITE4.R17"));
  EXPECT_FALSE(fs::exists(work_ / "MAG1.R17"));  // another instrument's: not converted
  EXPECT_NE(ReadFile(work_ / "KRV_V320.TMP").find("GONE"), std::string::npos);
  for (const auto& e : fs::directory_iterator(work_)) EXPECT_NE(e.path().filename().string()[0], '.');

  const auto foreign = RunScenario(kMenu + "<Enter><Enter>" + kItem5 + "x", options_);
  const std::string f = Screen(foreign);
  EXPECT_NE(f.find("Following files were acquired using other than RX170 instrument."), std::string::npos) << f;
  EXPECT_NE(f.find("H(D)MAG1"), std::string::npos);
  EXPECT_EQ(DosLinesOf(ReadFile(work_ / "HMAG1"))[2], "@I11HDN");

  // Return to Main Menu deletes the directory copy and starts KORVEL.
  const auto back = RunScenario(kMenu + kItem6, options_);
  ASSERT_EQ(back.exit_status, 0) << back.stderr_text;
  EXPECT_NE(back.rows[2].find("K O R V E L"), std::string::npos) << Screen(back);
  EXPECT_FALSE(fs::exists(work_ / "KRV_V320.TMP"));
  // A directory copy of 2 bytes or less stays.
  WriteFile(work_, "KRV_V320.TMP", "&\n");
  RunScenario(kMenu + kItem6, options_);
  EXPECT_TRUE(fs::exists(work_ / "KRV_V320.TMP"));
}

TEST_F(PikolanScenario, KorvelItem8StartsPikolan) {
  options_.program = "korvel";
  const auto r = RunScenario("<Right><Enter>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_NE(r.rows[1].find("****   KORVEL   Copy Files from Polycorder 720  ****"), std::string::npos) << Screen(r);
  EXPECT_NE(r.rows[14].find("SLOW DUMPING MODE"), std::string::npos);
}

TEST_F(PikolanScenario, NoReplyWithinTheLimitIsNoConnectionAndNothingIsWritten) {
  loggertest::PtyPair pty;  // nobody answers
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  const auto r = RunScenario(kMenu + "<Enter>SITE4<Enter>" + kItem5, options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_NE(r.rows[19].find(" NO CONNECTION"), std::string::npos) << Screen(r);
  EXPECT_NE(r.rows[20].find("Check RS232 cable, check if the logger is ON and DUMP is running"), std::string::npos);
  EXPECT_NE(r.rows[23].find("any key to continue..."), std::string::npos);
  EXPECT_EQ(pty.Received(500), "SITE4\r");
  EXPECT_FALSE(fs::exists(work_ / "HSITE4"));
}

// A logger whose count reply is shorter than 10 characters: the PC waits the
// whole limit, then takes what came.
TEST_F(PikolanScenario, AShortCountReplyIsTakenAfterTheWholeWait) {
  loggertest::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  const std::string header_line = "H35  1" + std::string(21, ' ') + "SHORT" + std::string(49, ' ');
  std::thread logger([&] {
    if (pty.Received(20000) != "SHORT\r") return;
    pty.Send("1\r");  // 2 characters
    if (pty.Received(20000) != " 10 \r") return;
    pty.Send(header_line + "\r");
    pty.Received(20000);  // go after the file
    pty.Send("       -1\r");
  });
  const auto r = RunScenario(kMenu + "<Enter>SHORT<Enter>" + kItem5, options_);
  logger.join();
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  const auto header = DosLinesOf(ReadFile(work_ / "HSHORT"));
  ASSERT_EQ(header.size(), 5u) << ReadFile(work_ / "HSHORT");
  EXPECT_EQ(header[3], header_line);
  // The data file was not there: a single pair says so and keeps the header.
  EXPECT_NE(Screen(r).find("files HSHORT and/or DSHORT do not exist in the Polycorder"), std::string::npos)
      << Screen(r);
}

TEST_F(PikolanScenario, SlowDumpStoresWholeLinesAndOffersTheOtherFileNext) {
  loggertest::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  // The logger's send mode: one line for each "A".  The first file starts
  // with "&" (lines 2 and 3 are asked for all the same) and holds a comma.
  const std::vector<std::string> lines{"&", "SECOND", "1.234,17", "  FOURTH  ", "&",
                                       "KRV", "DLINE", "@R17DAB", "&"};
  std::thread logger([&] {
    size_t next = 0;
    std::string got;
    while (next < lines.size()) {
      const std::string r = pty.Received(20000);
      if (r.empty()) return;
      for (char c : r) {
        if (c == 'A' && next < lines.size()) pty.Send(lines[next++] + "\r");
      }
    }
  });
  const auto r = RunScenario("<Esc>hline<Enter>x<Enter>x", options_);
  logger.join();
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(ReadFile(work_ / "HLINE"),
            testcommon::DosLines({"&:2026", "SECOND", "1.234,17", "  FOURTH  ", "&"}));
  EXPECT_EQ(ReadFile(work_ / "DLINE"), testcommon::DosLines({"KRV:2026", "DLINE", "@R17DAB", "&"}));
  // After HLINE then DLINE there is no default; both are listed.
  EXPECT_NE(r.rows[20].find("Enter file name to store data (<Esc> to exit) :"), std::string::npos) << Screen(r);
  EXPECT_NE(r.rows[9].find("HLINE DLINE"), std::string::npos) << Screen(r);
  EXPECT_NE(r.rows[19].find("Formerly entered file : DLINE"), std::string::npos);
}

TEST_F(PikolanScenario, SlowDumpEscWhileWaitingStoresNothingAndEnterReturnsToKorvel) {
  loggertest::PtyPair pty;  // the logger never answers
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  WriteFile(work_, "HOLD", "KEEP THIS FILE\r\n");
  const auto r = RunScenario("<Esc>hold<Enter>ox<Esc>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_NE(Screen(r).find("Transfer stopped with <Esc>: HOLD was not stored"), std::string::npos) << Screen(r);
  EXPECT_EQ(ReadFile(work_ / "HOLD"), "KEEP THIS FILE\r\n");
  // Enter on the first prompt of the mode: back to KORVEL.
  const auto back = RunScenario("<Esc><Enter>", options_);
  EXPECT_NE(back.rows[2].find("K O R V E L"), std::string::npos) << Screen(back);
}

// A logger that stops in the middle of a file: what arrived stays under the
// file's name, the lists say it is incomplete, and a data file the user
// already had is not replaced by a shorter one.
TEST_F(PikolanScenario, AFileThatStopsMidwayIsKeptAsIncompleteAndAnOlderDataFileStays) {
  scenario::SimulatorProcess sim(DemoMemory(), dir_, {"--mode", "copy", "--misbehave", "stop-mid-file:DSITE4:100"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  WriteFile(work_, "SITE4.R17", "THE USER'S OWN DATA FILE\r\n");
  const auto r = RunScenario(kMenu + "<Enter>SITE4<Enter>" + kItem5, options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  const std::string shown = Screen(r);
  EXPECT_NE(shown.find("Following files did not arrive whole or were not written"), std::string::npos) << shown;
  EXPECT_NE(shown.find("DSITE4(incomplete) SITE4.R17(kept, not converted)"), std::string::npos) << shown;
  EXPECT_EQ(ReadFile(work_ / "SITE4.R17"), "THE USER'S OWN DATA FILE\r\n");
  const auto data = DosLinesOf(ReadFile(work_ / "DSITE4"));
  ASSERT_GE(data.size(), 5u);
  EXPECT_EQ(data.back(), "&");
  EXPECT_LT(data.size(), 40u);
}

// Names in the logger's directory that hold a drive or a directory are
// never asked for nor written: nothing lands outside the current directory.
TEST_F(PikolanScenario, DirectoryNamesWithAPathOrDriveAreRefused) {
  const fs::path mem = DemoMemory();
  WriteFile(mem, "FILEDIR", testcommon::DosLines({"../OUT", "C:X", "SITE5"}));
  scenario::SimulatorProcess sim(mem, dir_, {"--mode", "copy"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto r = RunScenario(kMenu + "<Enter><Enter>" + kItem5, options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  const std::string shown = Screen(r);
  EXPECT_NE(shown.find("../OUT(name refused) C:X(name refused)"), std::string::npos) << shown;
  EXPECT_TRUE(fs::exists(work_ / "SITE5.R17"));
  EXPECT_FALSE(fs::exists(dir_ / "HOUT"));
  EXPECT_FALSE(fs::exists(dir_ / "OUT.R17"));
  EXPECT_EQ(sim.Output().find("request ../OUT"), std::string::npos) << sim.Output();
}

// A logger that stops in the middle of a line: what came of the line is
// written as the file's last line, and none of it is taken into the next
// file.
TEST_F(PikolanScenario, ALineCutOffByTheLoggerEndsItsFileAndNotTheNext) {
  loggertest::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  const std::string first = "H35  1" + std::string(21, ' ') + "PART" + std::string(49, ' ');
  const std::string cut = "L" + std::string(84, 'x');
  std::thread logger([&] {
    if (pty.Received(20000) != "PART\r") return;
    pty.Send("         3\r");
    if (pty.Received(20000) != " 10 \r") return;
    pty.Send(first + "\r" + cut);  // no CR: the logger stops here
    if (pty.Received(20000) != " 10 \r") return;
    pty.Send("         1\r");
    if (pty.Received(20000) != " 10 \r") return;
    pty.Send("DATA LINE\r");
    pty.Received(20000);
  });
  // "x" passes the message that the header holds no line record.
  const auto r = RunScenario(kMenu + "<Enter>PART<Enter>" + kItem5 + "x", options_);
  logger.join();
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(DosLinesOf(ReadFile(work_ / "HPART")),
            (std::vector<std::string>{"KRV", "HPART", "@R17HDN", first, cut, "&"}));
  const auto data = DosLinesOf(ReadFile(work_ / "DPART"));
  ASSERT_EQ(data.size(), 5u) << ReadFile(work_ / "DPART");
  EXPECT_EQ(data[3], "DATA LINE");
  EXPECT_NE(Screen(r).find("HPART(incomplete)"), std::string::npos) << Screen(r);
}

TEST_F(PikolanScenario, SlowDumpNamesAndPortRules) {
  // F1 changes the port and starts the mode anew; a name that starts with
  // neither H nor D is refused.
  const auto port = RunScenario("<Esc><F1>2", options_);
  EXPECT_NE(port.rows[18].find("  Serial Port COM2  "), std::string::npos) << Screen(port);
  const auto bad = RunScenario("<Esc>xline<Enter>", options_);
  EXPECT_NE(bad.rows[21].find("The file name has to start with H or D, press any key to continue..."),
            std::string::npos)
      << Screen(bad);
  WriteFile(work_, "HOLD", "KEEP THIS FILE\r\n");
  const auto exists = RunScenario("<Esc>hold<Enter>", options_);
  EXPECT_NE(exists.rows[21].find(" File HOLD already exist  (O)verwrite or (C)hange   (default is O) :"),
            std::string::npos)
      << Screen(exists);
  // E ends the program.
  const auto end = RunScenario("<Esc>e<Enter>", options_);
  EXPECT_EQ(end.exit_status, 0);
  EXPECT_EQ(Screen(end).find("KORVEL"), std::string::npos) << Screen(end);  // the screen is cleared
}

}  // namespace
