// Benchmarks of the data file reader.
//
//   BM_LoadFullStore    loading 60 lines of 100 readings (a full store of
//                       6000 points) from one file, as the dialog's scan does.
//   BM_ScanLargeFile    scanning a file of about 200 MB (100 000 line groups)
//                       for the one line name it holds at its end; the counter
//                       x_cat is its time over that of `cat FILE > /dev/null`
//                       run right after it in the same iteration.  Target:
//                       within 1.5.
//   BM_PlainGetline,    the plain reads alone, for reference.
//   BM_PlainBlockRead
//
// The files are made in a temporary directory of this program's own and
// removed at its end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "store/data_file.h"
#include "store/survey_store.h"

namespace {

namespace fs = std::filesystem;

fs::path g_dir;
std::string g_full;   // 60 lines x 100 readings
std::string g_large;  // ~200 MB
constexpr int kLargeGroups = 100000;
constexpr int kLargeReadings = 50;
const std::string kWanted = "ZLAST";

std::string Field(double v) {
  std::string s = std::to_string(v);  // six decimals
  s.resize(s.size() - 3);
  return std::string(10 - s.size(), ' ') + s;
}

std::string LineRecord(const std::string& name, const char* cmo) {
  std::string n = name;
  n.resize(8, ' ');
  return "L   " + n + " " + cmo + "  E  N 0.0\r\n";
}

std::string Group(const std::string& name, int readings) {
  std::string g = LineRecord(name, "BV1") + "T    9: 5  3- 7-95\r\n";
  for (int i = 0; i < readings; ++i) {
    g += "SV10" + Field(5.0 * i) + Field(20.0 + (i % 7)) + Field(0.5 + 0.1 * (i % 5)) + "\r\n";
  }
  return g;
}

void MakeFiles() {
  char tmpl[] = "/tmp/korvel-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) {
    std::cerr << "cannot make a temporary directory\n";
    std::exit(1);
  }
  g_dir = tmpl;
  g_full = (g_dir / "FULL.R17").string();
  g_large = (g_dir / "LARGE.R17").string();

  std::ofstream full(g_full, std::ios::binary);
  full << "RX170 V1.0 FULL.R17     PC\r\n";
  for (int L = 1; L <= 60; ++L) full << Group("F" + std::to_string(L), 100);

  // Every group alike but for its name; the wanted one is the last.
  std::ofstream large(g_large, std::ios::binary);
  large << "RX170 V1.0 LARGE.R17    PC\r\n";
  const std::string body = Group("", kLargeReadings).substr(28);  // after the "L" record
  for (int g = 0; g < kLargeGroups; ++g) {
    const std::string name = g + 1 == kLargeGroups ? kWanted : "N" + std::to_string(g);
    large << LineRecord(name, "BV1") << body;
  }
}

store::ScanResult Scan(platform::Files& files, const std::string& path, store::SurveyStore& s,
                       const store::ScanRequest& req) {
  store::LoaderState state;
  files.Open(1, path, platform::OpenMode::kInput);
  files.ReadLine(1);
  store::ScanResult r = store::ScanDataFile(s, state, files, 1, req);
  files.Close(1);
  return r;
}

void BM_LoadFullStore(benchmark::State& state) {
  platform::Files files;
  store::ScanRequest req;
  req.choice = {'V', '1', true};
  for (auto _ : state) {
    auto s = std::make_unique<store::SurveyStore>();
    store::ResetStore(*s);
    Scan(files, g_full, *s, req);
    if (s->LineCount != 60 || s->PointCount != 6000) {
      state.SkipWithError("the full store was not loaded");
      break;
    }
    benchmark::DoNotOptimize(s->StationMax);
  }
  state.SetItemsProcessed(state.iterations() * 6000);
}
BENCHMARK(BM_LoadFullStore)->Unit(benchmark::kMillisecond);

// Lines starting with "L", read with std::getline.
int64_t PlainGetline() {
  std::ifstream in(g_large, std::ios::binary);
  std::string line;
  int64_t l_records = 0;
  while (std::getline(in, line)) l_records += !line.empty() && line[0] == 'L';
  return l_records;
}

int64_t PlainBlockRead() {
  std::ifstream in(g_large, std::ios::binary);
  std::vector<char> buf(1 << 16);
  int64_t newlines = 0;
  while (in) {
    in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
    const std::streamsize n = in.gcount();
    for (const char* p = buf.data(); (p = static_cast<const char*>(
                                          std::memchr(p, '\n', buf.data() + n - p))) != nullptr;
         ++p) {
      ++newlines;
    }
  }
  return newlines;
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

void BM_ScanLargeFile(benchmark::State& state) {
  platform::Files files;
  store::ScanRequest req;
  req.all = false;
  req.wanted = kWanted;
  req.choice = {'V', '1', true};
  double scan_total = 0, plain_total = 0;
  for (auto _ : state) {
    auto s = std::make_unique<store::SurveyStore>();
    store::ResetStore(*s);
    auto t0 = std::chrono::steady_clock::now();
    const store::ScanResult r = Scan(files, g_large, *s, req);
    auto t1 = std::chrono::steady_clock::now();
    const int cat = std::system(("cat '" + g_large + "' > /dev/null").c_str());
    auto t2 = std::chrono::steady_clock::now();
    if (r.lines_added != 1 || cat != 0) {
      state.SkipWithError("the wanted line was not found");
      break;
    }
    scan_total += Seconds(t1 - t0);
    plain_total += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(g_large)));
  if (plain_total > 0) state.counters["x_cat"] = scan_total / plain_total;
}
BENCHMARK(BM_ScanLargeFile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlainGetline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainGetline());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(g_large)));
}
BENCHMARK(BM_PlainGetline)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_PlainBlockRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(PlainBlockRead());
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(fs::file_size(g_large)));
}
BENCHMARK(BM_PlainBlockRead)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MakeFiles();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(g_dir, ec);
  return 0;
}
