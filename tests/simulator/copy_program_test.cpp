// The copy program DUMP as the PC's fast copy meets it.
#include <gtest/gtest.h>

#include "harness.h"

namespace simtest {
namespace {

const std::string kGo = " 10 \r";

// A survey LINE1: two header lines (the second one full width) and three
// data lines, the second with a comma.
class CopyProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim.memory.files["HLINE1"] = "H35 01 first header line\r\n" + std::string(85, 'x') + "\r\n";
    sim.memory.files["DLINE1"] = "1.5\r\n1.234,17\r\n-0.25\r\n&\r\n";
    ASSERT_EQ(sim.Start(), "READY\r");
  }
  Harness sim{ModeKind::kCopy};
  const std::string header_ = Padded("H35 01 first header line", 80) + std::string(85, 'x') + "\r";
  const std::string data_ = Padded("1.5", 6) + "1.234,17\r" + Padded("-0.25", 6);
};

// ctest -R simulator picks these tests by their names.
using simulator_CopyProgram = CopyProgramTest;

TEST_F(simulator_CopyProgram, PairIsSentStepByStep) {
  EXPECT_EQ(sim.Feed("LINE1\r"), "         2\r");
  EXPECT_EQ(sim.Feed(kGo), header_);
  // The data file's count follows the "go" after the header file; its "&"
  // is not sent and not counted.
  EXPECT_EQ(sim.Feed(kGo), "         3\r");
  EXPECT_EQ(sim.Feed(kGo), data_);
  EXPECT_EQ(sim.Feed(kGo), "");
  // Back to waiting for requests: the same pair again.
  EXPECT_EQ(sim.Feed("LINE1\r"), "         2\r");
  // Each count reply waits the turnaround first.
  ASSERT_EQ(sim.pauses.size(), 3u);
  EXPECT_EQ(sim.pauses[0], ModeOptions{}.turnaround);
}

TEST_F(simulator_CopyProgram, FilesNotHeldAreAnsweredMinusOne) {
  sim.memory.files["HONLY"] = "header without data\r\n";
  struct Case {
    const char* request;
    std::vector<std::string> replies;  // to the request, then to each "go"
  } cases[] = {
      {"NOPE", {"        -1\r"}},
      {"line1", {"        -1\r"}},  // names are compared with their case
      {"ONLY", {"         1\r", Padded("header without data", 80), "        -1\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    EXPECT_EQ(sim.Feed(std::string(c.request) + "\r"), c.replies[0]);
    for (size_t i = 1; i < c.replies.size(); ++i) EXPECT_EQ(sim.Feed(kGo), c.replies[i]);
    // After -1 the program waits for a request again: a "go" gets nothing.
    EXPECT_EQ(sim.Feed(kGo), "");
    EXPECT_EQ(sim.Feed("LINE1\r"), "         2\r");
    sim.Feed(kGo);
    sim.Feed(kGo);
    sim.Feed(kGo);
    sim.Feed(kGo);
  }
}

TEST_F(simulator_CopyProgram, NamesThatWouldLeaveTheFolderAreRefused) {
  for (const char* name : {"../../etc/passwd", "/x", "a/b", "..", "x\\y", "x/../y", "a\x01"}) {
    SCOPED_TRACE(name);
    sim.memory.reads.clear();
    EXPECT_EQ(sim.Feed(std::string(name) + "\r"), "        -1\r");
    EXPECT_TRUE(sim.memory.reads.empty()) << sim.memory.reads[0];
  }
  EXPECT_TRUE(sim.Noted("refused unsafe name"));
}

TEST_F(simulator_CopyProgram, AllListsThePairsHeldWhenThereIsNoDirectoryFile) {
  sim.memory.files["HB"] = "hb\r\n";
  sim.memory.files["DB"] = "db\r\n";
  sim.memory.files["HC"] = "a header without its data file\r\n";
  sim.memory.files["RX170.720"] = "not a survey\r\n";
  EXPECT_EQ(sim.Feed("ALL\r"), "         2\r");
  EXPECT_EQ(sim.Feed(kGo), Padded("B", 10) + Padded("LINE1", 10));
  EXPECT_EQ(sim.Feed(kGo), "");
  EXPECT_EQ(sim.Feed("XXXXX????\r"), "");
  EXPECT_EQ(sim.Feed("B\r"), "         1\r");
}

TEST_F(simulator_CopyProgram, AllSendsTheDirectoryFileWhenThereIsOne) {
  sim.memory.files["FILEDIR"] = "LINE1\r\nGONE\r\n&\r\nafter the end\r\n";
  EXPECT_EQ(sim.Feed("ALL\r"), "         2\r");
  EXPECT_EQ(sim.Feed(kGo), Padded("LINE1", 10) + Padded("GONE", 10));
  EXPECT_EQ(sim.Feed(kGo), "");
  EXPECT_EQ(sim.Feed("GONE\r"), "        -1\r");
}

TEST_F(simulator_CopyProgram, AnotherRequestDuringAPairStartsOver) {
  sim.memory.files["HB"] = "hb\r\n";
  sim.memory.files["DB"] = "db\r\n";
  for (int gos = 0; gos < 3; ++gos) {
    SCOPED_TRACE(gos);
    sim.Feed("LINE1\r");
    for (int i = 0; i < gos; ++i) sim.Feed(kGo);
    const int cancels = sim.cancels;
    EXPECT_EQ(sim.Feed("B\r"), "         1\r");
    EXPECT_EQ(sim.cancels, cancels + 1);
    EXPECT_EQ(sim.Feed(kGo), Padded("hb", 80));
    sim.Feed(kGo);
    sim.Feed(kGo);
    sim.Feed(kGo);
  }
}

TEST_F(simulator_CopyProgram, StreamsCutAnywhereGiveTheSameAnswers) {
  const std::string session = "LINE1\r" + kGo + kGo + kGo + kGo + "NOPE\r";
  const std::string expected = std::string("         2\r") + header_ + "         3\r" + data_ + "        -1\r";
  // Cut in two at every offset, then byte by byte, then with CR LF ends.
  for (size_t cut = 1; cut < session.size(); ++cut) {
    Harness h{ModeKind::kCopy};
    h.memory.files = sim.memory.files;
    h.Start();
    EXPECT_EQ(h.FeedCut(session, {cut}), expected) << "cut at " << cut;
  }
  std::vector<size_t> every;
  for (size_t i = 1; i < session.size(); ++i) every.push_back(i);
  EXPECT_EQ(sim.FeedCut(session, every), expected);
  std::string crlf;
  for (char c : session) crlf += c == '\r' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(sim.Feed(crlf), expected);
}

TEST_F(simulator_CopyProgram, StrayLinesBetweenRequestsGetNoReply) {
  EXPECT_EQ(sim.Feed("\r\r   \r"), "");
  EXPECT_EQ(sim.Feed(kGo), "");
  EXPECT_EQ(sim.Feed("  LINE1  \r"), "         2\r");  // blanks around the name do not count
}

TEST(simulator_CountReply, IsTenColumnsAndCR) {
  struct Case {
    long count;
    const char* reply;
  } cases[] = {{2257, "      2257\r"}, {-1, "        -1\r"}, {0, "         0\r"}, {1234567890, "1234567890\r"}};
  for (const Case& c : cases) EXPECT_EQ(CountReply(c.count), c.reply);
}

}  // namespace
}  // namespace simtest
