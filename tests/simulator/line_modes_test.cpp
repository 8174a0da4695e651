// Receive mode 3-2, send mode 2-2 and terminal mode 7-3.
#include <gtest/gtest.h>

#include <algorithm>

#include "harness.h"
#include "simulator/terminal_mode.h"

namespace simtest {
namespace {

// --- receive mode -----------------------------------------------------------

TEST(simulator_ReceiveMode, AsksForEachLineAndKeepsTheFileAtTheHash) {
  Harness sim{ModeKind::kReceive};
  EXPECT_EQ(sim.Start(), "\r");
  EXPECT_EQ(sim.Feed("10 PROGRAM\r"), "\r");
  EXPECT_EQ(sim.Feed("OK, with a comma\r"), "\r");
  // Looked up with count, because files[...] would itself add an empty entry to the map.
  EXPECT_EQ(sim.memory.files.count("RECEIVED.720"), 0u);
  EXPECT_EQ(sim.Feed("#\r"), "\r");  // kept, and asks for the next file
  EXPECT_EQ(sim.memory.files["RECEIVED.720"], "10 PROGRAM\r\nOK, with a comma\r\n#\r\n");
}

TEST(simulator_ReceiveMode, StreamsCutAnywhereKeepTheSameFile) {
  // Five CRs end five lines, so five askings are expected; the one sent by Start is not gathered
  // in `asked`. Only a line that is exactly "#" ends the file.
  const std::string sent = "A\r\r  B  \r#x\r#\r";  // an empty line and "#x" are lines too
  const std::string kept = "A\r\n\r\n  B  \r\n#x\r\n#\r\n";
  for (size_t cut = 0; cut <= sent.size(); ++cut) {
    // Starting cut2 at cut and letting both reach the ends also feeds empty pieces. The 14 bytes
    // give 120 pairs of cuts, each with a new harness so that no state carries over.
    for (size_t cut2 = cut; cut2 <= sent.size(); ++cut2) {
      Harness sim{ModeKind::kReceive};
      sim.Start();
      const std::string asked = sim.FeedCut(sent, {cut, cut2});
      EXPECT_EQ(asked, std::string(5, '\r')) << cut << "," << cut2;
      EXPECT_EQ(sim.memory.files["RECEIVED.720"], kept) << cut << "," << cut2;
    }
  }
}

TEST(simulator_ReceiveMode, ANewFileReplacesTheOldOneOnlyWhenWhole) {
  ModeOptions options;
  options.receive_name = "PROG";
  Harness sim{ModeKind::kReceive, options};
  sim.Start();
  // Two whole files in one piece: the second "#" puts its file in place of the first.
  sim.Feed("first\r#\rsecond\r#\r");
  EXPECT_EQ(sim.memory.files["PROG"], "second\r\n#\r\n");
  sim.Feed("third, cut off\rhalf a li");
  // The end comes without a "#", so the lines so far go under the .PART name, the unfinished one
  // closed with CR LF, and the whole PROG stays as it was.
  sim.End();
  EXPECT_EQ(sim.memory.files["PROG"], "second\r\n#\r\n");
  EXPECT_EQ(sim.memory.files["PROG.PART"], "third, cut off\r\nhalf a li\r\n");
}

TEST(simulator_ReceiveMode, AnEndBetweenFilesKeepsNothingMore) {
  Harness sim{ModeKind::kReceive};
  sim.Start();
  sim.Feed("x\r#\r");
  sim.End();
  // The one entry is the finished file; with no line begun after "#", no .PART file is made.
  EXPECT_EQ(sim.memory.files.size(), 1u);
}

// --- send mode ---------------------------------------------------------------

class SendModeTest : public ::testing::Test {
 protected:
  // The harness is handed back not yet started. Each test must call Start before Feed or Type,
  // since Start is what creates the mode.
  Harness Make(std::vector<std::string> files) {
    ModeOptions options;
    options.send_files = std::move(files);
    Harness sim{ModeKind::kSend, options};
    sim.memory.files["HLINE"] = "KRV\r\nHLINE\r\n@R17HDN\r\n";        // no "&": one is added
    sim.memory.files["DLINE"] = "KRV\n&\nnever sent\n";                // "&" early, LF ends
    return sim;
  }
};

// ctest -R simulator picks these tests by their names.
using simulator_SendMode = SendModeTest;

TEST_F(simulator_SendMode, AnswersEachAWithTheNextLineThroughTheEndMark) {
  Harness sim = Make({"HLINE", "DLINE"});
  EXPECT_EQ(sim.Start(), "");
  const char* expected[] = {"KRV\r", "HLINE\r", "@R17HDN\r", "&\r",  // HLINE, "&" added
                            "KRV\r", "&\r",                           // DLINE up to its "&"
                            "KRV\r"};                                 // HLINE again
  // One "A" per round gives one line. The last entry shows that the list of files wraps round to
  // the first.
  for (const char* line : expected) EXPECT_EQ(sim.Feed("A"), line);
}

TEST_F(simulator_SendMode, OnlyTheLetterAAsks) {
  Harness sim = Make({"HLINE"});
  sim.Start();
  // None of these bytes gets a line or uses one up: the next "A" still gets the first line.
  EXPECT_EQ(sim.Feed("\r\na B\x01"), "");
  EXPECT_EQ(sim.Feed("AAx"), "KRV\rHLINE\r");
  EXPECT_EQ(sim.Feed("A"), "@R17HDN\r");
}

TEST_F(simulator_SendMode, ANameTypedOnTheLoggerChoosesTheFile) {
  Harness sim = Make({"HLINE", "DLINE"});
  sim.Start();
  sim.Feed("AA");
  sim.Type("DLINE");
  // The typed name drops HLINE after two lines and begins DLINE at its top.
  EXPECT_EQ(sim.Feed("AA"), "KRV\r&\r");
  EXPECT_EQ(sim.Feed("A"), "KRV\r");  // after DLINE comes HLINE
  sim.Type("../HLINE");
  EXPECT_TRUE(sim.Noted("no file ../HLINE"));
  // Both files begin with "KRV", so only this second line proves that HLINE is being served and
  // that the refused name did not move its place.
  EXPECT_EQ(sim.Feed("A"), "HLINE\r");  // the file served goes on
}

// --- terminal mode -------------------------------------------------------

TEST(simulator_TerminalMode, ShowsEachLineThatArrives) {
  Harness sim{ModeKind::kTerminal};
  sim.Start();
  sim.notes.clear();
  // The cut at 14 falls between CR and LF, so the LF arrives alone and must not show as an empty
  // line. "Z" has no CR yet and is held back.
  EXPECT_EQ(sim.FeedCut("HELLO, LOGGER\r\n  TURN ME OFF           Please !\rZ", {3, 14, 15}), "");
  EXPECT_EQ(sim.notes, (std::vector<std::string>{"<< HELLO, LOGGER", "<<   TURN ME OFF           Please !"}));
  sim.Feed("\r");
  EXPECT_EQ(sim.notes.back(), "<< Z");
}

TEST(simulator_TerminalMode, SendsTypedAndScriptedLinesWithCR) {
  ModeOptions options;
  options.script = {"first", "@pause 1.5", "second, two fields", "", "z"};
  Harness sim{ModeKind::kTerminal, options};
  // The empty script line is sent as a bare CR. Sends and pauses are gathered apart, so this
  // checks their values but not where the pause falls between the lines.
  EXPECT_EQ(sim.Start(), "first\rsecond, two fields\r\rz\r");
  ASSERT_EQ(sim.pauses.size(), 1u);
  EXPECT_EQ(sim.pauses[0], std::chrono::milliseconds(1500));
  EXPECT_EQ(sim.Type("typed"), "typed\r");
}

TEST(simulator_TerminalMode, ScriptPausesAreReadStrictly) {
  struct Case {
    const char* line;
    // Blanks around the number are accepted; a missing number, a sign or an exponent is not.
    long ms;  // -1: not a pause
  } cases[] = {{"@pause 2", 2000}, {"@pause 0.25", 250}, {"@pause  3 ", 3000}, {"@pause", -1},
               {"@pause -1", -1},  {"@pause 1e3", -1},   {"@pause x", -1},    {"pause 1", -1}};
  for (const Case& c : cases) {
    auto p = ScriptPause(c.line);
    if (c.ms < 0) {
      EXPECT_FALSE(p) << c.line;
    } else {
      ASSERT_TRUE(p) << c.line;
      EXPECT_EQ(std::chrono::duration_cast<std::chrono::milliseconds>(*p).count(), c.ms) << c.line;
    }
  }
}

}  // namespace
}  // namespace simtest
