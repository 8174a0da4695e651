// Benchmarks of the screen plot.
//
//   BM_FullRedraw/P   the plot screen's full redraw (text mode, graphics mode
//                     12 again, every panel with its curves, axes, labels and
//                     grid lines, the function-key bar) with a full store: 60
//                     lines of 100 points (6000), both components, in P
//                     panels (20: three lines a name; 60: one).  Target:
//                     under 2 ms.
//   BM_BuildPanels/P  the assignment of those 60 lines to P panels.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/pc.h"
#include "plot/plot_screen.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "korvel/korvel_state.h"
#include "shell/startup.h"
#include "store/survey_store.h"

namespace {

constexpr int kLines = 60;
constexpr int kPointsPerLine = 100;

struct Program {
  platform::VirtualPC pc{platform::Adapter::kVga, std::make_unique<platform::VirtualClock>()};
  korvel::Korvel k{pc};
  plot::PlotState st;
};

// 60 lines of 100 readings every 5 stations; with 20 panels three lines
// share a name (modes V and H, orientations 1 and 2).
std::unique_ptr<Program> FullStore(int panels) {
  auto p = std::make_unique<Program>();
  korvel::Korvel& k = p->k;
  k.display.screen_mode = 12;
  shell::SetGraphicsSettings(k, 12);
  for (int i = 0; i < 8; ++i)
    k.ProfileColour[static_cast<size_t>(i + 1)] = korvel::kIniDefaultColours[static_cast<size_t>(i)];
  store::SurveyStore& s = *k.store;
  store::ResetStore(s);
  const int per_name = kLines / panels;
  for (int line = 1; line <= kLines; ++line) {
    store::ProfileLine& l = s.Line[line];
    l.LineName = "L" + std::to_string((line - 1) / per_name);
    l.LineComponent = 'B';
    l.LineMode = line % 2 ? 'V' : 'H';
    l.LineOrient = line % 3 ? '1' : '2';
    l.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
    for (int i = 0; i < kPointsPerLine; ++i) {
      const float station = 5.0f * static_cast<float>(i);
      const int16_t flag = i % 25 == 0 ? 3 : 0;
      store::AppendLoadedPoint(s, line, station, 20.0f + static_cast<float>((i * 7 + line) % 13),
                               1.0f + 0.1f * static_cast<float>((i * 3 + line) % 17), flag);
    }
    l.LinePointRange[2] = s.PointCount;
    s.LineCount = static_cast<int16_t>(line);
  }
  plot::SetEntryDefaults(s, p->st);
  s.GridLines = 'B';
  return p;
}

void BM_FullRedraw(benchmark::State& state) {
  const auto p = FullStore(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    plot::EnterGraphics(p->k);
    plot::DrawPlotScreen(p->k, p->st);
    benchmark::DoNotOptimize(p->pc.screen().framebuffer().data());
  }
}
BENCHMARK(BM_FullRedraw)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

void BM_BuildPanels(benchmark::State& state) {
  const auto p = FullStore(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    plot::BuildPanels(*p->k.store);
    benchmark::DoNotOptimize(p->k.store->PanelCount);
  }
}
BENCHMARK(BM_BuildPanels)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
