// The line: pacing both ways at the baud rate, pauses, cancelling,
// close-after and the transcript, on a clock the test moves by hand.
#include <gtest/gtest.h>

#include "harness.h"
#include "simulator/link.h"

namespace simtest {
namespace {

// A mode that echoes each line it gets, once the CR has arrived, and can
// be told what to send at the start.
class EchoMode : public Mode {
 public:
  std::vector<Action> start;
  std::string got;
  void Start(Output& out) override {
    for (const Action& a : start) {
      if (a.kind == Action::Kind::kSend) out.Send(a.text);
      if (a.kind == Action::Kind::kPause) out.Pause(a.pause);
      if (a.kind == Action::Kind::kCancel) out.Cancel();
    }
  }
  void Received(std::string_view bytes, Output& out) override {
    got += bytes;
    size_t cr;
    while ((cr = got.find('\r')) != std::string::npos) {
      out.Send("echo " + got.substr(0, cr + 1));
      got.erase(0, cr + 1);
    }
  }
};

class Recorder : public Observer {
 public:
  std::vector<std::string> display, transcript;
  void Display(std::string_view l) override { display.emplace_back(l); }
  void Transcript(std::string_view l) override { transcript.emplace_back(l); }
};

const TimePoint t0 = TimePoint() + std::chrono::hours(1);
const Duration kByte = std::chrono::duration_cast<Duration>(std::chrono::duration<double>(10.0 / 9600));

TEST(simulator_Link, PacesOutgoingBytesAtTenBitsAByte) {
  EchoMode mode;
  mode.start = {{Action::Kind::kSend, "0123456789", {}}};
  Link link(mode, LinkOptions{});
  link.Start(t0);
  EXPECT_EQ(link.byte_time(), kByte);
  // Byte k (from 1) is handed over once its ten bits are through, at
  // t0 + k byte times, not before.
  std::string out;
  for (int k = 0; k < 10; ++k) {
    out += link.Due(t0 + (k + 1) * kByte - std::chrono::nanoseconds(1));
    EXPECT_EQ(out.size(), static_cast<size_t>(k)) << k;
    ASSERT_TRUE(link.NextWake());
    EXPECT_EQ(*link.NextWake(), t0 + (k + 1) * kByte);
    out += link.Due(t0 + (k + 1) * kByte);
    EXPECT_EQ(out.size(), static_cast<size_t>(k + 1)) << k;
  }
  EXPECT_EQ(out, "0123456789");
  EXPECT_FALSE(link.NextWake());
}

TEST(simulator_Link, BytesLateForTheirTimeGoTogether) {
  EchoMode mode;
  mode.start = {{Action::Kind::kSend, "abcdef", {}}};
  Link link(mode, LinkOptions{});
  link.Start(t0);
  EXPECT_EQ(link.Due(t0 + 4 * kByte), "abcd");
  EXPECT_EQ(link.Due(t0 + 10 * kByte), "ef");
}

TEST(simulator_Link, IncomingBytesReachTheModeAtWireSpeed) {
  EchoMode mode;
  Link link(mode, LinkOptions{});
  link.Start(t0);
  link.Received("ab\r", t0);  // all three at once, as a pty hands them over
  EXPECT_EQ(link.Due(t0), "");
  EXPECT_EQ(link.Due(t0 + 3 * kByte - std::chrono::nanoseconds(1)), "");
  EXPECT_EQ(mode.got, "ab");
  // The CR is in after three byte times: the answer starts then, and its
  // first byte is through one byte time later.
  EXPECT_EQ(link.Due(t0 + 3 * kByte), "");
  EXPECT_EQ(mode.got, "");
  EXPECT_EQ(link.Due(t0 + 4 * kByte), "e");
}

TEST(simulator_Link, WithoutPacingAllGoesAtOnceButPausesHold) {
  EchoMode mode;
  mode.start = {{Action::Kind::kSend, "first", {}},
                {Action::Kind::kPause, "", std::chrono::milliseconds(20)},
                {Action::Kind::kSend, "second", {}}};
  LinkOptions options;
  options.pacing = false;
  Link link(mode, options);
  link.Start(t0);
  EXPECT_EQ(link.Due(t0), "first");
  ASSERT_TRUE(link.NextWake());
  EXPECT_EQ(*link.NextWake(), t0 + std::chrono::milliseconds(20));
  EXPECT_EQ(link.Due(t0 + std::chrono::milliseconds(19)), "");
  EXPECT_EQ(link.Due(t0 + std::chrono::milliseconds(20)), "second");
  link.Received("x\r", t0 + std::chrono::milliseconds(30));
  EXPECT_EQ(link.Due(t0 + std::chrono::milliseconds(30)), "echo x\r");
}

TEST(simulator_Link, APauseStartsWhenTheBytesBeforeItHaveGone) {
  EchoMode mode;
  mode.start = {{Action::Kind::kSend, "abcd", {}},
                {Action::Kind::kPause, "", 10 * kByte},
                {Action::Kind::kSend, "e", {}}};
  Link link(mode, LinkOptions{});
  link.Start(t0);
  EXPECT_EQ(link.Due(t0 + 14 * kByte), "abcd");
  EXPECT_EQ(link.Due(t0 + 15 * kByte), "e");
}

TEST(simulator_Link, CancelDropsWhatIsStillQueued) {
  EchoMode mode;
  mode.start = {{Action::Kind::kSend, "long reply", {}}, {Action::Kind::kCancel, "", {}},
                {Action::Kind::kSend, "new", {}}};
  LinkOptions options;
  options.pacing = false;
  Link link(mode, options);
  link.Start(t0);
  EXPECT_EQ(link.Due(t0), "new");
}

TEST(simulator_Link, CloseAfterSendsExactlyThatManyBytes) {
  for (uint64_t n : {0u, 1u, 4u, 9u}) {
    EchoMode mode;
    mode.start = {{Action::Kind::kSend, "abcd", {}}, {Action::Kind::kSend, "efghij", {}}};
    LinkOptions options;
    options.pacing = false;
    options.close_after = n;
    Link link(mode, options);
    link.Start(t0);
    std::string out = link.Due(t0);
    EXPECT_EQ(out, std::string("abcdefghij").substr(0, n)) << n;
    EXPECT_TRUE(link.closing()) << n;
    EXPECT_EQ(link.Due(t0 + std::chrono::seconds(1)), "") << n;
  }
}

TEST(simulator_Link, TranscriptHoldsEveryByteBothWaysWithItsTime) {
  EchoMode mode;
  Recorder rec;
  LinkOptions options;
  options.pacing = false;
  Link link(mode, options, &rec);
  link.Start(t0);
  link.Received(std::string("\x01x\r\n", 4), t0 + std::chrono::microseconds(1500));
  link.Due(t0 + std::chrono::microseconds(1500));
  link.Event("an event", t0 + std::chrono::seconds(12));
  ASSERT_EQ(rec.transcript.size(), 3u);
  EXPECT_EQ(rec.transcript[0], "    0.001500 in  \"\\x01x\\r\\n\"");
  EXPECT_EQ(rec.transcript[1], "    0.001500 out \"echo \\x01x\\r\"");
  EXPECT_EQ(rec.transcript[2], "   12.000000 -- an event");
  EXPECT_EQ(rec.display, std::vector<std::string>{"an event"});
}

TEST(simulator_Link, RunsAWholeReceiveExchangeInWireTime) {
  // Three lines to a receive mode at 9600 baud: each asking CR goes out,
  // then the line comes in, byte after byte.
  Harness h{ModeKind::kReceive};  // only for its memory
  Faults faults;
  auto mode = MakeMode(ModeKind::kReceive, h.memory, faults, {});
  Link link(*mode, LinkOptions{});
  link.Start(t0);
  TimePoint now = t0;
  int asked = 0;
  for (const std::string line : {"ab\r", "cde\r", "#\r"}) {
    EXPECT_EQ(link.Due(now), "");      // the CR is still on the wire
    now += kByte;
    ASSERT_EQ(link.Due(now), "\r");
    ++asked;
    link.Received(line, now);          // the PC answers at once
    now += static_cast<long>(line.size()) * kByte;
    EXPECT_EQ(link.Due(now - std::chrono::nanoseconds(1)), "");
  }
  EXPECT_EQ(link.Due(now + kByte), "\r");  // asks for the next file
  EXPECT_EQ(h.memory.files["RECEIVED.720"], "ab\r\ncde\r\n#\r\n");
  EXPECT_EQ(asked, 3);
}

}  // namespace
}  // namespace simtest
