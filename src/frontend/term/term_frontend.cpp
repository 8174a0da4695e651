#include "frontend/term/term_frontend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/signalfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <deque>
#include <stdexcept>
#include <string_view>

#include "frontend/audio/audio.h"
#include "frontend/frontends.h"
#include "frontend/input/type_ahead.h"
#include "frontend/term/term_keys.h"
#include "frontend/term/term_layout.h"
#include "frontend/term/term_picture.h"
#include "frontend/term/term_restore.h"
#include "platform/cp437.h"
#include "platform/speaker.h"

namespace frontend::term {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A frame of a 60 Hz display: the most often a polling program gets its
// screen drawn.
constexpr auto kFrameInterval = std::chrono::microseconds(16667);
// Bells closer together than this ring once.
constexpr auto kBellInterval = std::chrono::milliseconds(200);
// A program that polls the keyboard this often without changing its
// screen is waiting for something; after kIdlePolls such polls each one
// waits up to kIdleWaitMs for input, so that the wait does not fill a core.
constexpr auto kRapidPoll = std::chrono::milliseconds(2);
constexpr int kIdlePolls = 50;
constexpr int kIdleWaitMs = 1;

// The terminal's modifyOtherKeys mode 1, in which xterm-like terminals
// report Ctrl+Enter (CSI 27;5;13~); and back to the terminal's default.
constexpr std::string_view kModifyOtherKeysOn = "\x1b[>4;1m";
constexpr std::string_view kModifyOtherKeysOff = "\x1b[>4m";
// "What are you?": the answer says whether the terminal draws sixels.
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd p{fd, POLLOUT, 0};
        poll(&p, 1, 100);
        continue;
      }
      return;  // the terminal is gone; nothing more to show
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string CursorTo(int row, int col) {
  return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(col + 1) + "H";
}

std::string Capability(const char* name) {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return "";
  return s;
}

bool EnvIs(const char* name, std::string_view value) {
  const char* v = std::getenv(name);
  return v != nullptr && value == v;
}

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Terminals known to draw kitty graphics.  Inside tmux or screen the outer
// terminal's variables may still be set, but images would not get through.
bool KittyTerminal(const std::string& term) {
  if (EnvSet("TMUX") || term.rfind("screen", 0) == 0 || term.rfind("tmux", 0) == 0) return false;
  return term.find("kitty") != std::string::npos || term.find("ghostty") != std::string::npos ||
         EnvSet("KITTY_WINDOW_ID") || EnvIs("TERM_PROGRAM", "WezTerm") || EnvIs("TERM_PROGRAM", "ghostty");
}

// The terminal bell for every sound, when no audio device opens.
class BellSink : public platform::SoundSink {
 public:
  explicit BellSink(int fd) : fd_(fd) {}
  void Play(const platform::SoundEvent&) override {
    const auto now = SteadyClock::now();
    if (rang_ && now - last_ < kBellInterval) return;
    rang_ = true;
    last_ = now;
    WriteAll(fd_, "\a");
  }

 private:
  int fd_;
  bool rang_ = false;
  SteadyClock::time_point last_{};
};

// The signals ncurses puts its own handlers on; they are put back as they
// were when the terminal is given back.
constexpr int kCursesSignals[] = {SIGINT, SIGTERM, SIGTSTP, SIGWINCH};
// The signals the front end reads from its descriptor instead of dying of.
constexpr int kWatchedSignals[] = {SIGWINCH, SIGINT, SIGTERM, SIGHUP};

}  // namespace

bool TerminalOptionsFromEnvironment(TerminalOptions& options, std::string& error) {
  if (const char* g = std::getenv("KORVEL_TERM_GRAPHICS"); g && *g) {
    static const std::pair<const char*, GraphicsChoice> kChoices[] = {
        {"auto", GraphicsChoice::kAuto},   {"sixel", GraphicsChoice::kSixel},
        {"kitty", GraphicsChoice::kKitty}, {"block", GraphicsChoice::kBlock},
        {"sextant", GraphicsChoice::kSextant}, {"braille", GraphicsChoice::kBraille},
    };
    bool found = false;
    for (const auto& [name, choice] : kChoices) {
      if (std::string_view(name) == g) {
        options.graphics = choice;
        found = true;
      }
    }
    if (!found) {
      error = std::string("KORVEL_TERM_GRAPHICS=") + g + " is not one of auto, sixel, kitty, block, sextant, braille";
      return false;
    }
  }
  if (const char* d = std::getenv("ESCDELAY"); d && *d) {
    char* end = nullptr;
    const long ms = std::strtol(d, &end, 10);
    if (*end != '\0' || ms < 0 || ms > 10000) {
      error = std::string("ESCDELAY=") + d + " is not a number of milliseconds from 0 to 10000";
      return false;
    }
    options.escape_delay_ms = static_cast<int>(ms);
  }
  return true;
}

// ---------------------------------------------------------------- the state

struct TerminalFrontend::Impl {
  Impl(int in, int out, std::vector<platform::Key> script, TerminalOptions opts)
      : in_fd(in), out_fd(out), options(std::move(opts)), feeder(std::move(script)), bell(out) {}
  ~Impl() { Close(); }

  void Open();
  void Close();

  // input
  void Collect();
  void Decode();
  void Wait(int timeout_ms);
  void Deliver(platform::Keyboard& keyboard);
  void QuerySize();
  void Throttle(const platform::Screen& screen);
  void HandleSignals(platform::VirtualPC& pc);
  bool AskToEnd(platform::VirtualPC& pc);

  // output
  void Show(const platform::Screen& screen, bool force);
  void DrawText(const platform::Screen& screen);
  void DrawGraphics(const platform::Screen& screen, bool full);
  void DrawSmallMessage();
  void PutCell(int y, int x, wchar_t ch, const CellLook& look);
  void SetCursor(bool on);
  void WriteOut(std::string_view bytes);
  enum class Shown { kSixel, kKitty, kMosaic };
  Shown GraphicsPath() const;
  MosaicSymbols Symbols() const;
  bool fits() const { return FitsPcScreen(cols, rows); }

  int in_fd;
  int out_fd;
  TerminalOptions options;
  ScriptFeeder feeder;
  BellSink bell;
  std::unique_ptr<platform::SoundSink> audio;

  // what was there before
  termios saved{};
  bool have_saved = false;
  sigset_t old_mask{};
  bool mask_changed = false;
  struct sigaction curses_previous[std::size(kCursesSignals)] = {};
  bool have_curses_previous = false;
  bool guard_armed = false;

  // curses
  FILE* in_file = nullptr;
  FILE* out_file = nullptr;
  SCREEN* screen = nullptr;
  ColourDepth depth = ColourDepth::kMono;
  std::array<wchar_t, 256> glyphs{};
  bool cursor_on = false;

  // input
  int winch_fd = -1;  // SIGWINCH, SIGINT, SIGTERM, SIGHUP as they come
  bool interrupted = false;  // Ctrl+C (SIGINT) not dealt with yet
  int terminated_by = 0;     // SIGTERM or SIGHUP: the program ends
  std::string input;  // bytes not decoded yet
  SteadyClock::time_point input_time{};
  bool input_closed = false;
  std::deque<platform::Key> person_keys;  // decoded, not yet in the type-ahead
  TypeAhead typed;

  // the terminal
  int cols = 80;
  int rows = 25;
  int cell_px_w = 0;  // 0: not known
  int cell_px_h = 0;
  bool sixel_reported = false;
  bool kitty_possible = false;

  // what is on the screen
  uint64_t shown_generation = 0;
  int shown_mode = -1;
  bool showing_small = false;
  bool force_redraw = true;
  bool kitty_on_screen = false;
  SteadyClock::time_point last_present{};

  // polling
  SteadyClock::time_point last_poll{};
  uint64_t last_poll_generation = 0;
  int idle_polls = 0;

  std::unique_ptr<Mosaic> mosaic;
  std::vector<bool> overlay_taken;  // cells the laid-over text has
  std::unique_ptr<ImageEncoder> sixel;
  std::unique_ptr<ImageEncoder> kitty;
};

void TerminalFrontend::Impl::Open() {
  if (!isatty(in_fd) || !isatty(out_fd)) throw std::runtime_error("standard input and output are not a terminal");
  if (tcgetattr(in_fd, &saved) == 0) have_saved = true;

  // Code page 437 goes out as UTF-8.  Only the character type follows the
  // environment: numbers the programs format must not take a local decimal
  // comma.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0 && !std::setlocale(LC_CTYPE, "C.UTF-8")) {
    throw std::runtime_error("no UTF-8 locale is available (set LANG, for example LANG=C.UTF-8)");
  }
  for (int b = 0; b < 256; ++b) {
    const auto wc = static_cast<wchar_t>(platform::Cp437ToUnicode(static_cast<uint8_t>(b)));
    glyphs[b] = wcwidth(wc) == 1 ? wc : L'?';
  }

  // Window size changes, Ctrl+C and the requests to end (SIGTERM at a
  // shutdown, SIGHUP when the terminal goes) come through a descriptor the
  // waits look at, so that the program ends through its own End Program.
  // The signals are blocked before any thread (audio) starts, so that every
  // thread leaves them to this one.
  sigset_t winch;
  sigemptyset(&winch);
  for (int sig : kWatchedSignals) sigaddset(&winch, sig);
  if (pthread_sigmask(SIG_BLOCK, &winch, &old_mask) == 0) mask_changed = true;
  winch_fd = signalfd(-1, &winch, SFD_NONBLOCK | SFD_CLOEXEC);
  if (winch_fd < 0) throw std::runtime_error(std::string("signalfd: ") + std::strerror(errno));

  if (options.open_audio) audio = OpenAudio();

  for (std::size_t i = 0; i < std::size(kCursesSignals); ++i) sigaction(kCursesSignals[i], nullptr, &curses_previous[i]);
  have_curses_previous = true;

  std::string term_type = options.term_type;
  if (term_type.empty()) {
    const char* t = std::getenv("TERM");
    term_type = t ? t : "";
  }
  if (term_type.empty()) throw std::runtime_error("TERM is not set, so the terminal's type is not known");
  const int in_copy = fcntl(in_fd, F_DUPFD_CLOEXEC, 3);
  const int out_copy = fcntl(out_fd, F_DUPFD_CLOEXEC, 3);
  if (in_copy >= 0) in_file = fdopen(in_copy, "r");
  if (out_copy >= 0) out_file = fdopen(out_copy, "w");
  if (!in_file || !out_file) {
    if (!in_file && in_copy >= 0) close(in_copy);
    if (!out_file && out_copy >= 0) close(out_copy);
    throw std::runtime_error(std::string("cannot open the terminal: ") + std::strerror(errno));
  }
  use_tioctl(TRUE);
  screen = newterm(term_type.c_str(), out_file, in_file);
  if (!screen) throw std::runtime_error("the terminal type '" + term_type + "' is not known here (no terminfo entry)");
  set_term(screen);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);  // keys are decoded from the bytes (term_keys.h)
  typeahead(-1);          // draw whole frames even while keys are arriving
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);

  // Raw bytes in: no flow control (Ctrl+S, Ctrl+Q are keys), CR stays CR and
  // LF stays LF (Enter and Ctrl+Enter); Ctrl+C and Ctrl+Z keep their
  // signals.
  termios t{};
  if (tcgetattr(in_fd, &t) == 0) {
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK);
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    tcsetattr(in_fd, TCSANOW, &t);
    def_prog_mode();
  }

  if (has_colors()) start_color();
  depth = ChooseDepth(has_colors(), COLORS, COLOR_PAIRS);
  if (depth != ColourDepth::kMono) {
    // Pair 0 is black on black; the PC's screen has no "terminal default".
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int p = 1; p < PairCount(depth); ++p) {
      const auto [fg, bg] = PairColours(p);
      init_pair(static_cast<short>(p), static_cast<short>(fg), static_cast<short>(bg));
    }
  }
  curs_set(0);
  cursor_on = false;
  QuerySize();

  kitty_possible = options.graphics == GraphicsChoice::kKitty ||
                   (options.graphics == GraphicsChoice::kAuto && KittyTerminal(term_type));

  if (options.guard) {
    RestoreState state;
    state.tty_fd = out_fd;
    state.settings_fd = in_fd;
    state.settings = saved;
    state.have_settings = have_saved;
    state.reset = Capability("sgr0") + Capability("cnorm") + std::string(kModifyOtherKeysOff);
    if (kitty_possible) state.reset += kKittyDeleteAll;
    const std::string rmcup = Capability("rmcup");
    state.reset += rmcup.empty() ? "\r\n" : rmcup;
    // Standard error written while the screen is ours would land in the
    // middle of it; it is collected and shown once the terminal is back.
    if (isatty(STDERR_FILENO)) {
      const int copy = memfd_create("stderr", MFD_CLOEXEC);
      const int real = copy >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3) : -1;
      if (copy >= 0 && real >= 0) {
        state.real_stderr = real;
        state.stderr_copy = copy;
      } else {
        if (copy >= 0) close(copy);
        if (real >= 0) close(real);
      }
    }
    guard_armed = ArmTerminalRestore(state);
    if (guard_armed && state.real_stderr >= 0) {
      dup2(state.stderr_copy, STDERR_FILENO);
    } else if (!guard_armed) {
      if (state.real_stderr >= 0) close(state.real_stderr);
      if (state.stderr_copy >= 0) close(state.stderr_copy);
    }
  }

  std::string hello(kModifyOtherKeysOn);
  if (options.graphics == GraphicsChoice::kAuto && !kitty_possible) hello += kDeviceAttributesQuery;
  WriteOut(hello);
  force_redraw = true;
}

void TerminalFrontend::Impl::Close() {
  if (screen) {
    set_term(screen);
    std::string bye(kModifyOtherKeysOff);
    if (kitty_on_screen) bye += kKittyDeleteAll;
    WriteOut(bye);
    curs_set(1);
    endwin();
    delscreen(screen);
    screen = nullptr;
  }
  if (have_saved) tcsetattr(in_fd, TCSANOW, &saved);
  if (guard_armed) {
    ReleaseTerminalRestore();
    guard_armed = false;
  }
  if (have_curses_previous) {
    for (std::size_t i = 0; i < std::size(kCursesSignals); ++i) {
      sigaction(kCursesSignals[i], &curses_previous[i], nullptr);
    }
    have_curses_previous = false;
  }
  if (winch_fd >= 0) {
    close(winch_fd);
    winch_fd = -1;
  }
  if (mask_changed) {
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int sig : kWatchedSignals) {
      if (!sigismember(&old_mask, sig)) sigaddset(&unblock, sig);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    mask_changed = false;
  }
  if (out_file) {
    std::fclose(out_file);
    out_file = nullptr;
  }
  if (in_file) {
    std::fclose(in_file);
    in_file = nullptr;
  }
}

// ---------------------------------------------------------------- input

void TerminalFrontend::Impl::QuerySize() {
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
    cell_px_w = ws.ws_xpixel / ws.ws_col;
    cell_px_h = ws.ws_ypixel / ws.ws_row;
  } else {
    cols = COLS;
    rows = LINES;
    cell_px_w = cell_px_h = 0;
  }
  if (cols != COLS || rows != LINES) resize_term(rows, cols);
}

void TerminalFrontend::Impl::Collect() {
  char buf[4096];
  while (!input_closed) {
    pollfd p{in_fd, POLLIN, 0};
    const int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    if (p.revents & POLLIN) {
      const ssize_t n = read(in_fd, buf, sizeof buf);
      if (n > 0) {
        input.append(buf, static_cast<std::size_t>(n));
        input_time = SteadyClock::now();
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      input_closed = true;  // end of input, or the terminal hung up
    } else {
      input_closed = true;  // POLLHUP, POLLERR, POLLNVAL
    }
  }
  Decode();

  bool resized = false;
  signalfd_siginfo si;
  while (winch_fd >= 0 && read(winch_fd, &si, sizeof si) == static_cast<ssize_t>(sizeof si)) {
    switch (si.ssi_signo) {
      case SIGWINCH: resized = true; break;
      case SIGINT: interrupted = true; break;
      default: terminated_by = static_cast<int>(si.ssi_signo); break;
    }
  }
  if (resized) {
    QuerySize();
    force_redraw = true;
  }
}

void TerminalFrontend::Impl::Decode() {
  if (input.empty()) return;
  const bool quiet =
      input_closed || SteadyClock::now() - input_time >= std::chrono::milliseconds(options.escape_delay_ms);
  const DecodeResult r = DecodeTermInput(input, quiet);
  input.erase(0, r.consumed);
  for (const TermEvent& e : r.events) {
    switch (e.kind) {
      case TermEvent::Kind::kKey:
        person_keys.push_back(e.key);
        break;
      case TermEvent::Kind::kRedraw:
        force_redraw = true;
        break;
      case TermEvent::Kind::kDeviceAttributes:
        sixel_reported = e.sixel;
        break;
    }
  }
}

void TerminalFrontend::Impl::Wait(int timeout_ms) {
  if (!input.empty()) {
    // An unfinished sequence: wake when the escape delay is over.
    const auto waited = SteadyClock::now() - input_time;
    const auto left = std::chrono::milliseconds(options.escape_delay_ms) - waited;
    const int left_ms = static_cast<int>(std::max<long long>(
        0, std::chrono::duration_cast<std::chrono::milliseconds>(left).count() + 1));
    timeout_ms = timeout_ms < 0 ? left_ms : std::min(timeout_ms, left_ms);
  }
  pollfd fds[2];
  nfds_t n = 0;
  if (!input_closed) fds[n++] = pollfd{in_fd, POLLIN, 0};
  if (winch_fd >= 0) fds[n++] = pollfd{winch_fd, POLLIN, 0};
  poll(fds, n, timeout_ms);  // EINTR: just look again
}

void TerminalFrontend::Impl::Deliver(platform::Keyboard& keyboard) {
  // The keys decoded from the terminal's input go into the type-ahead as
  // far as it has room (the rest wait in the terminal's input, nothing is
  // lost); the keyboard gets the script's keys first, then the person's,
  // one at a time, and none while the screen cannot be seen.
  while (!person_keys.empty() && typed.Type(person_keys.front())) person_keys.pop_front();
  typed.Deliver(keyboard, feeder, !fits());
}

void TerminalFrontend::Impl::Throttle(const platform::Screen& screen) {
  const auto now = SteadyClock::now();
  const bool rapid = now - last_poll < kRapidPoll;
  idle_polls = (rapid && screen.generation() == last_poll_generation) ? idle_polls + 1 : 0;
  if (idle_polls > kIdlePolls) Wait(kIdleWaitMs);
  last_poll = SteadyClock::now();
  last_poll_generation = screen.generation();
}

// A request to end (SIGTERM, SIGHUP) ends the program at once, through its
// End Program: nobody may be there to answer a question.  Ctrl+C is the
// person closing the program: asked first when data would be lost.
void TerminalFrontend::Impl::HandleSignals(platform::VirtualPC& pc) {
  if (terminated_by) throw platform::CloseRequested{128 + terminated_by};
  if (!interrupted) return;
  interrupted = false;
  if (pc.close_loses_data() && !AskToEnd(pc)) return;
  throw platform::CloseRequested{};
}

// The question over the program's screen; true to end.  Enter or Y ends,
// Esc or N goes on; keys typed meanwhile answer it and go no further.
bool TerminalFrontend::Impl::AskToEnd(platform::VirtualPC& pc) {
  std::string name = options.program;
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<std::string> lines = {"Profile lines are loaded and will be lost.", "End " + name + "?", "",
                                          "Enter: end          Esc: go on"};
  auto show = [&] {
    Show(pc.screen(), true);
    if (!fits()) return;  // the "make it larger" message stays
    std::size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    const int w = static_cast<int>(width) + 4;
    const int h = static_cast<int>(lines.size()) + 2;
    const int top = std::max(0, (rows - h) / 2);
    const int left = std::max(0, (cols - w) / 2);
    const CellLook look = LookFor(15, 1, false, depth);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        wchar_t ch = L' ';
        const int line = y - 1;
        const int col = x - 2;
        if (line >= 0 && line < static_cast<int>(lines.size()) && col >= 0 &&
            col < static_cast<int>(lines[static_cast<std::size_t>(line)].size())) {
          ch = static_cast<wchar_t>(lines[static_cast<std::size_t>(line)][static_cast<std::size_t>(col)]);
        }
        PutCell(top + y, left + x, ch, look);
      }
    }
    SetCursor(false);
    wrefresh(stdscr);
  };
  show();
  // Keys typed before the question stay for the program.
  const std::size_t earlier = person_keys.size();
  for (;;) {
    Wait(-1);
    Collect();
    if (terminated_by) throw platform::CloseRequested{128 + terminated_by};
    if (interrupted) return true;  // asked again while asking: the person means it
    if (input_closed) return true;
    while (person_keys.size() > earlier) {
      const platform::Key key = person_keys[earlier];
      person_keys.erase(person_keys.begin() + static_cast<std::ptrdiff_t>(earlier));
      if (key.is(platform::kEnter) || key.upper() == 'Y') return true;
      if (key.is(platform::kEsc) || key.upper() == 'N') {
        force_redraw = true;
        return false;
      }
    }
    if (force_redraw) show();
  }
}

// ---------------------------------------------------------------- output

void TerminalFrontend::Impl::WriteOut(std::string_view bytes) {
  if (out_file) std::fflush(out_file);
  WriteAll(out_file ? fileno(out_file) : out_fd, bytes);
}

void TerminalFrontend::Impl::SetCursor(bool on) {
  if (on == cursor_on) return;
  curs_set(on ? 1 : 0);
  cursor_on = on;
}

void TerminalFrontend::Impl::PutCell(int y, int x, wchar_t ch, const CellLook& look) {
  attr_t a = A_NORMAL;
  if (look.bold) a |= A_BOLD;
  if (look.blink) a |= A_BLINK;
  if (look.reverse) a |= A_REVERSE;
  const wchar_t text[2] = {ch, L'\0'};
  cchar_t cc;
  setcchar(&cc, text, a, static_cast<short>(look.pair), nullptr);
  mvwadd_wch(stdscr, y, x, &cc);  // ERR in the bottom-right cell, which is still drawn
}

TerminalFrontend::Impl::Shown TerminalFrontend::Impl::GraphicsPath() const {
  switch (options.graphics) {
    case GraphicsChoice::kSixel:
      return Shown::kSixel;
    case GraphicsChoice::kKitty:
      return Shown::kKitty;
    case GraphicsChoice::kAuto:
      if (kitty_possible) return Shown::kKitty;
      // Sixels are drawn at the cell size, which must be known.
      if (sixel_reported && cell_px_w > 0 && cell_px_h > 0) return Shown::kSixel;
      return Shown::kMosaic;
    default:
      return Shown::kMosaic;
  }
}

MosaicSymbols TerminalFrontend::Impl::Symbols() const {
  switch (options.graphics) {
    case GraphicsChoice::kSextant:
      return MosaicSymbols::kSextant;
    case GraphicsChoice::kBraille:
      return MosaicSymbols::kBraille;
    default:
      return MosaicSymbols::kBlock;
  }
}

void TerminalFrontend::Impl::Show(const platform::Screen& screen, bool force) {
  set_term(this->screen);
  if (!fits()) {
    if (!showing_small || force_redraw || force) DrawSmallMessage();
    return;
  }
  bool full = force_redraw || showing_small || screen.mode() != shown_mode;
  if (!full && !force && screen.generation() == shown_generation) return;
  if (full) {
    if (kitty_on_screen) {
      WriteOut(kKittyDeleteAll);
      kitty_on_screen = false;
    }
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  if (screen.graphics()) {
    DrawGraphics(screen, full);
  } else {
    DrawText(screen);
  }
  shown_generation = screen.generation();
  shown_mode = screen.mode();
  showing_small = false;
  force_redraw = false;
  last_present = SteadyClock::now();
}

void TerminalFrontend::Impl::DrawText(const platform::Screen& screen) {
  const Rect area = TextArea(cols, rows);
  const std::vector<platform::Cell> cells = screen.VisibleCells();
  for (int r = 0; r < platform::kTextRows; ++r) {
    for (int c = 0; c < platform::kTextCols; ++c) {
      const platform::Cell& cell = cells[static_cast<std::size_t>(r) * platform::kTextCols + c];
      PutCell(area.y + r, area.x + c, glyphs[cell.ch],
              LookFor(cell.attr & 0x0F, (cell.attr >> 4) & 0x07, (cell.attr & 0x80) != 0, depth));
    }
  }
  if (screen.cursor_visible()) {
    wmove(stdscr, area.y + screen.visible_cursor_row() - 1, area.x + screen.visible_cursor_col() - 1);
    SetCursor(true);
  } else {
    SetCursor(false);
  }
  wrefresh(stdscr);
}

void TerminalFrontend::Impl::DrawGraphics(const platform::Screen& screen, bool full) {
  const double aspect = cell_px_w > 0 && cell_px_h > 0 ? static_cast<double>(cell_px_h) / cell_px_w : 2.0;
  Rect area = GraphicsArea(cols, rows, aspect);
  const IndexedPicture picture = PictureOf(screen);
  SetCursor(false);
  const Shown path = GraphicsPath();

  if (path == Shown::kSixel || path == Shown::kKitty) {
    // An image reaching the last row would scroll the screen.
    if (area.y + area.h >= rows) area.h = std::max(1, rows - 1 - area.y);
    if (full) wrefresh(stdscr);  // the cleared screen first
    std::unique_ptr<ImageEncoder>& encoder = path == Shown::kSixel ? sixel : kitty;
    if (!encoder) encoder = std::make_unique<ImageEncoder>(path == Shown::kSixel ? ImageProtocol::kSixel
                                                                                 : ImageProtocol::kKitty);
    std::string out;
    if (path == Shown::kKitty && kitty_on_screen) out += kKittyDeleteAll;
    out += CursorTo(area.y, area.x);
    out += encoder->Encode(picture, area.w, area.h, cell_px_w > 0 ? cell_px_w : 10, cell_px_h > 0 ? cell_px_h : 20);
    int cy = 0;
    int cx = 0;
    getyx(curscr, cy, cx);
    out += CursorTo(cy, cx);  // where curses thinks the cursor is
    WriteOut(out);
    kitty_on_screen = path == Shown::kKitty;
    return;
  }

  if (!mosaic) mosaic = std::make_unique<Mosaic>(Symbols(), depth);
  const std::vector<MosaicCell>& cells = mosaic->Render(picture, area.w, area.h);
  for (int y = 0; y < area.h; ++y) {
    for (int x = 0; x < area.w; ++x) {
      const MosaicCell& m = cells[static_cast<std::size_t>(y) * area.w + x];
      const wchar_t ch = wcwidth(static_cast<wchar_t>(m.ch)) == 1 ? static_cast<wchar_t>(m.ch) : L' ';
      PutCell(area.y + y, area.x + x, ch, MosaicLook(m.fg, m.bg, depth));
    }
  }
  // A mosaic cell is too coarse for the 8x8 characters the program writes
  // on the graphics screen: they are laid over it as characters, a run of
  // words (characters with gaps of at most three blanks; the grid cannot
  // tell a written blank from none) at a time, starting over the run's first
  // pixels and blank up to its last (on an area wider than 80 columns the
  // characters stay together).  Where rows of the grid share a terminal row,
  // runs are laid in the order of their rows' rank and a run that would
  // cover part of one laid before is left out whole, so that what shows is
  // whole words, never a mix of two lines.
  const std::vector<platform::Cell>& text = screen.graphics_text();
  const int text_rows = screen.text_rows();
  constexpr int kLongestGap = 3;
  auto blank = [](const platform::Cell& cell) { return cell.ch == ' ' || cell.ch == 0; };
  struct Run {
    int rank, row, first, last;  // columns first..last of the grid row
  };
  std::vector<Run> runs;
  for (int r = 0; r < text_rows; ++r) {
    const platform::Cell* row = &text[static_cast<std::size_t>(r) * platform::kTextCols];
    for (int c = 0; c < platform::kTextCols; ++c) {
      if (blank(row[c])) continue;
      if (!runs.empty() && runs.back().row == r && c - runs.back().last - 1 <= kLongestGap) {
        runs.back().last = c;
      } else {
        runs.push_back(Run{OverlayRank(r, text_rows, area), r, c, c});
      }
    }
  }
  std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.rank < b.rank; });
  overlay_taken.assign(static_cast<std::size_t>(area.w) * area.h, false);
  for (const Run& run : runs) {
    const auto [x0, y] = OverlayCell(run.row, run.first, text_rows, area);
    const int end = run.last + 1 < platform::kTextCols ? OverlayCell(run.row, run.last + 1, text_rows, area).first
                                                       : area.w;
    const int x1 = std::max(end, x0 + run.last - run.first + 1);  // one past the run's cells
    if (x1 > area.w) continue;
    bool free = true;
    for (int x = x0; x < x1 && free; ++x) free = !overlay_taken[static_cast<std::size_t>(y) * area.w + x];
    if (!free) continue;
    const platform::Cell* row = &text[static_cast<std::size_t>(run.row) * platform::kTextCols];
    for (int x = x0; x < x1; ++x) {
      overlay_taken[static_cast<std::size_t>(y) * area.w + x] = true;
      const int c = run.first + (x - x0);
      if (c > run.last || blank(row[c])) {
        PutCell(area.y + y, area.x + x, L' ', LookFor(0, 0, false, depth));
      } else {
        PutCell(area.y + y, area.x + x, glyphs[row[c].ch],
                LookFor(row[c].attr & 0x0F, 0, (row[c].attr & 0x80) != 0, depth));
      }
    }
  }
  wrefresh(stdscr);
}

void TerminalFrontend::Impl::DrawSmallMessage() {
  if (kitty_on_screen) {
    WriteOut(kKittyDeleteAll);
    kitty_on_screen = false;
  }
  std::string name = options.program;
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  const std::vector<std::string> paragraphs = {
      name + " needs a terminal of at least 80 x 25 characters.",
      "This one has " + std::to_string(cols) + " x " + std::to_string(rows) + ": please make it larger.",
      "Ctrl+C ends the program.",
  };
  // Word-wrapped to the width there is.
  std::vector<std::string> lines;
  const std::size_t width = static_cast<std::size_t>(std::max(1, cols));
  for (const std::string& p : paragraphs) {
    std::string line;
    std::size_t i = 0;
    while (i < p.size()) {
      std::size_t j = p.find(' ', i);
      if (j == std::string::npos) j = p.size();
      std::string word = p.substr(i, j - i);
      i = j + 1;
      while (word.size() > width) {
        if (!line.empty()) lines.push_back(line), line.clear();
        lines.push_back(word.substr(0, width));
        word.erase(0, width);
      }
      if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(line), line.clear();
      if (!line.empty()) line += ' ';
      line += word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  werase(stdscr);
  clearok(curscr, TRUE);
  const CellLook look = LookFor(15, 0, false, depth);
  const int top = std::max(0, (rows - static_cast<int>(lines.size())) / 2);
  for (std::size_t k = 0; k < lines.size() && top + static_cast<int>(k) < rows; ++k) {
    const int left = std::max(0, (cols - static_cast<int>(lines[k].size())) / 2);
    for (std::size_t c = 0; c < lines[k].size() && left + static_cast<int>(c) < cols; ++c) {
      PutCell(top + static_cast<int>(k), left + static_cast<int>(c), static_cast<wchar_t>(lines[k][c]), look);
    }
  }
  SetCursor(false);
  wrefresh(stdscr);
  showing_small = true;
  force_redraw = false;
  shown_mode = -1;
}

// ---------------------------------------------------------------- the front end

TerminalFrontend::TerminalFrontend(int in_fd, int out_fd, std::vector<platform::Key> script, TerminalOptions options)
    : impl_(std::make_unique<Impl>(in_fd, out_fd, std::move(script), std::move(options))) {
  impl_->Open();  // on failure impl_ goes, and with it whatever Open did
}

TerminalFrontend::~TerminalFrontend() = default;

const ScriptFeeder& TerminalFrontend::feeder() const { return impl_->feeder; }

platform::SoundSink* TerminalFrontend::sound() {
  if (impl_->audio) return impl_->audio.get();
  return &impl_->bell;
}

void TerminalFrontend::Present(const platform::VirtualPC& pc) { impl_->Show(pc.screen(), true); }

std::string TerminalFrontend::graphics_name() const {
  switch (impl_->GraphicsPath()) {
    case Impl::Shown::kSixel:
      return "sixel";
    case Impl::Shown::kKitty:
      return "kitty";
    case Impl::Shown::kMosaic:
      break;
  }
  switch (impl_->Symbols()) {
    case MosaicSymbols::kSextant:
      return "sextant";
    case MosaicSymbols::kBraille:
      return "braille";
    case MosaicSymbols::kBlock:
      break;
  }
  return "block";
}

void TerminalFrontend::Pump(platform::VirtualPC& pc, bool block) {
  Impl& s = *impl_;
  platform::Keyboard& keyboard = pc.keyboard();
  if (!block) s.Throttle(pc.screen());
  s.Collect();
  s.HandleSignals(pc);
  for (;;) {
    s.Deliver(keyboard);
    if (!block) {
      // A polling program: its screen at most once a frame.
      if (s.force_redraw || SteadyClock::now() - s.last_present >= kFrameInterval) s.Show(pc.screen(), false);
      return;
    }
    if (!keyboard.empty()) return;
    s.Show(pc.screen(), false);
    if (s.input_closed && s.feeder.done() && s.person_keys.empty() && s.typed.empty() &&
        s.input.empty()) {
      // Nobody can type any more (the terminal went away): the program
      // ends as it does when its window is closed.
      throw platform::CloseRequested{};
    }
    s.Wait(-1);
    s.Collect();
    s.HandleSignals(pc);
  }
}

std::unique_ptr<ScriptedFrontend> MakeTerminalFrontendOn(int in_fd, int out_fd, std::vector<platform::Key> script,
                                                         TerminalOptions options, std::string& error) {
  if (!isatty(in_fd) || !isatty(out_fd)) {
    error =
        "the terminal front end needs a terminal on standard input and output "
        "(for a run without one: --frontend headless --keys FILE)";
    return nullptr;
  }
  try {
    return std::make_unique<TerminalFrontend>(in_fd, out_fd, std::move(script), std::move(options));
  } catch (const std::exception& e) {
    error = std::string("cannot use the terminal: ") + e.what();
    return nullptr;
  }
}

}  // namespace frontend::term

namespace frontend {

std::unique_ptr<ScriptedFrontend> MakeTerminalFrontend(FrontendSetup setup, std::string& error) {
  term::TerminalOptions options;
  if (!setup.title.empty()) options.program = setup.title;
  if (!term::TerminalOptionsFromEnvironment(options, error)) return nullptr;
  return term::MakeTerminalFrontendOn(STDIN_FILENO, STDOUT_FILENO, std::move(setup.script), std::move(options),
                                      error);
}

}  // namespace frontend
