// The window front end: time to show one frame (text screen, 640x480
// graphics) and from a key event to the frame that shows what it did.
//
// BM_PlotKeyToFrame: the plot screen of a full store (60 lines of 100
// points, both components, 20 panels, grid lines both ways) in the window.
// The program runs its own plot screen; the driver types, as SDL key events
// through the window's event path, F3 (the edit mode's line choice, not
// timed) and then Esc, which takes the program back to the plot screen
// and its full redraw; the time runs from the Esc event to the moment the
// frame showing the new plot has been presented, at the program's next key
// wait (as the window shows a changed screen before it sleeps).  Counters:
// of_60Hz, that time as a share of one 60 Hz refresh; x_present, the same
// against its floor, the window presenting that picture once more, timed
// right after it in the same run.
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
#include "korvel/korvel_state.h"
#include "platform/pc.h"
#include "plot/plot_screen.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "shell/startup.h"
#include "store/survey_store.h"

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

// 60 lines of 100 readings every 5 stations, three lines a name (modes V
// and H, orientations 1 and 2): 20 panels.
void FillFullStore(korvel::Korvel& k, plot::PlotState& st) {
  k.display.screen_mode = 12;
  shell::SetGraphicsSettings(k, 12);
  for (int i = 0; i < 8; ++i)
    k.ProfileColour[static_cast<size_t>(i + 1)] = korvel::kIniDefaultColours[static_cast<size_t>(i)];
  store::SurveyStore& s = *k.store;
  store::ResetStore(s);
  constexpr int kLines = 60, kPoints = 100, kPerName = 3;
  for (int line = 1; line <= kLines; ++line) {
    store::ProfileLine& l = s.Line[line];
    l.LineName = "L" + std::to_string((line - 1) / kPerName);
    l.LineComponent = 'B';
    l.LineMode = line % 2 ? 'V' : 'H';
    l.LineOrient = line % 3 ? '1' : '2';
    l.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
    for (int i = 0; i < kPoints; ++i) {
      const float station = 5.0f * static_cast<float>(i);
      store::AppendLoadedPoint(s, line, station, 20.0f + static_cast<float>((i * 7 + line) % 13),
                               1.0f + 0.1f * static_cast<float>((i * 3 + line) % 17), i % 25 == 0 ? 3 : 0);
    }
    l.LinePointRange[2] = s.PointCount;
    s.LineCount = static_cast<int16_t>(line);
  }
  plot::SetEntryDefaults(s, st);
  s.GridLines = 'B';
}

struct StopRun {};

// Stands between the program and the window: at each of the program's key
// waits it has the window present the screen (what the window's own wait
// does first), takes the time, and types the next key as an SDL event
// before handing the wait to the window.
class KeyToFrameDriver : public platform::Frontend {
 public:
  KeyToFrameDriver(WindowFrontend& window, benchmark::State& state) : window_(window), state_(state) {}

  void Pump(platform::VirtualPC& pc, bool block) override {
    if (!block || !pc.keyboard().empty()) {
      window_.Pump(pc, block);
      return;
    }
    window_.Present(pc.screen());
    if (on_plot_) {
      // Back on the plot screen: the frame of its redraw is up.
      if (timing_) {
        const auto shown = SteadyClock::now();
        const double seconds = std::chrono::duration<double>(shown - start_).count();
        state_.SetIterationTime(seconds);
        total_ += seconds;
        ++redraws_;
        // The floor: the window showing the same picture once more.
        window_.Present(pc.screen());
        present_total_ += std::chrono::duration<double>(SteadyClock::now() - shown).count();
      }
      if (!state_.KeepRunning()) throw StopRun{};
      Type(SDLK_F3);
      timing_ = false;
    } else {
      // The edit mode asks for a line: Esc goes back to the plot.
      start_ = SteadyClock::now();
      Type(SDLK_ESCAPE);
      timing_ = true;
    }
    on_plot_ = !on_plot_;
    window_.Pump(pc, true);
  }
  platform::SoundSink* sound() override { return window_.sound(); }

  double total() const { return total_; }
  double present_total() const { return present_total_; }
  int redraws() const { return redraws_; }

 private:
  static void Type(SDL_Keycode sym) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
  }

  WindowFrontend& window_;
  benchmark::State& state_;
  bool on_plot_ = true;
  bool timing_ = false;
  SteadyClock::time_point start_;
  double total_ = 0;
  double present_total_ = 0;
  int redraws_ = 0;
};

void BM_PlotKeyToFrame(benchmark::State& state) {
  std::unique_ptr<WindowFrontend> fe = OpenWindow(state);
  if (!fe) return;
  platform::VirtualPC pc{platform::Adapter::kVga, std::make_unique<platform::VirtualClock>()};
  korvel::Korvel k{pc};
  plot::PlotState st;
  FillFullStore(k, st);
  KeyToFrameDriver driver(*fe, state);
  pc.set_frontend(&driver);
  try {
    plot::GoToPlot(k, st);
    state.SkipWithError("the plot screen ended before the run did");
  } catch (const StopRun&) {
  }

  pc.set_frontend(nullptr);
  if (driver.redraws() > 0) {
    state.counters["of_60Hz"] = driver.total() / driver.redraws() / kRefreshSeconds;
    state.counters["x_present"] = driver.total() / driver.present_total();
  }
}

BENCHMARK(BM_PresentTextFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PresentGraphicsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeyToFrame)->Unit(benchmark::kMillisecond);
// A fixed count: the run is driven from inside the program's key waits, and
// repetitions must agree on it.
BENCHMARK(BM_PlotKeyToFrame)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
