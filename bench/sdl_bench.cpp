// The window front end: time to show one frame (text screen, 640x480
// graphics) and from a key event to the frame that shows what it did.
//
// Runs on the X server named by DISPLAY (xvfb-run -a -s "-screen 0
// 1024x768x24" build/bench/bench_sdl_bench), else on SDL's offscreen video
// driver.  Each benchmark also reports its time as a share of one 60 Hz
// refresh (16.7 ms) in the counter "of_60Hz": well below 1 is the aim.
#include <benchmark/benchmark.h>
#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "frontend/sdl/sdl_window.h"
#include "platform/pc.h"

namespace {

using frontend::WindowFrontend;
using SteadyClock = std::chrono::steady_clock;

constexpr double kRefreshSeconds = 1.0 / 60.0;

std::unique_ptr<WindowFrontend> OpenWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  SDL_SetHint(SDL_HINT_VIDEODRIVER, display && *display ? "x11" : "offscreen");
  frontend::WindowOptions options;
  options.sound = false;
  options.scale = 1;
  std::string error;
  std::unique_ptr<WindowFrontend> fe = WindowFrontend::Open(options, error);
  if (!fe) state.SkipWithError(error.c_str());
  return fe;
}

void FillText(platform::Screen& s) {
  for (int row = 1; row <= platform::kTextRows; ++row) {
    s.SetColour(row % 16, row % 8);
    s.Locate(row, 1);
    std::string line;
    for (int col = 0; col < platform::kTextCols; ++col) line += static_cast<char>(33 + (row * 7 + col) % 200);
    s.Print(line);
  }
}

void FillGraphics(platform::Screen& s) {
  s.SetMode(12);
  for (int i = 0; i < 480; i += 4) s.Line(0, i, 639, 479 - i, i % 16);
  for (int c = 0; c < 16; ++c) s.Box(c * 40, 400, c * 40 + 39, 479, c, true);
}

void Report(benchmark::State& state, double seconds) {
  if (state.iterations() == 0) return;
  state.counters["of_60Hz"] = seconds / static_cast<double>(state.iterations()) / kRefreshSeconds;
}

// Paint, upload and present the whole screen; the screen changes every
// frame so that nothing could be skipped.
void PresentFrame(benchmark::State& state, bool graphics) {
  std::unique_ptr<WindowFrontend> fe = OpenWindow(state);
  if (!fe) return;
  platform::VirtualPC pc;
  if (graphics) {
    FillGraphics(pc.screen());
  } else {
    FillText(pc.screen());
  }
  double seconds = 0;
  int n = 0;
  for (auto _ : state) {
    pc.screen().PSet(n % 640, 0, n % 16);
    pc.screen().Locate(1, 1 + n % 80);
    pc.screen().Print("#");
    ++n;
    const auto start = SteadyClock::now();
    fe->Present(pc.screen());
    seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  Report(state, seconds);
}

void BM_PresentTextFrame(benchmark::State& state) { PresentFrame(state, false); }
void BM_PresentGraphicsFrame(benchmark::State& state) { PresentFrame(state, true); }

// A key event in SDL's queue -> the program's key wait returns it -> the
// program writes the character -> the frame showing it is presented (as the
// program's next wait does before it sleeps).
void BM_KeyToFrame(benchmark::State& state) {
  std::unique_ptr<WindowFrontend> fe = OpenWindow(state);
  if (!fe) return;
  platform::VirtualPC pc;
  pc.set_frontend(fe.get());
  FillText(pc.screen());
  fe->Present(pc.screen());
  double seconds = 0;
  for (auto _ : state) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.text[0] = 'k';
    const auto start = SteadyClock::now();
    SDL_PushEvent(&e);
    const std::string key = pc.WaitKey().text();
    pc.screen().Print(key);
    fe->Present(pc.screen());
    seconds += std::chrono::duration<double>(SteadyClock::now() - start).count();
  }
  Report(state, seconds);
  pc.set_frontend(nullptr);
}

BENCHMARK(BM_PresentTextFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentGraphicsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
