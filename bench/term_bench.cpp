// The terminal front end: time to present one frame (the text screen, a
// 640x480 graphics screen as mosaic or image) into a pseudo-terminal, and
// from a key arriving on the terminal to the frame that shows what it did.
//
// The pseudo-terminal's other side is read by a thread that throws the
// bytes away, as a fast terminal would.  Each benchmark also reports its time
// as a share of one 60 Hz refresh (16.7 ms) in the counter "of_60Hz": well
// below 1 is the aim.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pthread.h>
#include <pty.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "frontend/term/term_frontend.h"
#include "platform/pc.h"

namespace {

using frontend::term::GraphicsChoice;
using frontend::term::TerminalFrontend;
using frontend::term::TerminalOptions;
using SteadyClock = std::chrono::steady_clock;

constexpr double kRefreshSeconds = 1.0 / 60.0;

// A pseudo-terminal of cols x rows whose output is drained and dropped.
class Pty {
 public:
  Pty(int cols, int rows) {
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(cols);
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_xpixel = static_cast<unsigned short>(cols * 10);
    ws.ws_ypixel = static_cast<unsigned short>(rows * 20);
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
    if (ok_) reader_ = std::thread([this] { Drain(); });
  }
  ~Pty() {
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (ok_) {
      close(master_);
      close(slave_);
    }
  }
  bool ok() const { return ok_; }
  int slave() const { return slave_; }
  void Type(const char* bytes, std::size_t n) {
    if (write(master_, bytes, n) < 0) stop_ = true;
  }

 private:
  void Drain() {
    sigset_t winch;
    sigemptyset(&winch);
    sigaddset(&winch, SIGWINCH);
    pthread_sigmask(SIG_BLOCK, &winch, nullptr);
    char buf[1 << 16];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) < 0) break;
    }
  }
  int master_ = -1;
  int slave_ = -1;
  bool ok_ = false;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

std::unique_ptr<TerminalFrontend> Open(benchmark::State& state, Pty& pty, GraphicsChoice graphics) {
  if (!pty.ok()) {
    state.SkipWithError("no pseudo-terminal");
    return nullptr;
  }
  TerminalOptions options;
  options.term_type = "xterm-256color";
  options.open_audio = false;
  options.guard = false;
  options.graphics = graphics;
  try {
    return std::make_unique<TerminalFrontend>(pty.slave(), pty.slave(), std::vector<platform::Key>{}, options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

// Rows of characters in changing colours; `shift` moves them on.
void FillText(platform::Screen& s, int shift) {
  for (int row = 1; row <= platform::kTextRows; ++row) {
    s.SetColour((row + shift) % 16, (row + shift) % 8);
    s.Locate(row, 1);
    std::string line;
    for (int col = 0; col < platform::kTextCols; ++col) line += static_cast<char>(33 + (row * 7 + col + shift) % 200);
    s.Print(line);
  }
}

// Something like a plot: curves, axes, labels.
void FillGraphics(platform::Screen& s, int shift) {
  s.SetMode(12);
  s.Clear();
  for (int i = 0; i < 480; i += 6) s.Line(0, i, 639, (479 - i + shift) % 480, 1 + (i / 6) % 15);
  for (int c = 0; c < 16; ++c) s.Box(c * 40, 420, c * 40 + 39, 479, c, true);
  s.Locate(1, 1);
  s.Print("F1 Help  F2 Edit  F3 Geometry  F4 Stations  F10 Quit");
}

void Report(benchmark::State& state, double seconds) {
  if (state.iterations() == 0) return;
  state.counters["of_60Hz"] = seconds / static_cast<double>(state.iterations()) / kRefreshSeconds;
}

// One text frame: Arg 0 the whole screen changes, Arg 1 a menu's highlight
// moves (two rows).
void BM_TermTextFrame(benchmark::State& state) {
  Pty pty(80, 25);
  auto fe = Open(state, pty, GraphicsChoice::kAuto);
  if (!fe) return;
  platform::VirtualPC pc;
  FillText(pc.screen(), 0);
  fe->Present(pc);
  int shift = 0;
  double seconds = 0;
  for (auto _ : state) {
    ++shift;
    if (state.range(0) == 0) {
      FillText(pc.screen(), shift);
    } else {
      for (int row : {shift % 20 + 2, (shift + 1) % 20 + 2}) {
        pc.screen().SetColour(row == shift % 20 + 2 ? 7 : 0, row == shift % 20 + 2 ? 0 : 7);
        pc.screen().Locate(row, 6);
        pc.screen().Print("Enter Data Files                    ");
      }
    }
    const auto start = SteadyClock::now();
    fe->Present(pc);
    seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  Report(state, seconds);
}
BENCHMARK(BM_TermTextFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One 640x480 graphics frame, on an 80x25 and on a 160x50 terminal, in each
// way a terminal can be given pictures.
void BM_TermGraphicsFrame(benchmark::State& state) {
  const auto graphics = static_cast<GraphicsChoice>(state.range(0));
  const int cols = static_cast<int>(state.range(1));
  Pty pty(cols, cols * 25 / 80);
  auto fe = Open(state, pty, graphics);
  if (!fe) return;
  state.SetLabel(fe->graphics_name() + " " + std::to_string(cols) + " columns");
  platform::VirtualPC pc;
  int shift = 0;
  double seconds = 0;
  for (auto _ : state) {
    FillGraphics(pc.screen(), shift += 7);
    const auto start = SteadyClock::now();
    fe->Present(pc);
    seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  Report(state, seconds);
}
BENCHMARK(BM_TermGraphicsFrame)
    ->ArgsProduct({{static_cast<long>(GraphicsChoice::kBlock), static_cast<long>(GraphicsChoice::kSextant),
                    static_cast<long>(GraphicsChoice::kBraille), static_cast<long>(GraphicsChoice::kSixel),
                    static_cast<long>(GraphicsChoice::kKitty)},
                   {80, 160}})
    ->Unit(benchmark::kMillisecond);

// From the bytes of a key arriving (Down, as CSI B) to the frame showing the
// moved highlight written to the terminal: reading, decoding, the program's
// reaction, drawing.
void BM_TermKeyToFrame(benchmark::State& state) {
  Pty pty(80, 25);
  auto fe = Open(state, pty, GraphicsChoice::kAuto);
  if (!fe) return;
  platform::VirtualPC pc;
  FillText(pc.screen(), 0);
  fe->Present(pc);
  int highlighted = 2;
  double seconds = 0;
  for (auto _ : state) {
    const auto start = SteadyClock::now();
    pty.Type("\x1b[B", 3);
    platform::Key key;
    while (!pc.keyboard().Take(key)) fe->Pump(pc, true);
    // The program's part: the menu highlight moves down a row.
    pc.screen().SetColour(7, 0);
    pc.screen().Locate(highlighted, 6);
    pc.screen().Print("Enter Data Files");
    highlighted = highlighted % 20 + 2;
    pc.screen().SetColour(0, 7);
    pc.screen().Locate(highlighted, 6);
    pc.screen().Print("Enter Data Files");
    fe->Present(pc);
    seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  Report(state, seconds);
}
BENCHMARK(BM_TermKeyToFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
