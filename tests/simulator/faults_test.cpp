// Misbehaviours on request: read strictly, and doing exactly what they say
// to the reply or file they name.
#include <gtest/gtest.h>

#include "harness.h"

namespace simtest {
namespace {

// Each parse is asserted before its fields are read, because f is empty when the text is refused
// and reading through it would then be undefined.
TEST(simulator_ParseFault, ReadsEachShape) {
  std::string error;
  auto f = ParseFault("drop-reply:3", &error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->kind, Fault::Kind::kDropReply);
  EXPECT_EQ(f->count, 3u);
  f = ParseFault("stall:2:6.5", &error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->kind, Fault::Kind::kStall);
  EXPECT_EQ(f->count, 2u);
  EXPECT_DOUBLE_EQ(f->seconds, 6.5);
  f = ParseFault("stop-mid-file:HLINE1:100", &error);
  ASSERT_TRUE(f) << error;
  EXPECT_EQ(f->kind, Fault::Kind::kStopMidFile);
  EXPECT_EQ(f->file, "HLINE1");
  EXPECT_EQ(f->count, 100u);
  f = ParseFault("garbage:1", &error);
  ASSERT_TRUE(f && f->kind == Fault::Kind::kGarbage && f->count == 1u) << error;
  // A byte count may be 0, while replies are numbered from 1, so drop-reply:0 and stall:0:1 are
  // refused in the next test.
  f = ParseFault("close-after:0", &error);
  ASSERT_TRUE(f && f->kind == Fault::Kind::kCloseAfter && f->count == 0u) << error;
}

TEST(simulator_ParseFault, RefusesWhatItCannotRead) {
  for (const char* text : {"", "drop-reply", "drop-reply:0", "drop-reply:-1", "drop-reply:2x", "drop-reply:1:2",
                           "stall:1", "stall:1:", "stall:1:-2", "stall:1:99999", "stall:0:1", "garbage",
                           "stop-mid-file:HLINE1", "stop-mid-file::5", "close-after:", "close-after:1.5",
                           "explode:1"}) {
    // A fresh string for each case, so a message left by one refusal cannot pass for the next.
    std::string error;
    EXPECT_FALSE(ParseFault(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(simulator_Garbage, IsALineThePCCannotTakeForANumber) {
  std::string_view g = GarbageLine();
  EXPECT_GE(g.size(), 10u);  // enough for the fast copy to stop waiting
  EXPECT_EQ(g.back(), '\r');
  // The first CR is also the last byte, so a reader that stops at CR takes the whole text as one
  // line.
  EXPECT_EQ(g.find('\r'), g.size() - 1);
  // It does not start like a number (digit, sign, point or blank).
  EXPECT_EQ(std::string_view("0123456789+-. ").find(g[0]), std::string_view::npos);
}

class CopyFaultsTest : public ::testing::Test {
 protected:
  Harness Make(const std::vector<std::string>& texts) {
    std::vector<Fault> faults;
    for (const std::string& t : texts) {
      std::string error;
      auto f = ParseFault(t, &error);
      // EXPECT and a test of f, since gtest's ASSERT macros cannot be used in a function that
      // returns a value.
      EXPECT_TRUE(f) << error;
      if (f) faults.push_back(*f);
    }
    Harness sim{ModeKind::kCopy, {}, faults};
    sim.memory.files["HA"] = "header one\r\nheader two\r\n";
    sim.memory.files["DA"] = "1.0\r\n";
    // The greeting is dropped here, so the first Feed of a test returns only the answer to its own
    // request.
    sim.Start();
    return sim;
  }
};

// ctest -R simulator picks these tests by their names.
using simulator_CopyFaults = CopyFaultsTest;

TEST_F(simulator_CopyFaults, DropReplyLeavesOnlyThatCountReplyOut) {
  Harness sim = Make({"drop-reply:2"});
  EXPECT_EQ(sim.Feed("A\r"), "         2\r");                  // reply 1
  // This "go" brings the header lines, which have no reply number, so the next count is still
  // reply 2.
  sim.Feed(" 10 \r");
  EXPECT_EQ(sim.Feed(" 10 \r"), "");                           // reply 2, the data count, dropped
  EXPECT_TRUE(sim.Noted("drops reply 2"));
  EXPECT_EQ(sim.Feed("A\r"), "         2\r");                  // the PC starts over: reply 3
}

TEST_F(simulator_CopyFaults, StallPausesBeforeThatReplyOnly) {
  Harness sim = Make({"stall:2:6"});
  sim.Feed("A\r");
  // Taken after the first reply, whose own turnaround pause is already in the list.
  const size_t before = sim.pauses.size();
  sim.Feed(" 10 \r");
  EXPECT_EQ(sim.Feed(" 10 \r"), "         1\r");
  ASSERT_EQ(sim.pauses.size(), before + 2);  // turnaround, then the stall
  EXPECT_EQ(sim.pauses.back(), std::chrono::seconds(6));
}

TEST_F(simulator_CopyFaults, GarbageTakesThePlaceOfTheReply) {
  Harness sim = Make({"garbage:1"});
  EXPECT_EQ(sim.Feed("A\r"), GarbageLine());
}

TEST_F(simulator_CopyFaults, StopMidFileCutsThatFileOnceAndCarriesOn) {
  Harness sim = Make({"stop-mid-file:HA:85"});
  sim.Feed("A\r");
  // The limit counts bytes as sent, not as stored: the first line goes out as 80 columns and a CR,
  // 81 bytes, which leaves 4 of the 85 for "head".
  EXPECT_EQ(sim.Feed(" 10 \r"), Padded("header one", 80) + "head");
  EXPECT_EQ(sim.Feed(" 10 \r"), "         1\r");  // as if the file had ended
  sim.Feed(" 10 \r");
  sim.Feed(" 10 \r");
  sim.Feed("A\r");
  // The fault was used up by the first pass, so the same file now goes out complete.
  EXPECT_EQ(sim.Feed(" 10 \r"), Padded("header one", 80) + Padded("header two", 80));  // whole the second time
}

TEST(simulator_SendFaults, StopMidFileSilencesSendMode) {
  std::string error;
  ModeOptions options;
  options.send_files = {"DLINE"};
  Harness sim{ModeKind::kSend, options, {*ParseFault("stop-mid-file:DLINE:6", &error)}};
  sim.memory.files["DLINE"] = "KRV\r\n1.2345\r\n&\r\n";
  sim.Start();
  EXPECT_EQ(sim.Feed("A"), "KRV\r");
  // "KRV" and its CR took 4 of the 6 bytes, so 2 are left for this line. Unlike copy mode, nothing
  // follows, not even for further requests.
  EXPECT_EQ(sim.Feed("A"), "1.");
  EXPECT_EQ(sim.Feed("AAAA"), "");
}

TEST(simulator_ReceiveFaults, DropReplyNumbersTheFirstAskingAsOne) {
  std::string error;
  Harness sim{ModeKind::kReceive, {}, {*ParseFault("drop-reply:3", &error)}};
  EXPECT_EQ(sim.Start(), "\r");
  EXPECT_EQ(sim.Feed("one\r"), "\r");
  // The CR from Start is asking 1 and the one after "one" is asking 2, so the third would have
  // come here. The fourth goes out as usual.
  EXPECT_EQ(sim.Feed("two\r"), "");
  EXPECT_EQ(sim.Feed("three\r"), "\r");
}

}  // namespace
}  // namespace simtest
