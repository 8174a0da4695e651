// The loggersim program itself on a pseudo-terminal, without pacing: the
// exchanges as a PC program makes them, over the real line.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
// KORVEL_BINARY_DIR has to be defined by the build as a string literal.
const std::string kBinary = std::string(KORVEL_BINARY_DIR) + "/apps/loggersim";
constexpr int kPatienceMs = 10000;  // a safety limit, never a measured time

// Reads until the text ends with `until` or `count` bytes are in; empty
// when nothing more comes within the patience.
std::string ReadFrom(int fd, size_t count, const std::string& until = "") {
  std::string got;
  // The size test keeps the compare from starting before the text's first byte. An empty `until`
  // leaves `count` as the only end.
  while (got.size() < count && (until.empty() || got.size() < until.size() ||
                                got.compare(got.size() - until.size(), until.size(), until) != 0)) {
    pollfd p{fd, POLLIN, 0};
    // The patience starts anew for every byte, so it limits a silence and not the whole read.
    if (poll(&p, 1, kPatienceMs) <= 0) break;
    char c;
    // One byte at a time, so that nothing past the wanted end is taken and the next call finds it.
    ssize_t n = read(fd, &c, 1);
    if (n <= 0) break;
    got.push_back(c);
  }
  // Bytes that came before a silence or a hang-up are returned as they are, so a short result is
  // possible; the close-after test relies on this.
  return got;
}

void WriteTo(int fd, const std::string& bytes) {
  // A short write fails too. The ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

int OpenRaw(const std::string& path) {
  // O_NOCTTY keeps the terminal from becoming the controlling one of the test process. The caller
  // closes the descriptor.
  int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
  if (fd < 0) return fd;
  termios t{};
  tcgetattr(fd, &t);
  // Without raw mode the terminal could turn CR into LF, echo what arrives and hold input back
  // until a line end.
  cfmakeraw(&t);
  tcsetattr(fd, TCSANOW, &t);
  return fd;
}

std::string Slurp(const fs::path& p) {
  // A file that cannot be opened reads as empty text.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One run of loggersim with its standard output on a pipe.
class Running {
 public:
  explicit Running(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      int devnull = open("/dev/null", O_RDONLY);
      // Standard input is at its end from the start, so the program cannot take keys from the
      // terminal the tests run in.
      dup2(devnull, 0);
      close(out[0]);
      std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
      // The pointers lead into args, which must stay unchanged until execv; the null pointer after
      // them ends the list.
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(kBinary.c_str(), argv.data());
      // Reached only when execv fails. _exit skips the exit handlers and buffers copied from the
      // test process, and 127 then shows up in Wait.
      _exit(127);
    }
    // The parent must give up its write end, or reading would never see the end of output after
    // the program is gone.
    close(out[1]);
    out_ = out[0];
  }
  ~Running() {
    // Only a child not yet waited for is killed, so a failed test leaves no process behind and a
    // pid already given back is not signalled.
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // The next line of its standard output, without the line end.
  std::string Line() {
    // An empty result can mean a blank line, the end of output or a silence; callers cannot tell
    // these apart.
    std::string l = ReadFrom(out_, 4096, "\n");
    if (!l.empty() && l.back() == '\n') l.pop_back();
    return l;
  }
  // Waits for its end; the exit status, or -1 when it did not end.
  int Wait() {
    // 1000 tries 10 ms apart make up the ten seconds. A status already known skips the loop, so
    // waiting again is harmless.
    for (int i = 0; i < kPatienceMs / 10 && status_ < 0; ++i) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        // Death by a signal is told apart from an exit: SIGTERM, 15, would give 143, so the tests
        // that expect 0 after Stop need an orderly end.
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }
  int Stop(int signo) {
    kill(pid_, signo);
    return Wait();
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
};

class LoggersimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kBinary)) << "build the loggersim target first";
    std::string tmpl = (fs::temp_directory_path() / "loggersimXXXXXX").string();
    // mkdtemp writes the name it chose over the X's in tmpl, which is why dir_ is set only
    // afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    fs::create_directory(dir_ / "mem");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Put(const std::string& name, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // program is started on it.
    std::ofstream(dir_ / "mem" / name, std::ios::binary) << bytes;
  }
  fs::path dir_;
};

// ctest -R simulator picks these tests by their names.
using simulator_Loggersim = LoggersimTest;

TEST_F(simulator_Loggersim, CopyProgramAnswersAPairAndAMissingFile) {
  Put("HLINE1", "H35 01 header\r\n");
  Put("DLINE1", "1.5\r\n2.25\r\n&\r\n");
  const fs::path link = dir_ / "logger", log = dir_ / "log.txt";
  Running sim({"--mode", "copy", "--dir", (dir_ / "mem").string(), "--no-pacing", "--link", link.string(), "--log",
               log.string()});
  const std::string path = sim.Line();
  ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
  EXPECT_EQ(fs::read_symlink(link), fs::path(path));
  int fd = OpenRaw(link.string());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadFrom(fd, 6), "READY\r");
  WriteTo(fd, "LINE1\r");
  EXPECT_EQ(ReadFrom(fd, 11), "         1\r");
  WriteTo(fd, " 10 \r");
  // 13 characters and 67 blanks make the 80 columns, and the CR is byte 81.
  EXPECT_EQ(ReadFrom(fd, 81), "H35 01 header" + std::string(67, ' ') + "\r");
  WriteTo(fd, " 10 \r");
  EXPECT_EQ(ReadFrom(fd, 11), "         2\r");
  WriteTo(fd, " 10 \r");
  EXPECT_EQ(ReadFrom(fd, 14), "1.5   \r2.25  \r");
  // The last "go" gets no reply, so the next bytes to arrive already answer NOPE.
  WriteTo(fd, " 10 \rNOPE\r");
  EXPECT_EQ(ReadFrom(fd, 11), "        -1\r");
  close(fd);
  EXPECT_EQ(sim.Stop(SIGTERM), 0);
  // is_symlink looks at the link itself; exists would follow it and also report false for one left
  // dangling.
  EXPECT_FALSE(fs::is_symlink(link));
  // Read after the program has ended, when the log is complete.
  const std::string transcript = Slurp(log);
  EXPECT_NE(transcript.find(" in  \"LINE1\\r\""), std::string::npos) << transcript;
  EXPECT_NE(transcript.find(" out \"        -1\\r\""), std::string::npos) << transcript;
}

TEST_F(simulator_Loggersim, ReceiveModeKeepsServingAcrossAReopen) {
  Running sim({"--mode", "receive", "--dir", (dir_ / "mem").string(), "--no-pacing", "--receive-name", "PROG.720"});
  const std::string path = sim.Line();
  int fd = OpenRaw(path);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadFrom(fd, 1), "\r");
  WriteTo(fd, "10 FIRST LINE\r");
  EXPECT_EQ(ReadFrom(fd, 1), "\r");
  close(fd);  // the PC closes its port between lines and opens it again
  fd = OpenRaw(path);
  ASSERT_GE(fd, 0);
  WriteTo(fd, "#\r");
  EXPECT_EQ(ReadFrom(fd, 1), "\r");  // asks for the next file: the first one is kept
  EXPECT_EQ(Slurp(dir_ / "mem" / "PROG.720"), "10 FIRST LINE\r\n#\r\n");
  close(fd);
  EXPECT_EQ(sim.Stop(SIGINT), 0);
}

TEST_F(simulator_Loggersim, EndsWhenItsDeviceHangsUp) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);  // loggersim must not hold it too
  // The slave side cannot be opened until grantpt and unlockpt have been called on the master.
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const std::string slave = ptsname(master);
  std::ofstream(dir_ / "script") << "HELLO PC\n@pause 0\nZ\n";
  Running sim({"--mode", "terminal", "--dir", (dir_ / "mem").string(), "--no-pacing", "--device", slave, "--script",
               (dir_ / "script").string()});
  EXPECT_EQ(sim.Line(), slave);
  // 9 bytes for the first line and 2 for "Z", each with its CR; the pause line of the script sends
  // nothing.
  EXPECT_EQ(ReadFrom(master, 11), "HELLO PC\rZ\r");
  WriteTo(master, "  TURN ME OFF           Please !\r");
  EXPECT_EQ(sim.Line(), "terminal mode");
  EXPECT_EQ(sim.Line(), ">> HELLO PC");
  EXPECT_EQ(sim.Line(), ">> Z");
  // Seeing this line first makes sure the text was received before the close below hangs up the
  // line.
  EXPECT_EQ(sim.Line(), "<<   TURN ME OFF           Please !");
  close(master);
  EXPECT_EQ(sim.Wait(), 0);
  EXPECT_EQ(sim.Line(), "loggersim the line hung up");
}

TEST_F(simulator_Loggersim, CloseAfterEndsTheRunMidReply) {
  Put("HA", "header\r\n");
  Put("DA", "1.0\r\n");
  Running sim({"--mode", "copy", "--dir", (dir_ / "mem").string(), "--no-pacing", "--misbehave", "close-after:10"});
  int fd = OpenRaw(sim.Line());
  ASSERT_GE(fd, 0);
  EXPECT_EQ(ReadFrom(fd, 6), "READY\r");
  WriteTo(fd, "A\r");
  // "READY" and its CR used 6 of the 10 bytes, so 4 blanks of the count reply get through and the
  // read then ends early.
  EXPECT_EQ(ReadFrom(fd, 11), "    ");  // 10 bytes in all, then the line is gone
  EXPECT_EQ(sim.Wait(), 0);
  close(fd);
}

TEST_F(simulator_Loggersim, WrongCommandLinesAreRefused) {
  const std::string mem = (dir_ / "mem").string();
  Put("HA", "x\r\n");
  // Status 2 stands for a refused command line. "../HA" belongs here because the name itself is
  // refused, unlike the absent file further down.
  const std::vector<std::vector<std::string>> cases = {
      {"--dir", mem},
      {"--mode", "copy"},
      {"--mode", "dance", "--dir", mem},
      {"--mode", "send", "--dir", mem},
      {"--mode", "send", "--dir", mem, "--send-file", "../HA"},
      {"--mode", "copy", "--dir", mem, "--misbehave", "drop-reply:0"},
      {"--mode", "copy", "--dir", mem, "--baud", "9601"},
      {"--mode", "copy", "--dir", mem, "--device", "/dev/null", "--link", "/tmp/x"},
      {"--mode", "copy", "--dir", mem, "--script", "s"},
      {"--mode", "copy", "--dir", mem, "--frobnicate"},
      {"--mode", "copy", "--dir", mem, "--log"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const std::string& a : args) shown += a + " ";
    Running sim(args);
    EXPECT_EQ(sim.Wait(), 2) << shown;
  }
  Running missing({"--mode", "send", "--dir", mem, "--send-file", "DA"});
  // This command line is well formed and only the file is absent, hence 1 and not 2.
  EXPECT_EQ(missing.Wait(), 1);
}

TEST_F(simulator_Loggersim, HelpNamesEveryModeAndMisbehaviour) {
  Running sim({"--help"});
  std::string help, line;
  // Blank lines inside the help also come back empty, so an empty line ends the loop only once
  // "Exit status" has been seen.
  while (!(line = sim.Line()).empty() || help.find("Exit status") == std::string::npos) {
    help += line + "\n";
    // If the output ends without those words, Line returns empty at once and each round adds one
    // newline, until this limit stops the loop.
    if (help.size() > 100000) break;
  }
  EXPECT_EQ(sim.Wait(), 0);
  for (const char* word : {"--mode copy", "--mode receive", "--mode send", "--mode terminal", "drop-reply:N",
                           "stall:N:SECONDS", "garbage:N", "stop-mid-file:NAME:BYTES", "close-after:BYTES",
                           "--no-pacing", "--log", "--link", "--device", "RECEIVED.720"}) {
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
}

}  // namespace
