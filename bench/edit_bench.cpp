// Benchmarks of the edit mode.
//
//   BM_CursorStep     one cursor step along the longest curve of a full
//                     store (6000 points; the curve holds 3050 of them): the
//                     block under the cursor put back, the next one saved
//                     and the sprite drawn, the status line rewritten.
//                     Target: under 0.5 ms.
//   BM_ValueChange    one Up or Down on that curve with the value window
//                     open: the segments to the neighbours erased and drawn
//                     again, the window's values rewritten.  Target: under
//                     0.5 ms.
//   BM_Spline         the Akima spline through 200 tags evaluated at every
//                     point of a 6000-point line.  Target: under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/pc.h"
#include "plot/curve_editor.h"
#include "plot/plot_screen.h"
#include "plot/plot_settings.h"
#include "plot/plot_state.h"
#include "plot/spline.h"
#include "korvel/korvel_state.h"
#include "shell/startup.h"
#include "store/survey_store.h"

namespace {

constexpr int kLongest = 3050;
constexpr int kOthers = 59;
constexpr int kOtherPoints = 50;

struct Program {
  platform::VirtualPC pc{platform::Adapter::kVga, std::make_unique<platform::VirtualClock>()};
  korvel::Korvel k{pc};
  plot::PlotState st;
};

void AddLine(store::SurveyStore& s, int line, int points) {
  store::ProfileLine& l = s.Line[line];
  l.LineName = "L" + std::to_string(line % 20);
  l.LineComponent = 'B';
  l.LineMode = line % 2 ? 'V' : 'H';
  l.LineOrient = '1';
  l.LinePointRange[1] = static_cast<int16_t>(s.PointCount + 1);
  for (int i = 0; i < points; ++i) {
    const float station = 1000.0f * static_cast<float>(i) / static_cast<float>(points);
    store::AppendLoadedPoint(s, line, station, 20.0f + static_cast<float>((i * 7 + line) % 13),
                             1.0f + 0.1f * static_cast<float>((i * 3 + line) % 17), 0);
  }
  l.LinePointRange[2] = s.PointCount;
  s.LineCount = static_cast<int16_t>(line);
}

// The full store plotted, the editor on line 1's conductivity.
std::unique_ptr<Program> Plotted() {
  auto p = std::make_unique<Program>();
  korvel::Korvel& k = p->k;
  k.display.screen_mode = 12;
  shell::SetGraphicsSettings(k, 12);
  for (int i = 0; i < 8; ++i)
    k.ProfileColour[static_cast<size_t>(i + 1)] = korvel::kIniDefaultColours[static_cast<size_t>(i)];
  store::SurveyStore& s = *k.store;
  store::ResetStore(s);
  AddLine(s, 1, kLongest);
  for (int line = 2; line <= kOthers + 1; ++line) AddLine(s, line, kOtherPoints);
  plot::SetEntryDefaults(s, p->st);
  plot::EnterGraphics(k);
  plot::DrawPlotScreen(k, p->st);
  return p;
}

void BM_CursorStep(benchmark::State& state) {
  const auto p = Plotted();
  plot::CurveEditor editor(p->k, p->st, plot::kEditMode);
  editor.Begin(1, 'Q');
  int dir = 1;
  for (auto _ : state) {
    const int at = editor.cursor();
    editor.Move(dir);
    if (editor.cursor() == at) dir = -dir;  // the end of the line: back again
    benchmark::DoNotOptimize(p->pc.screen().framebuffer().data());
  }
}
BENCHMARK(BM_CursorStep)->Unit(benchmark::kMicrosecond);

void BM_ValueChange(benchmark::State& state) {
  const auto p = Plotted();
  plot::CurveEditor editor(p->k, p->st, plot::kEditMode);
  editor.Begin(1, 'Q');
  editor.Move(kLongest / 2);
  int sign = 1;
  for (auto _ : state) {
    editor.ChangeValue(sign);
    sign = -sign;
    benchmark::DoNotOptimize(p->pc.screen().framebuffer().data());
  }
}
BENCHMARK(BM_ValueChange)->Unit(benchmark::kMicrosecond);

void BM_Spline(benchmark::State& state) {
  std::vector<plot::Tag> tags;
  for (int i = 0; i < plot::kMaxTags; ++i)
    tags.push_back({30.0f * static_cast<float>(i), static_cast<float>((i * 37) % 23)});
  std::vector<float> stations(store::kMaxPoints), values(store::kMaxPoints);
  for (int i = 0; i < store::kMaxPoints; ++i) stations[static_cast<size_t>(i)] = static_cast<float>(i);
  for (auto _ : state) {
    std::vector<plot::Tag> sorted = tags;
    plot::SortTags(sorted);
    const plot::AkimaSpline y(sorted);
    for (size_t i = 0; i < stations.size(); ++i) values[i] = y(stations[i]);
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_Spline)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
