// What reaches a printer's file, device or command, and how failures show.
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "devices_fixture.h"
#include "platform/devices.h"
#include "platform/pc.h"
#include "platform/printer.h"

namespace devices_test {
namespace {

using platform::OpenMode;
using platform::PrinterTarget;

PrinterTarget Target(const std::string& setting) {
  auto t = platform::ParsePrinterSetting(setting);
  EXPECT_TRUE(t.has_value()) << setting;
  return t.value_or(PrinterTarget{});
}

// Opens the target, writes the bytes and closes; the first error's number.
int Print(const PrinterTarget& t, const std::string& bytes,
          const platform::PrinterTimeouts& timeouts = {}) {
  return CodeOf([&] {
    auto channel = platform::OpenPrinterTarget(t, timeouts);
    channel->Write(bytes);
    channel->Close();
  });
}

TEST_F(DevicesTest, LptThroughFilesAppendsToTheDefaultFile) {
  platform::VirtualPC pc;
  for (const char* name : {"LPT1:", "lpt1"}) {
    pc.files().Open(1, name, OpenMode::kOutput);
    pc.files().Print(1, "\n");
    pc.files().PrintLine(1, std::string("LINE: ") + name);
    pc.files().Close(1);
  }
  // Nothing printed earlier is lost.
  EXPECT_EQ(Read("LPT1.PRN"), "\nLINE: LPT1:\r\n\nLINE: lpt1\r\n");
  EXPECT_FALSE(std::filesystem::exists("LPT2.PRN"));
}

TEST_F(DevicesTest, FileSettingCapturesTheBytes) {
  ScopedEnv env("KORVEL_LPT2", "file:" + (dir_ / "captured.prn").string());
  platform::VirtualPC pc;
  pc.files().Open(1, "LPT2", OpenMode::kOutput);
  pc.files().PrintLine(1, "Station 0");
  pc.files().Close(1);
  EXPECT_EQ(Read(dir_ / "captured.prn"), "Station 0\r\n");
}

TEST_F(DevicesTest, FileSettingFailsAsFilesDo) {
  std::filesystem::create_directory("folder");
  EXPECT_EQ(Print(Target("file:folder"), "x"), platform::kErrPathFileAccess);
  EXPECT_EQ(Print(Target("file:missing/out.prn"), "x"), platform::kErrPathNotFound);
  // /dev/full takes nothing: a full disk.
  EXPECT_EQ(Print(Target("file:/dev/full"), "x"), platform::kErrDiskFull);
}

TEST_F(DevicesTest, CommandGetsTheBytesOnItsInput) {
  const std::string out = (dir_ / "spooled.txt").string();
  EXPECT_EQ(Print(Target("command:tee '" + out + "'"), "LINE: L000N\r\n"), 0);
  EXPECT_EQ(Read(out), "LINE: L000N\r\n");
}

TEST_F(DevicesTest, CommandFailuresAreDeviceFaults) {
  struct Case {
    const char* setting;
    int code;
  };
  const Case cases[] = {
      // Reads everything, then fails.
      {"command:sh -c 'cat >/dev/null; exit 3'", platform::kErrDeviceFault},
      {"command:sh -c 'cat >/dev/null; kill -9 $$'", platform::kErrDeviceFault},
      {"command:no-such-printer-program-korvel", platform::kErrDeviceFault},
  };
  for (const Case& c : cases) EXPECT_EQ(Print(Target(c.setting), "page\r\n"), c.code) << c.setting;
}

TEST_F(DevicesTest, CommandThatStopsReadingIsAFaultNotASignal) {
  // More than a pipe holds, to a program that reads nothing: the write
  // fails (SIGPIPE would have ended the test program).
  auto channel = platform::OpenPrinterTarget(Target("command:true"));
  const std::string page(1 << 20, 'x');
  EXPECT_EQ(CodeOf([&] { channel->Write(page); }), platform::kErrDeviceFault);
  EXPECT_EQ(CodeOf([&] { channel->Close(); }), 0);  // `true` itself ended well
}

TEST_F(DevicesTest, CommandThatDoesNotEndTimesOut) {
  platform::PrinterTimeouts quick;
  quick.finish_seconds = 0.05;
  EXPECT_EQ(Print(Target("command:sh -c 'cat >/dev/null; exec sleep 60'"), "x", quick),
            platform::kErrDeviceTimeout);
}

TEST_F(DevicesTest, DeviceErrors) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  // Nobody reading the FIFO: as a printer that is not connected.
  EXPECT_EQ(Print(Target("device:fifo"), "x"), platform::kErrDeviceTimeout);
  EXPECT_EQ(Print(Target("device:/no/such/printer"), "x"), platform::kErrDeviceTimeout);
  // The lp drivers report a printer out of paper with ENOSPC.
  EXPECT_EQ(Print(Target("device:/dev/full"), "x"), platform::kErrOutOfPaper);
  // A device is never created.
  EXPECT_FALSE(std::filesystem::exists("/no/such/printer"));
}

TEST_F(DevicesTest, DeviceThatTakesNothingTimesOut) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK);  // open, never read
  ASSERT_GE(reader, 0);
  platform::PrinterTimeouts quick;
  quick.write_seconds = 0.05;
  EXPECT_EQ(Print(Target("device:fifo"), std::string(1 << 20, 'x'), quick),
            platform::kErrDeviceTimeout);
  close(reader);
}

TEST_F(DevicesTest, DeviceGetsTheBytes) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string bytes = "\nLINE: L000N\r\n";
  EXPECT_EQ(Print(Target("device:fifo"), bytes), 0);
  std::string got(64, '\0');
  const ssize_t n = read(reader, got.data(), got.size());
  close(reader);
  ASSERT_GT(n, 0);
  got.resize(static_cast<size_t>(n));
  EXPECT_EQ(got, bytes);
}

TEST_F(DevicesTest, UnusableSettingReachesTheProgramAsItsNumber) {
  ScopedEnv env("KORVEL_LPT1", std::string("command:no-such-printer-program-korvel"));
  platform::VirtualPC pc;
  EXPECT_EQ(CodeOf([&] { pc.files().Open(1, "LPT1:", OpenMode::kOutput); }),
            platform::kErrDeviceFault);
  EXPECT_FALSE(pc.files().IsOpen(1));
  EXPECT_EQ(CodeOf([&] { pc.files().Open(1, "LPT1:", OpenMode::kOutput); }),
            platform::kErrDeviceFault);  // the channel number was not kept
}

TEST_F(DevicesTest, ASerialPortWithoutItsDeviceIsUnavailable) {
  ScopedEnv com1("KORVEL_COM1", "/dev/no-such-serial-device");
  platform::VirtualPC pc;
  EXPECT_EQ(CodeOf([&] { pc.files().Open(1, "COM1:9600,N,8,1", OpenMode::kRandom); }),
            platform::kErrDeviceUnavailable);
}

}  // namespace
}  // namespace devices_test

namespace devices_test {
namespace {

// A printer that keeps the program waiting moves the PC's clock on by the
// time waited: with a virtual clock (scripted runs) as much as really
// passed, so time limits measured on the PC's clock keep their meaning.
TEST_F(DevicesTest, TimeWaitedOnAPrinterMovesTheVirtualClock) {
  ScopedEnv env("KORVEL_LPT1", std::string("command:sh -c 'sleep 0.3; cat >/dev/null'"));
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
  const double before = pc.clock().SecondsSinceMidnight();
  pc.files().Open(1, "LPT1", OpenMode::kOutput);
  pc.files().PrintLine(1, "x");
  pc.files().Close(1);  // waits for the command to end
  EXPECT_GE(pc.clock().SecondsSinceMidnight() - before, 0.25);
}

// True once the process has ended (gone, or a zombie nobody reaps yet).
// Waits for the kill to be delivered, for at most a few seconds.
bool Ended(pid_t pid) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const size_t paren = line.rfind(')');
    if (paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t PidIn(const std::string& file) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(file);
    pid_t pid = 0;
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// A command that does not end in time is ended with everything it started:
// its whole process group, not only the shell.
TEST_F(DevicesTest, TimedOutCommandEndsWithItsChildren) {
  platform::PrinterTimeouts quick;
  quick.finish_seconds = 0.05;
  EXPECT_EQ(Print(Target("command:sh -c 'sleep 60 & echo $! >child.pid; cat >/dev/null; wait'"), "x",
                  quick),
            platform::kErrDeviceTimeout);
  const pid_t child = PidIn("child.pid");
  ASSERT_GT(child, 0);
  EXPECT_TRUE(Ended(child));
}

// Waiting on the printer: after a moment the bottom row says so, Esc gives
// up at once (no 30-second freeze), the command's group is ended and the
// row is put back as it was.
class EscAtTheNotice : public platform::Frontend {
 public:
  void Pump(platform::VirtualPC& pc, bool block) override {
    EXPECT_FALSE(block);
    std::string row;
    for (int c = 1; c <= 80; ++c) row.push_back(static_cast<char>(pc.screen().cell(pc.screen().visible_page(), 25, c).ch));
    if (!seen && row.find(platform::kDeviceWaitText) != std::string::npos) {
      seen = true;
      notice_attr = pc.screen().cell(pc.screen().visible_page(), 25, 2).attr;
      pc.keyboard().Push(platform::Key::Char(27));
    }
  }
  bool seen = false;
  uint8_t notice_attr = 0;
};

TEST_F(DevicesTest, WaitingForThePrinterIsShownAndEscGivesUp) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  const int reader = open("fifo", O_RDONLY | O_NONBLOCK);  // open, never read
  ASSERT_GE(reader, 0);
  struct Case {
    const char* what;
    std::string setting;
    std::string bytes;
  };
  const Case cases[] = {
      {"a command that does not end", "command:sh -c 'echo $$ >cmd.pid; exec sleep 3600'", "x"},
      {"a device that takes nothing", "device:fifo", std::string(1 << 20, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("cmd.pid");
    ScopedEnv env("KORVEL_LPT1", c.setting);
    platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::VirtualClock>());
    // Without Esc these waits would last an hour.
    pc.devices().set_printer_timeouts({3600, 3600});
    EscAtTheNotice frontend;
    pc.set_frontend(&frontend);
    pc.screen().SetActivePage(0);
    pc.screen().SetColour(14, 1);
    pc.screen().Locate(25, 1);
    pc.screen().Print("row 25 as it was");
    pc.screen().Locate(3, 7);
    pc.screen().SetColour(7, 0);
    const platform::TextPage before = pc.screen().page(0);
    const int code = CodeOf([&] {
      pc.files().Open(1, "LPT1", OpenMode::kOutput);
      pc.files().Print(1, c.bytes);
      pc.files().Close(1);
    });
    EXPECT_EQ(code, platform::kErrDeviceTimeout);
    pc.files().Abandon(1);
    EXPECT_TRUE(frontend.seen);
    EXPECT_EQ(frontend.notice_attr, 0x70);
    EXPECT_TRUE(pc.screen().page(0) == before);
    EXPECT_EQ(pc.screen().cursor_row(), 3);
    EXPECT_EQ(pc.screen().cursor_col(), 7);
    EXPECT_EQ(pc.screen().foreground(), 7);
    if (c.setting.rfind("command:", 0) == 0) {
      const pid_t pid = PidIn("cmd.pid");
      ASSERT_GT(pid, 0);
      EXPECT_TRUE(Ended(pid));
    }
  }
  close(reader);
}

}  // namespace
}  // namespace devices_test
