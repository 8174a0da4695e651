// Benchmarks of the dot-matrix printer plot.
//
//   BM_PrinterStream/H    PrintPlot of a full store (60 lines of 100 points,
//                         both components, 20 panels) on 16-inch paper with
//                         panels H/4 inches high, the bands handed to a
//                         buffered host file as the printing sends them
//                         (some tens of kilobytes at a time).  Counter
//                         peak_heap_bytes: the most heap memory the printing
//                         held at once; it must not grow with H (one band at
//                         a time).
//   BM_OneBufferedWrite/H the same bytes written with one buffered write.
//                         Target: BM_PrinterStream within 5x of it.
//   BM_PreviewPage        the preview page of the H = 2 stream: the bytes
//                         fed to the interpreter and the page rendered.
//                         Target: under 30 ms.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "output/printer_plot.h"
#include "output/printer_preview.h"
#include "store/survey_store.h"

// Heap use of the running benchmark: live bytes and their peak.
namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
void Track(long long delta) {
  const long long now = g_live.fetch_add(delta) + delta;
  long long peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
}
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  Track(static_cast<long long>(n));
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - 16;
  Track(-static_cast<long long>(*reinterpret_cast<std::size_t*>(base)));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

constexpr int kLines = 60;
constexpr int kPointsPerLine = 100;
constexpr int kPanels = 20;

std::unique_ptr<store::SurveyStore> FullStore() {
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  for (int line = 1; line <= kLines; ++line) {
    store::ProfileLine& l = s->Line[static_cast<size_t>(line)];
    l.LineName = "L" + std::to_string((line - 1) / (kLines / kPanels));
    l.LineComponent = 'B';
    l.LinePointRange[1] = static_cast<int16_t>(s->PointCount + 1);
    for (int i = 0; i < kPointsPerLine; ++i) {
      const float station = 5.0f * static_cast<float>(i);
      store::AppendLoadedPoint(*s, line, station, 20.0f + static_cast<float>((i * 7 + line) % 13),
                               1.0f + 0.1f * static_cast<float>((i * 3 + line) % 17), 0);
    }
    l.LinePointRange[2] = s->PointCount;
    s->LineCount = static_cast<int16_t>(line);
    s->PanelMember[static_cast<size_t>((line - 1) / (kLines / kPanels) + 1)][static_cast<size_t>(line)] = 1;
  }
  s->PanelCount = s->PanelTotal = kPanels;
  s->PlotStationFrom = 0;
  s->PlotStationTo = 495;
  s->PlotCondFrom = 20;
  s->PlotCondTo = 33;
  s->PlotInphFrom = 1;
  s->PlotInphTo = 2.7f;
  s->StationTicMinor = 10;
  s->StationTicMajor = 100;
  s->CondTicMinor = 1;
  s->CondTicMajor = 5;
  s->InphTicMinor = 0.1f;
  s->InphTicMajor = 0.5f;
  s->PlotComponentSel = 'B';
  s->GridLines = 'B';
  return s;
}

output::PrinterPlotSettings Sixteen(float panel_height) {
  output::PrinterPlotSettings set;
  set.plot_width = 15;
  set.paper_width = 16;
  set.left_margin = 0.5f;
  set.panel_height = panel_height;
  set.gap = panel_height / 10;
  set.title = "Benchmark survey";
  set.line_names = true;
  set.comment_marks = true;
  set.axis_level = 20;
  return set;
}

class FileSink : public output::PrinterSink {
 public:
  explicit FileSink(std::FILE* f) : f_(f) {}
  void Send(std::string_view bytes) override { std::fwrite(bytes.data(), 1, bytes.size(), f_); }

 private:
  std::FILE* f_;
};

std::string StreamOf(const store::SurveyStore& s, const output::PrinterPlotSettings& set) {
  output::StringSink sink;
  output::PrintPlot(s, set, sink);
  return sink.bytes();
}

void BM_PrinterStream(benchmark::State& state) {
  const auto s = FullStore();
  const auto set = Sixteen(static_cast<float>(state.range(0)) / 4.0f);
  std::FILE* f = std::tmpfile();
  long long peak = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    std::rewind(f);
    g_peak = g_live.load();
    const long long base = g_live.load();
    FileSink sink(f);
    output::PrintPlot(*s, set, sink);
    std::fflush(f);
    peak = std::max(peak, g_peak.load() - base);
    bytes = static_cast<size_t>(std::ftell(f));
  }
  std::fclose(f);
  state.counters["peak_heap_bytes"] = static_cast<double>(peak);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_PrinterStream)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_OneBufferedWrite(benchmark::State& state) {
  const auto s = FullStore();
  const std::string bytes = StreamOf(*s, Sixteen(static_cast<float>(state.range(0)) / 4.0f));
  std::FILE* f = std::tmpfile();
  for (auto _ : state) {
    std::rewind(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fflush(f);
  }
  std::fclose(f);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_OneBufferedWrite)->Arg(2)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void BM_PreviewPage(benchmark::State& state) {
  const auto s = FullStore();
  const output::PrinterPlotSettings set = Sixteen(0.5f);
  const std::string bytes = StreamOf(*s, set);
  for (auto _ : state) {
    output::PrinterPreview preview(set.family, set.paper_width);
    preview.Feed(bytes);
    benchmark::DoNotOptimize(preview.Render());
  }
}
BENCHMARK(BM_PreviewPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
