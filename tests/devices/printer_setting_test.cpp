// How a printer port's setting is written, found and understood.
#include <vector>

#include "devices_fixture.h"
#include "platform/devices.h"
#include "platform/printer.h"

namespace devices_test {
namespace {

using platform::PrinterTarget;
using Kind = platform::PrinterTarget::Kind;

// A line is split into words or refused whole: a quote left open, or a backslash with nothing
// after it, gives no value at all, not the words found so far.
TEST(SplitCommandLine, WordsAndQuotes) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes group characters and then vanish, joining what touches them, so a''b is the one word
  // ab, while '' standing alone still counts as a word, an empty one. Inside double quotes a
  // backslash keeps the quote that follows it.
  const Case cases[] = {
      {"lpr", {"lpr"}},
      {"  lp  -d   office ", {"lp", "-d", "office"}},
      {"lpr -T 'Survey listing'", {"lpr", "-T", "Survey listing"}},
      {R"(lpr -T "A \"B\" C")", {"lpr", "-T", R"(A "B" C)"}},
      {R"(tee my\ file)", {"tee", "my file"}},
      {"a''b", {"ab"}},
      {"''", {""}},
      // Nothing a shell would do: no variables, globs or redirections.
      {"echo $HOME *.R17 >x", {"echo", "$HOME", "*.R17", ">x"}},
  };
  for (const Case& c : cases) {
    auto words = platform::SplitCommandLine(c.line);
    // Stops the test here, because the next line dereferences the optional.
    ASSERT_TRUE(words.has_value()) << c.line;
    EXPECT_EQ(*words, c.words) << c.line;
  }
  for (const char* bad : {"lpr 'open", "lpr \"open", "lpr \\"}) {
    EXPECT_FALSE(platform::SplitCommandLine(bad).has_value()) << bad;
  }
}

// The word before the colon picks the kind in any letter case, and blanks around the path are
// dropped. A file or device fills only path, a command only argv.
TEST(ParsePrinterSetting, Kinds) {
  struct Case {
    const char* text;
    Kind kind;
    const char* path;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {"file:/tmp/out.prn", Kind::kFile, "/tmp/out.prn", {}},
      {"  FILE: /tmp/out.prn ", Kind::kFile, "/tmp/out.prn", {}},
      {"/tmp/plain.prn", Kind::kFile, "/tmp/plain.prn", {}},
      {"device:/dev/usb/lp0", Kind::kDevice, "/dev/usb/lp0", {}},
      {"Device:/dev/lp0", Kind::kDevice, "/dev/lp0", {}},
      {"command:lp -d office", Kind::kCommand, "", {"lp", "-d", "office"}},
      {"command: lpr", Kind::kCommand, "", {"lpr"}},
  };
  for (const Case& c : cases) {
    auto t = platform::ParsePrinterSetting(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_EQ(t->kind, c.kind) << c.text;
    EXPECT_EQ(t->path, c.path) << c.text;
    EXPECT_EQ(t->argv, c.argv) << c.text;
  }
  // Text without a prefix is taken as a file path, but an unknown word before a colon is refused,
  // so "lpr:office" does not quietly become a file of that name. A known prefix with nothing after
  // it is refused too.
  for (const char* bad : {"", "   ", "file:", "device: ", "command:", "command:  ", "command:lpr 'x",
                          "lpr:office", "printer:/dev/lp0"}) {
    EXPECT_FALSE(platform::ParsePrinterSetting(bad).has_value()) << '"' << bad << '"';
  }
}

// HOME is set here so that the expected path does not depend on who runs the test.
TEST(ParsePrinterSetting, HomeDirectory) {
  ScopedEnv home("HOME", std::string("/home/ann"));
  auto t = platform::ParsePrinterSetting("file:~/listing.prn");
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->path, "/home/ann/listing.prn");
}

TEST(PortEntry, FileFormat) {
  const std::string text =
      "; printers\r\n"
      "# and ports\n"
      "[ports]\n"
      "COM1=/dev/ttyUSB0\n"
      "lpt2 =\n"
      "  Lpt2  =  device:/dev/usb/lp0  \r\n"
      "LPT2=file:second.prn\n"
      "no equals sign\n";
  int line = 0;
  EXPECT_EQ(platform::PortEntry(text, "LPT2", &line), "device:/dev/usb/lp0");
  EXPECT_EQ(line, 6);  // the empty entry before it counts as none
  EXPECT_EQ(platform::PortEntry(text, "com1"), "/dev/ttyUSB0");
  EXPECT_FALSE(platform::PortEntry(text, "LPT1").has_value());
  // The whole name must match; COM is not taken for the start of COM1.
  EXPECT_FALSE(platform::PortEntry(text, "COM").has_value());
}

TEST_F(DevicesTest, DefaultIsAFileInTheCurrentDirectory) {
  const PrinterTarget one = platform::ConfiguredPrinterTarget(1);
  EXPECT_EQ(one.kind, Kind::kFile);
  EXPECT_EQ(one.path, "LPT1.PRN");
  EXPECT_EQ(platform::ConfiguredPrinterTarget(2).path, "LPT2.PRN");
  // An existing file of the name in other letters is the one written.
  Write("lpt2.prn", "");
  // The path takes the spelling found on disk. On a file system that tells letter case apart,
  // LPT2.PRN would be a second file beside it.
  EXPECT_EQ(platform::ConfiguredPrinterTarget(2).path, "lpt2.prn");
}

TEST_F(DevicesTest, EnvironmentBeforeCurrentDirectoryBeforeUserFile) {
  // Points the search for the user's file into the test's own directory.
  ScopedEnv config("XDG_CONFIG_HOME", (dir_ / "config").string());
  Write(dir_ / "config" / "korvel" / "KORVEL-PORTS.INI", "LPT1=file:user.prn\nLPT2=file:user2.prn\n");
  EXPECT_EQ(platform::ConfiguredPrinterTarget(1).path, "user.prn");

  Write("korvel-ports.ini", "LPT1=file:here.prn\n");  // found in any letter case
  EXPECT_EQ(platform::ConfiguredPrinterTarget(1).path, "here.prn");
  // Each port is looked up separately: the file in the current directory names only LPT1, so LPT2
  // still comes from the user's file.
  EXPECT_EQ(platform::ConfiguredPrinterTarget(2).path, "user2.prn");

  ScopedEnv env("KORVEL_LPT1", std::string("device:/dev/null"));
  const PrinterTarget t = platform::ConfiguredPrinterTarget(1);
  EXPECT_EQ(t.kind, Kind::kDevice);
  EXPECT_EQ(t.path, "/dev/null");

  // A blank variable is not a setting.
  ScopedEnv blank("KORVEL_LPT1", std::string("  "));
  // The search goes on to the next source, the current directory, and not straight to the default
  // file.
  EXPECT_EQ(platform::ConfiguredPrinterTarget(1).path, "here.prn");
}

// Where a command was found decides whether it is accepted. One from the current directory raises
// an error instead of falling back to LPT1.PRN, so the refusal is noticed.
TEST_F(DevicesTest, CommandsOnlyFromTheUsersOwnSettings) {
  ScopedEnv config("XDG_CONFIG_HOME", (dir_ / "config").string());
  Write("KORVEL-PORTS.INI", "LPT1=command:rm -rf /tmp/x\n");
  // A folder that came with survey files cannot make the program run
  // anything.
  EXPECT_EQ(CodeOf([] { platform::ConfiguredPrinterTarget(1); }), platform::kErrDeviceUnavailable);

  Write(dir_ / "config" / "korvel" / "KORVEL-PORTS.INI", "LPT2=command:lpr -P office\n");
  EXPECT_EQ(platform::ConfiguredPrinterTarget(2).argv, (std::vector<std::string>{"lpr", "-P", "office"}));
  // The environment is consulted first, so the command still standing in the current directory's
  // file no longer matters for port 1.
  ScopedEnv env("KORVEL_LPT1", std::string("command:lp"));
  EXPECT_EQ(platform::ConfiguredPrinterTarget(1).argv, std::vector<std::string>{"lp"});
}

// A setting that cannot be parsed is an error; falling back to the default would send the listing
// to a file nobody asked for.
TEST_F(DevicesTest, SettingNotUnderstood) {
  ScopedEnv env("KORVEL_LPT1", std::string("lpr:office"));
  EXPECT_EQ(CodeOf([] { platform::ConfiguredPrinterTarget(1); }), platform::kErrDeviceUnavailable);
}

// These codes are for devices and commands; a file target that meets ENOSPC reports a full disk
// instead. A missing device (ENOENT, ENODEV) and a FIFO without a reader (ENXIO) count as a
// printer that does not answer, hence the timeout code.
TEST(PrinterErrorCode, HostErrors) {
  struct Case {
    int err;
    int code;
  };
  const Case cases[] = {
      {ENOSPC, platform::kErrOutOfPaper},   {EIO, platform::kErrDeviceFault},
      {EPIPE, platform::kErrDeviceFault},   {ETIMEDOUT, platform::kErrDeviceTimeout},
      {ENXIO, platform::kErrDeviceTimeout}, {ENODEV, platform::kErrDeviceTimeout},
      {ENOENT, platform::kErrDeviceTimeout}, {EACCES, platform::kErrDeviceIO},
      {EBADF, platform::kErrDeviceIO},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PrinterErrorCode(c.err), c.code) << c.err;
}

}  // namespace
}  // namespace devices_test
