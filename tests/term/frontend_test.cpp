// The terminal front end on a pseudo-terminal: keys typed into it, what it
// writes, and the terminal it gives back.
#include "frontend/term/term_frontend.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/term/term_restore.h"
#include "platform/pc.h"

namespace frontend::term {
namespace {

using platform::Key;
using namespace std::chrono_literals;

// A pseudo-terminal whose other side a thread keeps reading, so that the
// front end never blocks on a full buffer.
class Pty {
 public:
  explicit Pty(int cols = 80, int rows = 25) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty failed");
    reader_ = std::thread([this] { Drain(); });
  }
  ~Pty() {
    StopReading();
    if (master_ >= 0) close(master_);
    close(slave_);
  }

  int slave() const { return slave_; }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  void Resize(int cols, int rows, int xpixel = 0, int ypixel = 0) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(xpixel);
    ws.ws_ypixel = static_cast<unsigned short>(ypixel);
    ioctl(master_, TIOCSWINSZ, &ws);
    // A pty that is not our controlling terminal sends no SIGWINCH; this
    // thread (which the front end waits in) gets it as a terminal would
    // send it.
    pthread_kill(pthread_self(), SIGWINCH);
  }
  // Everything written so far; waits a little for output still under way.
  std::string Output() {
    std::this_thread::sleep_for(50ms);
    std::lock_guard<std::mutex> lock(mutex_);
    return output_;
  }
  void ClearOutput() {
    Output();
    std::lock_guard<std::mutex> lock(mutex_);
    output_.clear();
  }
  // Hangs up: the front end's side reads end of input.
  void HangUp() {
    StopReading();
    close(master_);
    master_ = -1;
  }

 private:
  void Drain() {
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &winch, nullptr);  // for the front end's thread only
    char buf[65536];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      output_.append(buf, static_cast<std::size_t>(n));
    }
  }
  void StopReading() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
  }

  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string output_;
};

TerminalOptions TestOptions() {
  TerminalOptions o;
  o.term_type = "xterm-256color";
  o.open_audio = false;
  o.guard = false;
  o.escape_delay_ms = 50;
  return o;
}

std::vector<Key> Drain(platform::Keyboard& keyboard) {
  std::vector<Key> keys;
  Key k;
  while (keyboard.Take(k)) keys.push_back(k);
  return keys;
}

// Pumps (blocking) until n keys have come.
std::vector<Key> WaitKeys(TerminalFrontend& fe, platform::VirtualPC& pc, std::size_t n) {
  std::vector<Key> keys;
  while (keys.size() < n) {
    fe.Pump(pc, true);
    for (const Key& k : Drain(pc.keyboard())) keys.push_back(k);
  }
  return keys;
}

// Whether UTF-8 text holds a character from lo to hi.
bool HasCharIn(const std::string& text, char32_t lo, char32_t hi) {
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<uint8_t>(text[i]);
    const std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t cp = len == 1 ? b : b & (0x3F >> (len - 1));
    for (std::size_t k = 1; k < len && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
    if (cp >= lo && cp <= hi) return true;
    i += len;
  }
  return false;
}

double ThreadCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST(TermFrontend, NeedsATerminal) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  std::string error;
  EXPECT_EQ(MakeTerminalFrontendOn(fds[0], fds[1], {}, TestOptions(), error), nullptr);
  EXPECT_NE(error.find("needs a terminal"), std::string::npos) << error;
  close(fds[0]);
  close(fds[1]);

  Pty pty;
  TerminalOptions unknown = TestOptions();
  unknown.term_type = "no-such-terminal";
  EXPECT_EQ(MakeTerminalFrontendOn(pty.slave(), pty.slave(), {}, unknown, error), nullptr);
  EXPECT_NE(error.find("no-such-terminal"), std::string::npos) << error;
}

TEST(TermFrontend, OptionsFromTheEnvironment) {
  struct Case {
    const char* graphics;
    const char* delay;
    bool ok;
    GraphicsChoice choice;
    int delay_ms;
  };
  const Case cases[] = {
      {"sextant", "25", true, GraphicsChoice::kSextant, 25},
      {"kitty", nullptr, true, GraphicsChoice::kKitty, 100},
      {"pictures", nullptr, false, GraphicsChoice::kAuto, 100},
      {nullptr, "soon", false, GraphicsChoice::kAuto, 100},
  };
  for (const Case& c : cases) {
    if (c.graphics) setenv("KORVEL_TERM_GRAPHICS", c.graphics, 1); else unsetenv("KORVEL_TERM_GRAPHICS");
    if (c.delay) setenv("ESCDELAY", c.delay, 1); else unsetenv("ESCDELAY");
    TerminalOptions o;
    std::string error;
    EXPECT_EQ(TerminalOptionsFromEnvironment(o, error), c.ok) << error;
    if (c.ok) {
      EXPECT_EQ(o.graphics, c.choice);
      EXPECT_EQ(o.escape_delay_ms, c.delay_ms);
    } else {
      EXPECT_NE(error.find(c.graphics ? c.graphics : c.delay), std::string::npos) << error;
    }
  }
  unsetenv("KORVEL_TERM_GRAPHICS");
  unsetenv("ESCDELAY");
}

TEST(TermFrontend, KeysFromTheTerminal) {
  Pty pty;
  platform::VirtualPC pc;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  pty.Type("\x1b[1;5D" "a\xc3\xa9\n\x1b[5;5~\x15");
  EXPECT_EQ(WaitKeys(fe, pc, 6), (std::vector<Key>{Key::Extended(115), Key::Char('a'), Key::Char(0x82), Key::Char(10),
                                                  Key::Extended(132), Key::Extended(132)}));
}

// The script is typed first, one key whenever the queue is empty, even with
// the person's keys already waiting; then the person's keys follow.
TEST(TermFrontend, ScriptKeysComeFirst) {
  Pty pty;
  platform::VirtualPC pc;
  TerminalFrontend fe(pty.slave(), pty.slave(), {Key::Extended(59), Key::Char('s')}, TestOptions());
  pty.Type("p");
  std::this_thread::sleep_for(20ms);
  fe.Pump(pc, true);
  EXPECT_EQ(Drain(pc.keyboard()), std::vector<Key>{Key::Extended(59)});
  EXPECT_FALSE(fe.feeder().done());
  fe.Pump(pc, true);
  EXPECT_EQ(Drain(pc.keyboard()), std::vector<Key>{Key::Char('s')});
  EXPECT_TRUE(fe.feeder().done());
  EXPECT_EQ(WaitKeys(fe, pc, 1), std::vector<Key>{Key::Char('p')});
}

// A lone ESC becomes the Esc key after the escape delay, and the wait for it
// sleeps rather than spins.
TEST(TermFrontend, WaitingForAKeyUsesNoProcessor) {
  Pty pty;
  platform::VirtualPC pc;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  std::thread typist([&] {
    std::this_thread::sleep_for(300ms);
    pty.Type("\x1b");
  });
  const double cpu_before = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  const std::vector<Key> keys = WaitKeys(fe, pc, 1);
  const auto waited = std::chrono::steady_clock::now() - start;
  const double cpu = ThreadCpuSeconds() - cpu_before;
  typist.join();
  EXPECT_EQ(keys, std::vector<Key>{Key::Char(27)});
  EXPECT_GE(waited, 300ms + 50ms);  // the key, then the escape delay
  EXPECT_LT(cpu, 0.1) << "a wait of " << std::chrono::duration<double>(waited).count() << " s took " << cpu
                      << " s of processor time";
}

// A program that polls the keyboard in a loop while it waits (for time to
// pass, for a device) is slowed down once its screen stops changing, rather
// than filling a processor.
TEST(TermFrontend, PollingWithoutChangesSleeps) {
  Pty pty;
  platform::VirtualPC pc;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  const double cpu_before = ThreadCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  int polls = 0;
  while (std::chrono::steady_clock::now() - start < 300ms) {
    fe.Pump(pc, false);
    ++polls;
  }
  const double cpu = ThreadCpuSeconds() - cpu_before;
  EXPECT_LT(cpu, 0.15) << polls << " polls";
  // A key still comes through at once.
  pty.Type("q");
  std::this_thread::sleep_for(20ms);
  fe.Pump(pc, false);
  EXPECT_EQ(Drain(pc.keyboard()), std::vector<Key>{Key::Char('q')});
}

TEST(TermFrontend, HangUpEndsTheProgramAsClosingItsWindow) {
  Pty pty;
  platform::VirtualPC pc;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  pty.HangUp();
  EXPECT_THROW(fe.Pump(pc, true), platform::CloseRequested);
}

// Too small a terminal shows a message and holds the person's keys; large
// enough again, the screen comes back and the keys go through.
TEST(TermFrontend, SmallTerminalShowsAMessageUntilItGrows) {
  Pty pty;
  platform::VirtualPC pc;
  pc.screen().Locate(1, 1);
  pc.screen().Print("Main menu");
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  fe.Pump(pc, false);
  EXPECT_NE(pty.Output().find("Main menu"), std::string::npos);

  pty.ClearOutput();
  pty.Resize(60, 20);
  fe.Pump(pc, false);
  const std::string small = pty.Output();
  EXPECT_NE(small.find("KORVEL needs a terminal of at least 80 x 25 characters."), std::string::npos) << small;
  EXPECT_NE(small.find("60 x 20"), std::string::npos);

  pty.Type("k");
  std::this_thread::sleep_for(20ms);
  fe.Pump(pc, false);
  EXPECT_TRUE(pc.keyboard().empty());

  pty.ClearOutput();
  pty.Resize(80, 25);
  EXPECT_EQ(WaitKeys(fe, pc, 1), std::vector<Key>{Key::Char('k')});
  fe.Pump(pc, false);
  EXPECT_NE(pty.Output().find("Main menu"), std::string::npos);
}

// Code page 437 goes out as UTF-8, the PC's colours as the terminal's
// (bright ones as colours 8-15 on a 16-colour terminal), blinking as blink.
TEST(TermFrontend, TextCellsInTheirColours) {
  Pty pty;
  platform::VirtualPC pc;
  pc.screen().SetColour(14 + 16, 1);  // blinking yellow on blue
  pc.screen().Locate(3, 5);
  pc.screen().Print(std::string("\xC9\xCD\xBB \x01", 5));
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  fe.Present(pc);
  const std::string out = pty.Output();
  EXPECT_NE(out.find("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97 \xe2\x98\xba"), std::string::npos);
  EXPECT_NE(out.find("\x1b[93m"), std::string::npos);  // bright yellow
  EXPECT_NE(out.find("\x1b[44m"), std::string::npos);  // blue background
  // Blink on, alone or after a reset.
  EXPECT_TRUE(out.find("\x1b[5m") != std::string::npos || out.find("\x1b[0;5m") != std::string::npos)
      << "blink";
}

TEST(TermFrontend, GraphicsModesAsMosaicOrImage) {
  struct Case {
    GraphicsChoice choice;
    std::string name;
    std::function<bool(const std::string&)> drawn;
  };
  const Case cases[] = {
      {GraphicsChoice::kBlock, "block", [](const std::string& out) { return HasCharIn(out, U'\u2580', U'\u259F'); }},
      {GraphicsChoice::kBraille, "braille", [](const std::string& out) { return HasCharIn(out, U'\u2801', U'\u28FF'); }},
      {GraphicsChoice::kSixel, "sixel",
       [](const std::string& out) { return out.find("\x1bP0;1;0q\"1;1;") != std::string::npos; }},
      {GraphicsChoice::kKitty, "kitty",
       [](const std::string& out) { return out.find("\x1b_Ga=T,q=2,") != std::string::npos; }},
  };
  for (const Case& c : cases) {
    Pty pty;
    platform::VirtualPC pc;
    ASSERT_TRUE(pc.screen().SetMode(12));
    pc.screen().Box(100, 100, 400, 300, 12, true);
    pc.screen().Locate(2, 3);
    pc.screen().Print("Profile A1");
    TerminalOptions o = TestOptions();
    o.graphics = c.choice;
    TerminalFrontend fe(pty.slave(), pty.slave(), {}, o);
    EXPECT_EQ(fe.graphics_name(), c.name);
    fe.Present(pc);
    const std::string out = pty.Output();
    EXPECT_TRUE(c.drawn(out)) << c.name;
    // The mosaic lays the program's text over the picture.
    EXPECT_EQ(out.find("Profile") != std::string::npos, c.name == "block" || c.name == "braille") << c.name;
  }
}

// In auto mode a terminal that answers that it draws sixels, and says how
// large its cells are, gets sixel images.
TEST(TermFrontend, SixelsWhenTheTerminalSaysSo) {
  unsetenv("KITTY_WINDOW_ID");
  unsetenv("TERM_PROGRAM");
  Pty pty;
  platform::VirtualPC pc;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  EXPECT_NE(pty.Output().find("\x1b[c"), std::string::npos);  // the question
  EXPECT_EQ(fe.graphics_name(), "block");
  pty.Resize(80, 25, 800, 500);
  pty.Type("\x1b[?62;4;22c");
  std::this_thread::sleep_for(20ms);
  fe.Pump(pc, false);
  EXPECT_EQ(fe.graphics_name(), "sixel");
}

// Without an audio device every sound rings the terminal's bell, but a
// burst of sounds (an error's two tones) rings it once.
TEST(TermFrontend, SoundsRingTheBell) {
  Pty pty;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, TestOptions());
  platform::SoundSink* sink = fe.sound();
  ASSERT_NE(sink, nullptr);
  pty.ClearOutput();
  platform::SoundEvent tone;
  tone.kind = platform::SoundEvent::kTone;
  tone.hz = 120;
  tone.ticks = 2;
  sink->Play(tone);
  sink->Play(tone);
  EXPECT_EQ(pty.Output(), "\a");
  std::this_thread::sleep_for(250ms);
  platform::SoundEvent beep;
  beep.kind = platform::SoundEvent::kBeep;
  sink->Play(beep);
  EXPECT_EQ(pty.Output(), "\a\a");
}

// The terminal is given back as it was: its settings, the normal screen,
// the cursor; and the restore-on-signal handlers go away again.
TEST(TermFrontend, GivesTheTerminalBack) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  struct sigaction mine {};
  mine.sa_handler = [](int) {};
  struct sigaction old_term {};
  sigaction(SIGTERM, &mine, &old_term);
  {
    platform::VirtualPC pc;
    TerminalOptions o = TestOptions();
    o.guard = true;
    TerminalFrontend fe(pty.slave(), pty.slave(), {}, o);
    fe.Present(pc);
    termios during{};
    tcgetattr(pty.slave(), &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(during.c_iflag & (ICRNL | IXON), 0u);
    EXPECT_NE(during.c_lflag & ISIG, 0u);
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_NE(now.sa_handler, mine.sa_handler);
    EXPECT_NE(pty.Output().find("\x1b[?1049h"), std::string::npos);
    pty.ClearOutput();
  }
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  const std::string out = pty.Output();
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);  // the normal screen
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);    // the cursor
  EXPECT_NE(out.find("\x1b[>4m"), std::string::npos);     // the key reporting mode
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, mine.sa_handler);
  sigaction(SIGTERM, &old_term, nullptr);
}

// What a deadly signal's handler does, without dying: the reset sequences
// and the terminal's settings, once.
TEST(TermFrontend, RestoringAtOnce) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  platform::VirtualPC pc;
  TerminalOptions o = TestOptions();
  o.guard = true;
  TerminalFrontend fe(pty.slave(), pty.slave(), {}, o);
  fe.Present(pc);
  pty.ClearOutput();
  RestoreTerminalNow();
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  const std::string out = pty.Output();
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[>4m"), std::string::npos);
  pty.ClearOutput();
  RestoreTerminalNow();
  EXPECT_EQ(pty.Output(), "");
}

}  // namespace
}  // namespace frontend::term
