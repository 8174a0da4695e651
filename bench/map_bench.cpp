// Benchmarks of the survey map: gridding a full survey (60 lines of 100
// points, 5 m stations, lines 25 m apart: 6000 points over 495 x 1475 m)
// with the map module, against drawing that grid as a picture.
//
//   BM_GridIdw640x480     inverse distance, power 2, every point, onto 640 x
//                         480 nodes over the survey.  Target: under 50 ms.
//   BM_GridLinear640x480  linear in the Delaunay triangles, the same nodes.
//   BM_GridIdwRadius640x480  inverse distance within 50 m, the same nodes.
//   BM_MapScreen          what <M> in the Contour File Menu does: the grid
//                         of the default cell size (250 cells across) and
//                         the map drawn on the VGA screen.
//   BM_FloorDrawMap       the floor: the 640 x 480 grid drawn into a 640 x
//                         480 picture (each pixel sampled and coloured once).
// Counters: ms (wall time of one) and x_floor (against BM_FloorDrawMap in
// the same run).  GDAL grids with all processors unless GDAL_NUM_THREADS
// says otherwise.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "map/map_picture.h"
#include "map/survey_map.h"
#include "platform/map_module.h"
#include "platform/screen.h"

namespace {

std::vector<map::MapPoint> FullSurvey() {
  std::vector<map::MapPoint> points;
  for (int line = 1; line <= 60; ++line) {
    for (int i = 0; i < 100; ++i) {
      const double x = i * 5.0, y = line * 25.0;
      const float cond = 18.0f + 40.0f * std::exp(-std::pow((x - 200 - y * 0.1) / 30.0, 2)) +
                         static_cast<float>((i * 37 + line) % 40) / 7.0f;
      points.push_back({x, y, cond, 0.4f + static_cast<float>((i * 11 + line) % 90) / 31.0f, line});
    }
  }
  return points;
}

const platform::MapModule& Module() {
  static platform::MapModule module;
  static const bool loaded = [] {
    std::string error;
    return module.Load(error, std::string(KORVEL_BINARY_DIR) + "/apps/" + platform::kMapModuleFile);
  }();
  (void)loaded;
  return module;
}

// The 640 x 480 nodes over the survey's box.
map::GridPlan Nodes640x480(const std::vector<map::MapPoint>& points) {
  double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
  for (const auto& p : points) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  map::GridPlan s;
  s.nx = 640;
  s.ny = 480;
  s.cell = std::max((x1 - x0) / 640, (y1 - y0) / 480) * 1.01;
  s.x_min = (x0 + x1) / 2 - s.cell * 320;
  s.y_max = (y0 + y1) / 2 + s.cell * 240;
  return s;
}

double g_floor_ms = 0;

void Report(benchmark::State& state, double total_ms) {
  const double ms = total_ms / static_cast<double>(state.iterations());
  state.counters["ms"] = ms;
  if (g_floor_ms > 0) state.counters["x_floor"] = ms / g_floor_ms;
}

template <typename Fn>
double Timed(Fn fn) {
  const auto t0 = std::chrono::steady_clock::now();
  fn();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void Grid(benchmark::State& state, int method, double radius) {
  const std::vector<map::MapPoint> points = FullSurvey();
  std::vector<double> x, y, z;
  for (const auto& p : points) x.push_back(p.x), y.push_back(p.y), z.push_back(p.cond);
  if (!Module().loaded()) {
    state.SkipWithError("the map module is not built");
    return;
  }
  map::MapOptions options;
  options.method = method == kKorvelGridLinear ? map::Method::kLinear : map::Method::kInverseDistance;
  options.radius = radius;
  const KorvelGridRequest rq = map::GridRequest(options, Nodes640x480(points));
  std::vector<float> out;
  std::string error;
  double total = 0;
  for (auto _ : state) {
    total += Timed([&] {
      if (!Module().Grid(rq, x, y, z, out, error)) state.SkipWithError(error.c_str());
    });
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, total);
}

void BM_FloorDrawMap(benchmark::State& state) {
  const std::vector<map::MapPoint> points = FullSurvey();
  map::SurveyGrid grid;
  grid.plan = Nodes640x480(points);
  grid.values.assign(640 * 480, 0);
  for (unsigned r = 0; r < 480; ++r) {
    for (unsigned c = 0; c < 640; ++c) grid.values[r * 640 + c] = static_cast<float>((r * 7 + c * 3) % 100);
  }
  grid.low = 0;
  grid.high = 99;
  const std::vector<map::MapPoint> none;
  map::MapPicture pic;
  pic.points = &none;
  pic.grid = &grid;
  platform::PixelImage image(640, 480);
  double total = 0;
  for (auto _ : state) {
    map::ImageCanvas canvas(image);
    total += Timed([&] { map::DrawMap(canvas, pic); });
    benchmark::DoNotOptimize(image.rgba.data());
  }
  g_floor_ms = total / static_cast<double>(state.iterations());
  state.counters["ms"] = g_floor_ms;
}
BENCHMARK(BM_FloorDrawMap)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GridIdw640x480(benchmark::State& state) { Grid(state, kKorvelGridInverseDistance, 0); }
BENCHMARK(BM_GridIdw640x480)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GridLinear640x480(benchmark::State& state) { Grid(state, kKorvelGridLinear, 0); }
BENCHMARK(BM_GridLinear640x480)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_GridIdwRadius640x480(benchmark::State& state) { Grid(state, kKorvelGridInverseDistance, 50); }
BENCHMARK(BM_GridIdwRadius640x480)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_MapScreen(benchmark::State& state) {
  const std::vector<map::MapPoint> points = FullSurvey();
  if (!Module().loaded()) {
    state.SkipWithError("the map module is not built");
    return;
  }
  platform::Screen screen(platform::Adapter::kVga);
  screen.SetMode(12);
  map::MapOptions options;
  double total = 0;
  for (auto _ : state) {
    total += Timed([&] {
      map::SurveyGrid grid;
      std::string error;
      if (!map::MakeGrid(Module(), points, options, grid, error)) state.SkipWithError(error.c_str());
      map::MapPicture pic;
      pic.title = "FULL.XYZ: Conductivity (mS/m)";
      pic.method = map::MethodText(options, grid.plan);
      pic.points = &points;
      pic.grid = &grid;
      map::ScreenCanvas canvas(screen);
      map::DrawMap(canvas, pic);
    });
  }
  Report(state, total);
}
BENCHMARK(BM_MapScreen)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
