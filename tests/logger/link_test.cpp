// The link conventions over a real pseudo-terminal: what goes on the wire,
// how fields come back, the receive queue, the waits and the port's errors.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "logger/link.h"
#include "logger/port_dialog.h"
#include "platform/errors.h"
#include "platform/pc.h"
#include "platform/serial.h"
#include "pty_pair.h"
#include "session/session.h"

namespace {

using logger::Link;
using logger::WaitResult;
using platform::Key;

// Gives 0 when nothing was thrown, so a test that expects an error code also fails if the call
// succeeds. Exceptions of other types pass through.
int CodeOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const platform::DosError& e) {
    return e.code();
  }
  return 0;
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pty_.ok());
    // Nine in the morning, 32400 seconds, keeps the short waits of most tests far from the clock's
    // wrap at 86400.
    Boot(9 * 3600.0);
  }
  // Builds a new PC, session and link. The old ones go in reverse order first, since the session
  // was built on the PC and the link on the session; replacing the PC first would leave both with
  // a dead reference.
  void Boot(double start_seconds) {
    link_.reset();
    session_.reset();
    pc_ = std::make_unique<platform::VirtualPC>(
        platform::Adapter::kVga, std::make_unique<platform::VirtualClock>(start_seconds));
    session_ = std::make_unique<session::Session>(*pc_, ui::Variant::kKorvel);
    link_ = std::make_unique<Link>(*session_);
  }
  // Declaration order matters here: com1_ reads the slave path from pty_, and on destruction the
  // link goes before the session and the session before the PC.
  loggertest::PtyPair pty_;
  testcommon::ScopedEnv com1_{"KORVEL_COM1", pty_.slave_path()};
  std::unique_ptr<platform::VirtualPC> pc_;
  std::unique_ptr<session::Session> session_;
  std::unique_ptr<Link> link_;
};

TEST_F(LinkTest, SendsTextLinesAndNumbersAsTheLoggerExpects) {
  link_->Open("COM1");
  struct {
    std::function<void()> send;
    std::string wire;
  } cases[] = {
      {[&] { link_->SendText("A"); }, "A"},
      {[&] { link_->SendText("FILEDIR"); }, "FILEDIR"},
      {[&] { link_->SendLine("HELLO"); }, "HELLO\r"},
      {[&] { link_->SendLine(""); }, "\r"},
      {[&] { link_->SendNumber(10); }, " 10 \r"},
      {[&] { link_->SendNumber(-1); }, "-1 \r"},
  };
  for (auto& c : cases) {
    c.send();
    // Received empties the line, so each case sees only the bytes of its own send. A number goes
    // out with a sign place in front (blank for 10, minus for -1) and a blank before the CR.
    EXPECT_EQ(pty_.Received(), c.wire);
  }
}

TEST_F(LinkTest, FieldsArriveOneAtATimeAndTheRestStaysQueued) {
  link_->Open("COM1");
  // The blanks are skipped, the comma ends AB, CR LF together end CD, and the lone CR gives the
  // empty third field. TAIL has no end, so it must remain as plain waiting characters.
  pty_.Send("  AB,CD\r\n\rTAIL");
  std::vector<std::string> got;
  for (int i = 0; i < 3; ++i) {
    std::string field;
    ASSERT_EQ(link_->ReceiveField(field, 5.0), WaitResult::kDone);
    got.push_back(field);
  }
  EXPECT_EQ(got, (std::vector<std::string>{"AB", "CD", ""}));
  ASSERT_EQ(link_->WaitForCount(4, 5.0), WaitResult::kDone);
  EXPECT_EQ(link_->WaitingCount(), 4);
  EXPECT_EQ(link_->TakeWaiting(2), "TA");
  // Asking for more than is there is allowed: 10 are wanted, the 2 that are left come back.
  EXPECT_EQ(link_->TakeWaiting(10), "IL");
  EXPECT_EQ(link_->WaitingCount(), 0);
}

TEST_F(LinkTest, TimedWaitEndsAcrossMidnight) {
  Boot(86400.0 - 0.1);  // a tenth of a second before midnight
  link_->Open("COM1");
  std::string field;
  // Starting at 86399.9, a limit of 0.3 ends at about 0.2 after the wrap. A plain comparison with
  // start plus limit, 86400.2, would never be reached.
  EXPECT_EQ(link_->ReceiveField(field, 0.3), WaitResult::kTimedOut);
  // The clock has wrapped and moved on by at least the limit.
  const double now = pc_->clock().SecondsSinceMidnight();
  EXPECT_LT(now, 3600.0);
  EXPECT_GE(platform::ElapsedOnClock(86400.0 - 0.1, now), 0.3);
}

TEST_F(LinkTest, AWaitForMoreCharactersThanWaitReallyWaitsAndEnds) {
  // Three characters wait, ten are wanted: the wait must pass its limit on
  // the PC's clock (a wait that returned at once would spin for ever on a
  // virtual clock), and characters that come later end it early.
  link_->Open("COM1");
  pty_.Send("abc");
  const double start = pc_->clock().SecondsSinceMidnight();
  EXPECT_EQ(link_->WaitForCount(10, 1.0), WaitResult::kTimedOut);
  EXPECT_GE(platform::ElapsedOnClock(start, pc_->clock().SecondsSinceMidnight()), 1.0);
  EXPECT_EQ(link_->WaitingCount(), 3);
  pty_.Send("defghij");
  // The three characters of the timed-out wait still count, so the seven new ones make up the ten.
  EXPECT_EQ(link_->WaitForCount(10, 5.0), WaitResult::kDone);
  EXPECT_EQ(link_->TakeWaiting(10), "abcdefghij");
}

TEST_F(LinkTest, EscStopsAWaitAndOtherKeysStayQueued) {
  link_->Open("COM1");
  std::string field;
  pc_->keyboard().Push(Key::Char(27));
  // No time limit is given and nothing is sent, so Esc is what ends this wait; the wait also takes
  // the key out of the keyboard queue.
  EXPECT_EQ(link_->ReceiveField(field), WaitResult::kStopped);
  EXPECT_TRUE(pc_->keyboard().empty());

  pc_->keyboard().Push(Key::Char('x'));
  pc_->keyboard().Push(Key::Char(27));
  // The x in front hides the Esc behind it, so the wait runs to its limit. Both keys must then
  // come out in the order they were pushed.
  EXPECT_EQ(link_->ReceiveField(field, 0.2), WaitResult::kTimedOut);
  Key k;
  ASSERT_TRUE(pc_->keyboard().Take(k));
  EXPECT_TRUE(k.is('x'));
  ASSERT_TRUE(pc_->keyboard().Take(k));
  EXPECT_TRUE(k.is(27));
}

TEST_F(LinkTest, AFullReceiveQueueRaises69AndKeepsWhatFitted) {
  link_->Open("COM1");
  const int queue = static_cast<int>(pc_->files().QueueSize(logger::kLinkChannel));
  ASSERT_GE(queue, 80);  // at least one logger line
  // 500 characters more than the queue holds, so it overflows however the terminal portions them
  // out.
  pty_.Send(std::string(static_cast<size_t>(queue) + 500, 'g'));
  int code = 0;
  for (int tries = 0; tries < 100 && code == 0; ++tries) {
    // The queue can never hold queue + 1 characters, so this wait ends by time or by the error. It
    // is repeated because the bytes may need several rounds to arrive; the first error code stops
    // the loop.
    code = CodeOf([&] { link_->WaitForCount(queue + 1, 0.05); });
  }
  EXPECT_EQ(code, platform::kErrCommBufferOverflow);
  EXPECT_EQ(link_->WaitingCount(), queue);
}

TEST_F(LinkTest, ALineThatHangsUpRaises57OnceThenOnlyWaits) {
  link_->Open("COM1");
  pty_.Send("LAST\r");
  std::string field;
  ASSERT_EQ(link_->ReceiveField(field, 5.0), WaitResult::kDone);
  EXPECT_EQ(field, "LAST");
  // From here the line is dead: the first receive reports it, later receives just run out their
  // time, and sending still raises the error.
  pty_.CloseMaster();
  EXPECT_EQ(CodeOf([&] { link_->ReceiveField(field, 5.0); }), platform::kErrDeviceIO);
  EXPECT_EQ(link_->ReceiveField(field, 0.2), WaitResult::kTimedOut);
  EXPECT_EQ(CodeOf([&] { link_->SendLine("X"); }), platform::kErrDeviceIO);
}

TEST_F(LinkTest, ThePlotterSettingsApplyToTheLine) {
  auto& files = pc_->files();
  files.Open(1, "COM1:9600,S,7,1,RS,CS65535,DS,CD", platform::OpenMode::kRandom);
  // Terminal attributes belong to the device and not to a descriptor, so a second open shows what
  // the program has set. O_NOCTTY keeps it from becoming the test's controlling terminal.
  const int fd = open(pty_.slave_path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  termios t{};
  ASSERT_EQ(tcgetattr(fd, &t), 0);
  close(fd);
  // The pseudo-terminal keeps the speed and no flow control; it keeps only
  // 8 bits without parity, so what a real port gets is checked on the
  // attributes the port is given.
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
  struct {
    const char* text;
    // Expected bits under each mask. Space parity is PARENB with CMSPAR, and mark parity adds
    // PARODD; a stop value of 0 means one stop bit.
    tcflag_t size, parity, stop;
    speed_t speed;
  } cases[] = {
      {"9600,S,7,1,RS,CS65535,DS,CD", CS7, PARENB | CMSPAR, 0, B9600},
      {"9600,N,8,1,RS,DS", CS8, 0, 0, B9600},
      {"4800,E,7,2", CS7, PARENB, CSTOPB, B4800},
      {"1200,O,8,1", CS8, PARENB | PARODD, 0, B1200},
      {"9600,M,7,1", CS7, PARENB | PARODD | CMSPAR, 0, B9600},
  };
  for (const auto& c : cases) {
    termios a = t;
    // Flags set beforehand show that the settings also clear bits: "9600,N,8,1" must end without
    // PARENB and CSTOPB, and flow control must be off in every case.
    a.c_cflag |= CRTSCTS | PARENB | CSTOPB;  // whatever was there before
    platform::ApplySerialSettings(platform::ParseSerialSettings(c.text), a);
    EXPECT_EQ(a.c_cflag & CSIZE, c.size) << c.text;
    EXPECT_EQ(a.c_cflag & (PARENB | PARODD | CMSPAR), c.parity) << c.text;
    EXPECT_EQ(a.c_cflag & CSTOPB, c.stop) << c.text;
    EXPECT_EQ(a.c_cflag & (CRTSCTS | CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD)) << c.text;
    EXPECT_EQ(cfgetospeed(&a), c.speed) << c.text;
  }
  // A pseudo-terminal has no modem lines: CS65535 does not make writes wait.
  files.Print(1, "IN;");
  EXPECT_EQ(pty_.Received(), "IN;");
  files.Close(1);
}

TEST_F(LinkTest, APortMappedToAnythingButATerminalIsUnavailable) {
  namespace fs = std::filesystem;
  // The process id in the name keeps test runs at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("korvel-com-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "survey.R17") << "data\r\n";
  const std::string regular = (dir / "survey.R17").string();
  // An ordinary file, a path that does not exist, a folder, and a character device that is no
  // terminal: all four must give the same error.
  for (const std::string& target : {regular, (dir / "missing").string(), dir.string(), std::string("/dev/null")}) {
    testcommon::ScopedEnv env("KORVEL_COM1", target);
    EXPECT_EQ(CodeOf([&] { link_->Open("COM1"); }), platform::kErrDeviceUnavailable) << target;
  }
  // The file was neither written nor changed.
  EXPECT_EQ(fs::file_size(regular), 6u);
  fs::remove_all(dir);
}

TEST_F(LinkTest, APortWithoutPermissionSays70AndNamesTheDialoutGroup) {
  // Permission bits do not hold root back, so the mode 0 set below would not make the open fail.
  if (geteuid() == 0) GTEST_SKIP() << "root opens every device";
  ASSERT_EQ(chmod(pty_.slave_path().c_str(), 0), 0);
  // Stays empty if Open does not throw, and then the search for "dialout" fails the test.
  std::string what;
  try {
    link_->Open("COM1");
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code(), platform::kErrPermissionDenied);
    what = e.what();
  }
  chmod(pty_.slave_path().c_str(), 0620);
  EXPECT_NE(what.find("dialout"), std::string::npos) << what;
}

TEST(SerialSettings, ParsesTheLoggerAndPlotterTextsAndRefusesBadOnes) {
  using platform::ParseSerialSettings;
  const platform::SerialSettings logger = ParseSerialSettings("9600,N,8,1,RS,DS");
  EXPECT_EQ(logger.baud, 9600);
  EXPECT_EQ(logger.parity, 'N');
  EXPECT_EQ(logger.data_bits, 8);
  EXPECT_EQ(logger.stop_bits, 1);
  EXPECT_FALSE(logger.raise_rts);
  EXPECT_EQ(logger.cts_ms, 0);  // RS without CS: clear-to-send not checked
  EXPECT_EQ(logger.dsr_ms, 0);
  EXPECT_EQ(logger.cd_ms, 0);

  const platform::SerialSettings plotter = ParseSerialSettings("9600,S,7,1,RS,CS65535,DS,CD");
  EXPECT_EQ(plotter.parity, 'S');
  EXPECT_EQ(plotter.data_bits, 7);
  EXPECT_EQ(plotter.cts_ms, 65535);
  EXPECT_EQ(plotter.dsr_ms, 0);
  EXPECT_EQ(plotter.cd_ms, 0);

  // With only the speed given, the defaults apply: RTS is raised, and CTS and DSR are each waited
  // for up to 1000 ms.
  const platform::SerialSettings bare = ParseSerialSettings("4800");
  EXPECT_EQ(bare.baud, 4800);
  EXPECT_TRUE(bare.raise_rts);
  EXPECT_EQ(bare.cts_ms, 1000);
  EXPECT_EQ(bare.dsr_ms, 1000);
  // Letters are accepted in lower case too, and RB sets the size of the receive queue.
  EXPECT_EQ(ParseSerialSettings("9600,n,8,1,rb256").receive_queue, 256);

  // Each text breaks one part: a speed that is not offered, letters O for zeros, parity, data
  // bits, stop bits, an unknown option, and a time above 65535.
  for (const char* bad : {"9601", "96OO", "9600,X", "9600,N,9", "9600,N,8,3", "9600,N,8,1,ZZ",
                          "9600,N,8,1,CS70000"}) {
    EXPECT_EQ(CodeOf([&] { ParseSerialSettings(bad); }), platform::kErrBadFileName) << bad;
  }
}

TEST(SerialClock, ElapsedTimeIsTakenAcrossMidnight) {
  struct {
    double start, now, elapsed;
  } cases[] = {{100.0, 101.5, 1.5}, {86399.5, 0.5, 1.0}, {86399.0, 86399.0, 0.0}, {86390.0, 5.0, 15.0}};
  for (const auto& c : cases) {
    EXPECT_NEAR(platform::ElapsedOnClock(c.start, c.now), c.elapsed, 1e-6) << c.start << " " << c.now;
  }
}

}  // namespace
