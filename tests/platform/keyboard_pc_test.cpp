// The keyboard queue and the virtual PC's key, sound and program primitives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <deque>
#include <string>

#include "platform/pc.h"

namespace platform {
namespace {

using namespace std::string_literals;

// Checks how keys travel from a queue or a front end to the program, and what the virtual PC's
// other calls leave behind. Keys pushed into Keyboard come out whole or byte by byte, and
// VirtualPC's polls, waits and line input draw on that queue. When it is empty they pump the front
// end, here ScriptedFrontend, which pushes a key or ends the script by throwing. The remaining
// tests cover the sound log and clock, the exceptions that leave a program, and finding and
// starting another executable.
TEST(Key, Text) {
  EXPECT_EQ(Key::Char('a').text(), "a");
  EXPECT_EQ(Key::Char(13).text(), "\r");
  // The s suffix keeps the leading zero byte; as a plain C string the expected text would end
  // there and be empty.
  EXPECT_EQ(Key::Extended(kScanF1).text(), "\0;"s);
  EXPECT_EQ(Key::Extended(kScanCtrlPgUp).text(), "\0\x84"s);
  EXPECT_TRUE(Key::Extended(kScanUp).extended());
  EXPECT_FALSE(Key::Char('x').extended());
}

TEST(Keyboard, TakeGivesWholeKeys) {
  Keyboard k;
  EXPECT_TRUE(k.empty());
  Key key;
  EXPECT_FALSE(k.Take(key));
  k.Push(Key::Char('x'));
  k.Push(Key::Extended(kScanDown));
  EXPECT_FALSE(k.empty());
  ASSERT_TRUE(k.Take(key));
  EXPECT_EQ(key, Key::Char('x'));
  ASSERT_TRUE(k.Take(key));
  EXPECT_EQ(key, Key::Extended(kScanDown));
  EXPECT_TRUE(k.empty());
}

TEST(Keyboard, TakeCharSplitsExtendedKeys) {
  Keyboard k;
  k.Push(Key::Extended(kScanLeft));
  k.Push(Key::Char(kEsc));
  // Starts at a value other than 0, so the 0 checked below must have been written by TakeChar.
  uint8_t ch = 99;
  ASSERT_TRUE(k.TakeChar(ch));
  EXPECT_EQ(ch, 0);
  EXPECT_FALSE(k.empty());  // the scan code is still to come
  ASSERT_TRUE(k.TakeChar(ch));
  EXPECT_EQ(ch, kScanLeft);
  ASSERT_TRUE(k.TakeChar(ch));
  EXPECT_EQ(ch, kEsc);
  EXPECT_FALSE(k.TakeChar(ch));
  EXPECT_TRUE(k.empty());
}

TEST(Keyboard, ClearDropsEverythingIncludingAHalfTakenKey) {
  Keyboard k;
  k.Push(Key::Extended(kScanF2));
  k.Push(Key::Char('a'));
  uint8_t ch;
  ASSERT_TRUE(k.TakeChar(ch));
  // At this point the zero byte of F2 is taken and its scan code is pending. Clear has to drop
  // that too, or the next TakeChar would return half of a discarded key.
  k.Clear();
  EXPECT_TRUE(k.empty());
  EXPECT_FALSE(k.TakeChar(ch));
}

// A front end that types a fixed list of keys, one per pump, and counts pumps.
class ScriptedFrontend : public Frontend {
 public:
  explicit ScriptedFrontend(std::deque<Key> keys) : keys_(std::move(keys)) {}
  // Delivers at most one key per call, so the counters show how often the PC had to ask. With the
  // list used up, a polling call returns without a key, while a blocking one throws so that a wait
  // ends instead of looping forever.
  void Pump(VirtualPC& pc, bool block) override {
    // Counted before the list is looked at, so a pump that delivers nothing or throws is counted
    // too.
    ++(block ? blocking : polling);
    if (keys_.empty()) {
      if (block) throw ScriptEnded{};
      return;
    }
    pc.keyboard().Push(keys_.front());
    keys_.pop_front();
  }
  int blocking = 0;
  int polling = 0;

 private:
  std::deque<Key> keys_;
};

TEST(VirtualPC, WaitWithoutFrontEndOnAnEmptyQueueEndsTheScript) {
  VirtualPC pc;
  EXPECT_THROW(pc.WaitChar(), ScriptEnded);
  EXPECT_THROW(pc.WaitKey(), ScriptEnded);
  EXPECT_THROW(pc.InputLine("? "), ScriptEnded);
  EXPECT_EQ(pc.PollKey(), std::nullopt);  // a poll never throws
}

TEST(VirtualPC, QueuedKeysAreServedWithoutFrontEnd) {
  VirtualPC pc;
  pc.keyboard().Push(Key::Char('q'));
  pc.keyboard().Push(Key::Extended(kScanF10));
  pc.keyboard().Push(Key::Extended(kScanHome));
  pc.keyboard().Push(Key::Char(kEnter));
  EXPECT_EQ(pc.WaitKey(), Key::Char('q'));
  // 'D' is 0x44, the scan code of F10.
  EXPECT_EQ(pc.PollKey(), Key::Extended('D'));
  EXPECT_EQ(pc.WaitChar(), '\0');
  EXPECT_EQ(pc.WaitChar(), static_cast<char>(kScanHome));
  EXPECT_EQ(pc.WaitChar(), kEnter);
  EXPECT_THROW(pc.WaitChar(), ScriptEnded);
}

TEST(VirtualPC, PollPumpsOnlyWhenTheQueueIsEmpty) {
  VirtualPC pc;
  ScriptedFrontend fe({Key::Char('a')});
  pc.set_frontend(&fe);
  pc.keyboard().Push(Key::Char('z'));
  EXPECT_EQ(pc.PollKey(), Key::Char('z'));
  EXPECT_EQ(fe.polling, 0);
  EXPECT_EQ(pc.PollKey(), Key::Char('a'));
  EXPECT_EQ(fe.polling, 1);
  // The script is used up, so this poll still pumps once and then reports no key.
  EXPECT_EQ(pc.PollKey(), std::nullopt);
  EXPECT_EQ(fe.polling, 2);
  EXPECT_EQ(fe.blocking, 0);
}

TEST(VirtualPC, WaitsPumpWithBlockingUntilAKeyComes) {
  VirtualPC pc;
  ScriptedFrontend fe({Key::Extended(kScanUp), Key::Char('x')});
  pc.set_frontend(&fe);
  EXPECT_EQ(pc.WaitKey(), Key::Extended('H'));
  EXPECT_EQ(pc.WaitChar(), 'x');
  EXPECT_EQ(fe.blocking, 2);
  EXPECT_THROW(pc.WaitChar(), ScriptEnded);
}

TEST(VirtualPC, InputLineEchoesEditsAndEndsOnEnter) {
  VirtualPC pc;
  ScriptedFrontend fe({Key::Char('a'), Key::Char('b'), Key::Char(kBackspace), Key::Extended(kScanLeft),
                       Key::Char('C'), Key::Char(kEnter)});
  pc.set_frontend(&fe);
  pc.screen().Locate(5, 1);
  // The backspace removes the b, the left arrow adds nothing, and C takes the freed column 8 after
  // the six-character prompt and the a.
  EXPECT_EQ(pc.InputLine("Name? "), "aC");
  const Screen& s = pc.screen();
  std::string row;
  for (int c = 1; c <= 10; ++c) row += static_cast<char>(s.cell(0, 5, c).ch);
  EXPECT_EQ(row, "Name? aC  ");
  EXPECT_EQ(s.cursor_row(), 6);
  EXPECT_EQ(s.cursor_col(), 1);
}

TEST(VirtualPC, InputLineBackspaceAcrossTheRowEnd) {
  VirtualPC pc;
  // x, y and z fill columns 78 to 80 of row 3. The two backspaces must then erase z and y back
  // from the row end, so that Q lands in column 79 and row 4 stays blank.
  pc.screen().Locate(3, 78);
  for (char c : std::string("xyz")) pc.keyboard().Push(Key::Char(c));
  pc.keyboard().Push(Key::Char(kBackspace));
  pc.keyboard().Push(Key::Char(kBackspace));
  pc.keyboard().Push(Key::Char('Q'));
  pc.keyboard().Push(Key::Char(kEnter));
  EXPECT_EQ(pc.InputLine(""), "xQ");
  EXPECT_EQ(pc.screen().cell(0, 3, 78).ch, 'x');
  EXPECT_EQ(pc.screen().cell(0, 3, 79).ch, 'Q');
  EXPECT_EQ(pc.screen().cell(0, 3, 80).ch, ' ');
  EXPECT_EQ(pc.screen().cell(0, 4, 1).ch, ' ');
}

TEST(VirtualPC, SoundsAreLoggedAndMoveTheVirtualClock) {
  auto clock = std::make_unique<VirtualClock>();
  // Taken before the move below, after which the PC owns the clock; the pointer is good only while
  // pc lives.
  VirtualClock* vc = clock.get();
  VirtualPC pc(Adapter::kVga, std::move(clock));
  EXPECT_DOUBLE_EQ(vc->SecondsSinceMidnight(), 9 * 3600.0);
  pc.Beep();
  EXPECT_NEAR(pc.clock().SecondsSinceMidnight(), 32400.25, 1e-9);
  // Durations are in timer ticks, about 18.2 to the second, so this adds one second.
  pc.Tone(200, 18.2);
  EXPECT_NEAR(pc.clock().SecondsSinceMidnight(), 32401.25, 1e-9);
  pc.Play("L16T200CEGCEGCEGCEGC");
  // At T200 a quarter note lasts 60 / 200 = 0.3 s and a sixteenth 0.075 s; the 13 notes take 0.975
  // s.
  EXPECT_NEAR(pc.clock().SecondsSinceMidnight(), 32401.25 + 13 * 0.075, 0.011);
  ASSERT_EQ(pc.speaker().log().size(), 3u);
  EXPECT_EQ(pc.speaker().log()[0].kind, SoundEvent::kBeep);
  EXPECT_EQ(pc.speaker().log()[1].kind, SoundEvent::kTone);
  EXPECT_EQ(pc.speaker().log()[2].kind, SoundEvent::kTune);
}

TEST(VirtualPC, SoundsDoNotWaitOnTheRealClock) {
  VirtualPC pc(Adapter::kVga, std::make_unique<RealClock>());
  const auto start = std::chrono::steady_clock::now();
  pc.Tone(440, 18.2 * 5);  // five seconds of sound
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(pc.speaker().log().size(), 1u);
}

TEST(VirtualPC, EndAndSwitchUnwind) {
  VirtualPC pc;
  try {
    pc.End(3);
    // Reached only if End returns, which it must not do.
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.status, 3);
  }
  try {
    pc.SwitchTo("pikolan");
    FAIL();
  } catch (const ProgramSwitch& e) {
    EXPECT_EQ(e.program, "pikolan");
  }
}

TEST(CompanionPath, LooksBesideTheRunningExecutableOnly) {
  char exe[4096];
  // readlink adds no terminating zero, so the string below is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  ASSERT_GT(n, 0);
  const std::string self(exe, static_cast<size_t>(n));
  const std::string name = self.substr(self.rfind('/') + 1);
  EXPECT_EQ(CompanionPath(name), self);
  EXPECT_EQ(CompanionPath("no-such-program-here"), "");
  EXPECT_EQ(CompanionPath(""), "");
  EXPECT_EQ(CompanionPath("../" + name), "");
}

TEST(ExecProgram, ReturnsOnFailure) {
  // Cleared first so that the ENOENT below comes from this call. A successful exec would replace
  // the test process and never reach the check.
  errno = 0;
  ExecProgram("/nonexistent/program", {"/nonexistent/program", "--x"});
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace platform
