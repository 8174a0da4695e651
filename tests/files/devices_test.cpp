// Port and screen names go to the DeviceProvider.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "files_fixture.h"

namespace files_test {
namespace {

using platform::Channel;
using platform::OpenMode;

// A port that keeps what was written and hands out what the test queued.
struct FakePort {
  std::string written;
  std::deque<char> incoming;
  bool closed = false;
};

// The port belongs to FakeDevices and is only borrowed here, so its bytes and its closed flag can
// still be read once the channel is gone.
class FakeChannel : public Channel {
 public:
  explicit FakeChannel(FakePort* port) : port_(port) {}
  void Write(std::string_view bytes) override { port_->written.append(bytes); }
  int ReadByte() override {
    if (port_->incoming.empty()) return -1;
    // Where char is signed, byte 0xFF would come out as -1, the mark for nothing queued; through
    // unsigned char it is 255.
    int b = static_cast<unsigned char>(port_->incoming.front());
    port_->incoming.pop_front();
    return b;
  }
  void Unread(uint8_t byte) override { port_->incoming.push_front(static_cast<char>(byte)); }
  bool AtEnd() override { return port_->incoming.empty(); }
  int64_t Length() override { return static_cast<int64_t>(port_->incoming.size()); }
  int64_t QueueSize() override { return 256; }
  void Close() override { port_->closed = true; }

 private:
  FakePort* port_;
};

struct Opened {
  std::string kind;
  int port;
  std::string settings;
  bool operator==(const Opened&) const = default;
};

class FakeDevices : public platform::DeviceProvider {
 public:
  std::unique_ptr<Channel> OpenSerial(int port, std::string_view settings) override {
    opened.push_back({"COM", port, std::string(settings)});
    return Make();
  }
  std::unique_ptr<Channel> OpenPrinter(int port) override {
    opened.push_back({"LPT", port, ""});
    return Make();
  }
  std::unique_ptr<Channel> OpenScreen() override {
    opened.push_back({"SCRN", 0, ""});
    return Make();
  }

  // Every channel shares the one port, so its bytes and closed flag carry over from one open to
  // the next. The callers record the request first, so a refused open is listed in opened too.
  // Files turns the null pointer into error 68.
  std::unique_ptr<Channel> Make() {
    if (unavailable) return nullptr;
    return std::make_unique<FakeChannel>(&port);
  }

  std::vector<Opened> opened;
  FakePort port;
  bool unavailable = false;
};

class DevicesTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    // Channels made by devices_ point into it, and it is destroyed before the base class's files_.
    // The base TearDown calls CloseAll while both still exist.
    files_.set_devices(&devices_);
  }
  void Arrive(const std::string& bytes) {
    devices_.port.incoming.insert(devices_.port.incoming.end(), bytes.begin(), bytes.end());
  }
  FakeDevices devices_;
};

// A name is taken without its outer blanks and in either letter case: " Com3:1200,E,7,1 " asks for
// port 3 with the settings "1200,E,7,1". Without a colon, as in "com2", the settings are empty.
TEST_F(DevicesTest, NamesOpenTheirDevices) {
  struct {
    const char* name;
    OpenMode mode;
    Opened opened;
  } cases[] = {
      {"COM1:9600,N,8,1,RS,DS", OpenMode::kRandom, {"COM", 1, "9600,N,8,1,RS,DS"}},
      {"com2", OpenMode::kRandom, {"COM", 2, ""}},
      {"COM4:", OpenMode::kInput, {"COM", 4, ""}},
      {" Com3:1200,E,7,1 ", OpenMode::kOutput, {"COM", 3, "1200,E,7,1"}},
      {"lpt1:", OpenMode::kOutput, {"LPT", 1, ""}},
      {"LPT2", OpenMode::kAppend, {"LPT", 2, ""}},
      {"scrn:", OpenMode::kOutput, {"SCRN", 0, ""}},
  };
  for (const auto& c : cases) {
    devices_.opened.clear();
    files_.Open(1, c.name, c.mode);
    ASSERT_EQ(devices_.opened.size(), 1u) << c.name;
    EXPECT_EQ(devices_.opened[0], c.opened) << c.name;
    files_.Close(1);
    EXPECT_TRUE(devices_.port.closed) << c.name;
    // The port is shared by all the cases; left set, the flag would let the next case pass even if
    // its Close did nothing.
    devices_.port.closed = false;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_));  // no file was made for them
}

// COM5 and SCRN without a colon are plain file names, and so is DATA.COM1, where the port name is
// only the extension.
TEST_F(DevicesTest, PortNamesThatAreFiles) {
  files_.Open(1, "COM5", OpenMode::kOutput);
  files_.Open(2, "DATA.COM1", OpenMode::kOutput);
  files_.Open(3, "SCRN", OpenMode::kOutput);
  EXPECT_TRUE(devices_.opened.empty());
  files_.CloseAll();
  EXPECT_TRUE(std::filesystem::exists("COM5"));
  EXPECT_TRUE(std::filesystem::exists("SCRN"));
}

TEST_F(DevicesTest, WritesGoThroughAtOnce) {
  files_.Open(1, "LPT1:", OpenMode::kOutput);
  files_.Print(1, "\n");
  files_.Print(1, "LINE: A");
  // The line feed put the column back to 1, and the seven characters of "LINE: A" move it to 8.
  // Counting the line feed as a character would give 9.
  EXPECT_EQ(files_.Column(1), 8);
  files_.PrintLine(1, "1");
  EXPECT_EQ(devices_.port.written, "\nLINE: A1\r\n");
  EXPECT_EQ(files_.Column(1), 1);
}

TEST_F(DevicesTest, SerialLinesAndFields) {
  files_.Open(1, "COM1:9600,N,8,1,RS,DS", OpenMode::kRandom);
  EXPECT_EQ(files_.QueueSize(1), 256);
  EXPECT_TRUE(files_.Eof(1));
  Arrive("READY\r");
  EXPECT_EQ(files_.Length(1), 6);
  EXPECT_EQ(files_.ReadLine(1), "READY");
  // The LF of a CR LF may come later; it still belongs to that line end.
  Arrive("\nNEXT\r\n");
  EXPECT_EQ(files_.ReadLine(1), "NEXT");
  // A field ends at a comma or a CR; an empty line is an empty field.
  Arrive("  12,ab  \r\r\n");
  // The first CR ends "ab", whose trailing blanks are dropped. The second CR, with its LF, ends an
  // empty line, which gives the empty third value.
  EXPECT_EQ(files_.ReadValue(1), "12");
  EXPECT_EQ(files_.ReadValue(1), "ab");
  EXPECT_EQ(files_.ReadValue(1), "");
  EXPECT_EQ(CodeOf([&] { files_.ReadValue(1); }), 62);  // nothing waits
  Arrive("xyz");
  EXPECT_EQ(files_.ReadBytes(1, 2), "xy");
  EXPECT_EQ(files_.ReadBytes(1, 5), "z");
  EXPECT_EQ(files_.ReadBytes(1, 5), "");  // a port may have nothing waiting
  files_.PrintLine(1, "A");
  EXPECT_EQ(devices_.port.written, "A\r\n");
}

TEST_F(DevicesTest, UnavailableDevices) {
  devices_.unavailable = true;
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "COM2:9600", OpenMode::kRandom); }), 68);
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "LPT1:", OpenMode::kOutput); }), 68);
  EXPECT_FALSE(files_.IsOpen(1));
  devices_.unavailable = false;
  // The provider would answer now, so 54 comes from the mode: neither a printer nor the screen
  // opens for input.
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "LPT1:", OpenMode::kInput); }), 54);
  EXPECT_EQ(CodeOf([&] { files_.Open(1, "SCRN:", OpenMode::kInput); }), 54);

  platform::Files bare;  // no provider at all
  EXPECT_EQ(CodeOf([&] { bare.Open(1, "COM1:9600,N,8,1", OpenMode::kRandom); }), 68);
  EXPECT_EQ(CodeOf([&] { bare.Open(2, "LPT2", OpenMode::kOutput); }), 68);
  EXPECT_EQ(CodeOf([&] { bare.Open(3, "SCRN:", OpenMode::kOutput); }), 68);
}

}  // namespace
}  // namespace files_test
