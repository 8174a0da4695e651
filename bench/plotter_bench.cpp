// Benchmarks of the pen plotter output.
//
//   BM_HpglPlotToFile     the HPGL stream of a full store (60 lines of 100
//                         points, both components, 20 panels, smoothing 9)
//                         written to a file through output 1.  Counter
//                         x_one_write: its time over the time of writing the
//                         same bytes with one buffered write.  Targets: under
//                         50 ms, within 5 times one write.
//   BM_OneBufferedWrite   those bytes written with one Print.
//   BM_PreviewOfThePlot   the preview of that stream at 1600 x 1200: the
//                         interpreter and the picture.  Target: under 16 ms.
//   BM_PreviewPictureOnly the picture of the interpreted strokes alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "output/hpgl_plot.h"
#include "output/hpgl_preview.h"
#include "output/plotter_settings.h"
#include "platform/files.h"
#include "store/survey_store.h"

namespace {

constexpr int kLines = 60;
constexpr int kPointsPerLine = 100;
constexpr int kPanels = 20;

// Fills the store directly, setting panel membership, plot ranges and tics by hand, so the caller
// gets one ready to plot. Lines, points and panels all count from 1.
std::unique_ptr<store::SurveyStore> FullStore() {
  auto s = std::make_unique<store::SurveyStore>();
  store::ResetStore(*s);
  for (int line = 1; line <= kLines; ++line) {
    store::ProfileLine& l = s->Line[line];
    l.LineName = "L" + std::to_string((line - 1) / (kLines / kPanels));
    l.LineComponent = 'B';
    l.LineMode = line % 2 ? 'V' : 'H';
    // With the mode above, the pairs run V1, H2, V2, H1 and repeat every four lines, so the three
    // lines sharing a name always differ in mode or orientation.
    l.LineOrient = (line / 2) % 2 ? '2' : '1';
    l.LinePointRange[1] = static_cast<int16_t>(s->PointCount + 1);
    for (int i = 0; i < kPointsPerLine; ++i) {
      store::SurveyPoint& p = s->Point[static_cast<size_t>(++s->PointCount)];
      const float st = 5.0f * static_cast<float>(i);
      const float u = (st - 250.0f + static_cast<float>(line)) / 40.0f;
      p.Station = st;
      p.Cond = 20.0f + 30.0f / (1.0f + u * u);
      p.Inph = 0.5f + 2.0f * u / (1.0f + u * u);
      // Flags stations 0, 125, 250 and 375 of each line.
      p.PointFlag = i % 25 == 0 ? 1 : 0;
    }
    l.LinePointRange[2] = s->PointCount;
    s->PanelMember[static_cast<size_t>((line - 1) / (kLines / kPanels) + 1)][static_cast<size_t>(line)] = 1;
  }
  s->LineCount = kLines;
  s->PanelCount = s->PanelTotal = kPanels;
  s->PlotStationFrom = 0, s->PlotStationTo = 500;
  s->PlotCondFrom = 15, s->PlotCondTo = 55;
  s->PlotInphFrom = -1, s->PlotInphTo = 2;
  s->StationTicMinor = 10, s->StationTicMajor = 100;
  s->CondTicMinor = 1, s->CondTicMajor = 10;
  s->InphTicMinor = .1f, s->InphTicMajor = 1;
  return s;
}

// Needs a filled store: the panel count sizes the defaults, and the axis level is the bottom of
// the conductivity range, 15.
output::PlotterSettings Settings(const store::SurveyStore& s) {
  output::PlotterSettings ps = output::DefaultPlotterSettings(s.PanelCount);
  ps.Smoothing = 9;
  ps.Markers = 1;
  ps.AxisLevel = s.PlotCondFrom;
  return ps;
}

// Passes each piece straight to output 1, which must be open while the plot is written. The Files
// object is only referenced and must outlive the host.
class FileHost : public output::HpglHost {
 public:
  explicit FileHost(platform::Files& f) : files(f) {}
  void Write(std::string_view bytes) override { files.Print(1, bytes); }
  platform::Files& files;
};

class MemoryHost : public output::HpglHost {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// Built on the first call and kept for the run. It uses the same store, settings and arguments as
// BM_HpglPlotToFile, so its size stands for the bytes written there.
const std::string& Stream() {
  static const std::string text = [] {
    auto s = FullStore();
    MemoryHost h;
    output::WriteHpglPlot(*s, Settings(*s), 2, h);
    output::WriteHpglEnd(h, false);
    return h.text;
  }();
  return text;
}

std::string TempFile() {
  return (std::filesystem::temp_directory_path() / "korvel-bench-plot.plt").string();
}

// Takes the fastest of five runs, in seconds, open and close included. The file is left for the
// caller to remove.
double OneWriteSeconds(const std::string& bytes) {
  platform::Files files;
  double best = 1e9;
  for (int i = 0; i < 5; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    files.Open(1, TempFile(), platform::OpenMode::kOutput);
    files.Print(1, bytes);
    files.Close(1);
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

void BM_HpglPlotToFile(benchmark::State& state) {
  auto s = FullStore();
  const output::PlotterSettings ps = Settings(*s);
  platform::Files files;
  double total = 0;
  for (auto _ : state) {
    // Timed by hand as well, because the ratio below needs the total in seconds. The span from
    // open to close matches the one in OneWriteSeconds.
    const auto t0 = std::chrono::steady_clock::now();
    files.Open(1, TempFile(), platform::OpenMode::kOutput);
    FileHost host(files);
    output::WriteHpglPlot(*s, ps, 2, host);
    output::WriteHpglEnd(host, false);
    files.Close(1);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Stream().size()));
  // Mean time over best single write: 20 iterations in 0.4 s are 0.02 s each, and against 0.004 s
  // that gives 5. This must come before the removal, since OneWriteSeconds creates the file again.
  state.counters["x_one_write"] =
      total / static_cast<double>(state.iterations()) / OneWriteSeconds(Stream());
  std::filesystem::remove(TempFile());
}
BENCHMARK(BM_HpglPlotToFile)->Unit(benchmark::kMillisecond);

void BM_OneBufferedWrite(benchmark::State& state) {
  // Fetched before the loop, so forming the stream is not timed.
  const std::string& bytes = Stream();
  platform::Files files;
  for (auto _ : state) {
    files.Open(1, TempFile(), platform::OpenMode::kOutput);
    files.Print(1, bytes);
    files.Close(1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
  std::filesystem::remove(TempFile());
}
BENCHMARK(BM_OneBufferedWrite)->Unit(benchmark::kMillisecond);

void BM_PreviewOfThePlot(benchmark::State& state) {
  const std::string& text = Stream();
  for (auto _ : state) {
    platform::PixelImage img = output::RenderHpglImage(output::InterpretHpgl(text), 1600, 1200);
    benchmark::DoNotOptimize(img.rgba.data());
  }
}
BENCHMARK(BM_PreviewOfThePlot)->Unit(benchmark::kMillisecond);

void BM_PreviewPictureOnly(benchmark::State& state) {
  // Interpreted once outside the loop, so the difference from BM_PreviewOfThePlot is the
  // interpreter's share.
  const output::HpglDrawing d = output::InterpretHpgl(Stream());
  for (auto _ : state) {
    platform::PixelImage img = output::RenderHpglImage(d, 1600, 1200);
    benchmark::DoNotOptimize(img.rgba.data());
  }
  state.counters["strokes"] = static_cast<double>(d.strokes.size());
}
BENCHMARK(BM_PreviewPictureOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
