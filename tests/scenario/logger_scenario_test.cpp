// KORVEL's logger screens run as a user runs them, through the headless
// driver, against the logger simulator (or a test playing the logger) on a
// pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/scoped_env.h"
#include "logger/pty_pair.h"
#include "scenario.h"
#include "simulator_process.h"

namespace {

namespace fs = std::filesystem;
using scenario::ReadFile;
using scenario::RunScenario;
using scenario::ScenarioOptions;
using scenario::WriteFile;

const std::string kLoadItem = "<Down><Down><Down><Down><Down><Down><Down><Down><Enter>";
const std::string kCommTestItem = "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Enter>";

// loggersim on its own pseudo-terminal, reached through KORVEL_COM1; its
// memory is DIR/mem.
class Simulator : public scenario::SimulatorProcess {
 public:
  Simulator(const fs::path& dir, std::vector<std::string> args)
      : SimulatorProcess(MakeMemory(dir), dir, std::move(args)) {}

 private:
  static fs::path MakeMemory(const fs::path& dir) {
    fs::create_directories(dir / "mem");
    return dir / "mem";
  }
};

std::string Dos(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

class LoggerScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scenario::MakeTempDir("logger");
    work_ = dir_ / "work";
    fs::create_directories(work_);
    options_.dir = work_;
    options_.timeout_seconds = 60;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, work_;
  ScenarioOptions options_;
};

TEST_F(LoggerScenario, LoadingTheDefaultProgramSendsAll2257LinesUnchanged) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "RX170.720", work_ / "RX170.720");
  Simulator sim(dir_, {"--mode", "receive"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  // Enter takes the default file; the key after it answers "any key".
  const auto r = RunScenario(kLoadItem + "<Enter>x", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(Simulator::Kept(dir_ / "mem" / "RECEIVED.720", ReadFile(work_ / "RX170.720")),
            ReadFile(work_ / "RX170.720"));
  // Back at the prompt after "any key"; the count text was "of 2257".
  EXPECT_NE(r.rows[20].find("Enter file (default is RX170.720, <Esc> exit): "), std::string::npos);
  EXPECT_NE(r.rows[18].find("  Serial Port COM1  "), std::string::npos);
  const auto before = RunScenario(kLoadItem + "<Enter>", options_);
  EXPECT_NE(before.rows[21].find("File RX170.720 is transferred to Polycorder, any key to continue..."),
            std::string::npos);
}

TEST_F(LoggerScenario, LinesAfterTheEndMarkAreNeverSent) {
  WriteFile(work_, "FORMR17.720", Dos({"FORM 1", "  indented, with comma", "#", "AFTER THE END"}));
  Simulator sim(dir_, {"--mode", "receive", "--receive-name", "GOT.720"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto r = RunScenario(kLoadItem + "formr17.720<Enter>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  const std::string want = Dos({"FORM 1", "  indented, with comma", "#"});
  EXPECT_EQ(Simulator::Kept(dir_ / "mem" / "GOT.720", want), want);
  EXPECT_NE(r.rows[21].find("File formr17.720 is transferred"), std::string::npos);
}

TEST_F(LoggerScenario, OKRepliesBetweenRequestsAreIgnored) {
  WriteFile(work_, "MY.720", Dos({"L1", "L2", "#"}));
  loggertest::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  std::string got;
  std::thread logger([&] {
    // Asks for each line with CR, says "OK" after each one.
    for (int i = 0; i < 3; ++i) {
      pty.Send("\r");
      std::string line = pty.Received(20000);
      got += line;
      pty.Send("OK\r");
      if (line == "#\r") break;
    }
  });
  const auto r = RunScenario(kLoadItem + "MY.720<Enter>", options_);
  logger.join();
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_EQ(got, "L1\rL2\r#\r");
  EXPECT_NE(r.rows[21].find("File MY.720 is transferred"), std::string::npos);
}

TEST_F(LoggerScenario, EscWhileTheLoggerIsSilentClosesThePortAndTheNextKeyStaysForThePrompt) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "RX170.720", work_ / "RX170.720");
  loggertest::PtyPair pty;  // nobody answers
  ASSERT_TRUE(pty.ok());
  testcommon::ScopedEnv com1("KORVEL_COM1", pty.slave_path());
  // Esc stops the wait; "AB" was typed ahead for the prompt that comes back.
  const auto r = RunScenario(kLoadItem + "<Enter><Esc>AB", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_NE(r.rows[23].find("Transfer of RX170.720 stopped with <Esc>, port closed"), std::string::npos);
  EXPECT_NE(r.rows[20].find("<Esc> exit): AB"), std::string::npos) << r.rows[20];
}

TEST_F(LoggerScenario, AFileWithoutEndMarkEndsWithANote) {
  WriteFile(work_, "NOEND.720", Dos({"ONLY LINE"}));
  Simulator sim(dir_, {"--mode", "receive"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto r = RunScenario(kLoadItem + "NOEND.720<Enter>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  EXPECT_NE(r.rows[23].find("File NOEND.720 has no end mark \"#\""), std::string::npos) << r.rows[23];
  EXPECT_NE(r.rows[20].find("Enter file (default is RX170.720"), std::string::npos);
}

TEST_F(LoggerScenario, AMissingFileOrPortIsReportedAndTheScreenStays) {
  {
    testcommon::ScopedEnv com1("KORVEL_COM1", (dir_ / "no-such-port").string());
    const auto r = RunScenario(kLoadItem + "NONE.720<Enter>", options_);
    EXPECT_NE(r.rows[16].find("File NONE.720 is not present on the disk,"), std::string::npos);
    EXPECT_FALSE(fs::exists(work_ / "NONE.720"));  // nothing created by asking
  }
  WriteFile(work_, "RX170.720", Dos({"#"}));
  testcommon::ScopedEnv com1("KORVEL_COM1", (dir_ / "no-such-port").string());
  const auto r = RunScenario(kLoadItem + "<Enter>", options_);
  std::string all;
  for (const auto& row : r.rows) all += row + "\n";
  EXPECT_NE(all.find("The drive you named is anavailable"), std::string::npos) << all;
  EXPECT_NE(all.find("no such device"), std::string::npos) << all;
}

TEST_F(LoggerScenario, PortDialogOnTheLoadingScreen) {
  const auto r = RunScenario(kLoadItem + "<F1><Up>3", options_);
  EXPECT_NE(r.rows[18].find("  Serial Port COM3  "), std::string::npos) << r.rows[18];
  const auto asking = RunScenario(kLoadItem + "<F1>", options_);
  EXPECT_NE(asking.rows[20].find("Select port COM(1), COM(2), COM(3) or COM(4) (default is 1)"),
            std::string::npos);
}

TEST_F(LoggerScenario, CommunicationTestComputerToPolycorderSendsLinesUntilZ) {
  Simulator sim(dir_, {"--mode", "terminal"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto r = RunScenario(kCommTestItem + "Chello, logger<Enter>z<Enter><Esc>", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  // Back on the main menu after Esc.
  EXPECT_NE(r.rows[2].find("K O R V E L"), std::string::npos);
  std::string out;
  for (int i = 0; i < 200 && out.find("TURN ME OFF") == std::string::npos; ++i) {
    usleep(10000);
    out = sim.Output();
  }
  EXPECT_NE(out.find("<< hello, logger"), std::string::npos) << out;
  EXPECT_NE(out.find("<< z"), std::string::npos) << out;
  EXPECT_NE(out.find("<<   TURN ME OFF           Please !"), std::string::npos) << out;
}

TEST_F(LoggerScenario, CommunicationTestPolycorderToComputerEndsOnZ) {
  // The logger's lines: one with a comma (two fields), then "z".
  WriteFile(dir_, "script.txt", "FIRST,SECOND\nz\n");
  Simulator sim(dir_, {"--mode", "terminal", "--script", (dir_ / "script.txt").string()});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto r = RunScenario(kCommTestItem + "P", options_);
  ASSERT_EQ(r.exit_status, 0) << r.stderr_text;
  // "z" ended the loop: the test's first screen and its prompt are back.
  EXPECT_NE(r.rows[0].find("------  C O M T E S T  ------"), std::string::npos);
  EXPECT_NE(r.rows[8].find("Communication   (P)olycorder to computer or (C)omputer to Polycorder"),
            std::string::npos);
  EXPECT_EQ(r.rows[15].find("---->"), std::string::npos);
}

// A pen plotter on COM1 with software handshaking: the demo survey plotted
// from the plot screen (F8, P) reaches the simulated plotter, which answers
// every buffer query, and what it plots is what a file gets.
TEST_F(LoggerScenario, SerialPlotterWithSoftwareHandshakingPlotsWhatAFileGets) {
  fs::copy_file(fs::path(KORVEL_SOURCE_DIR) / "demo" / "SITE1.R17", work_ / "SITE1.R17");
  const std::string plot_screen = "<Enter>SITE1<Enter><Enter><Enter><Enter><Esc><Esc><Down><Enter><Enter>";
  // F8 P; handshaking S; GO TO PLOT; then the destination.
  const std::string plotter = "<F8>P<Right><Down><Enter>s<Left><Up><Enter>";
  const auto to_file = RunScenario(plot_screen + plotter + "OUT.PLT<Enter>", options_);
  ASSERT_EQ(to_file.exit_status, 0) << to_file.stderr_text;
  const std::string file = ReadFile(work_ / "OUT.PLT");
  ASSERT_GT(file.size(), 1000u);
  EXPECT_EQ(file.find("\x1b.B;"), std::string::npos);  // no query where nobody answers

  Simulator sim(dir_, {"--mode", "plotter"});
  testcommon::ScopedEnv com1("KORVEL_COM1", sim.link());
  const auto to_port = RunScenario(plot_screen + plotter + "<Enter>", options_);
  ASSERT_EQ(to_port.exit_status, 0) << to_port.stderr_text;
  sim.Stop();
  // The same commands: a file gets an empty line where a plotter gets the
  // buffer query (which the simulated plotter leaves out of its copy).
  auto commands = [](std::string text) {
    for (size_t at; (at = text.find("\r\n\r\n")) != std::string::npos;) text.erase(at, 2);
    return text;
  };
  const std::string plotted = ReadFile(dir_ / "mem" / "PLOTTED.HPG");
  EXPECT_EQ(commands(plotted), commands(file));
  EXPECT_EQ(plotted.substr(plotted.size() - 14), "PA 0,0; SP0;\r\n");
}

}  // namespace
