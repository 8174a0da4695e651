// korvel-batch on a large survey: many logger pairs (205 MB of logger
// data) converted, and the converted files exported, through the routines the
// command runs (batch::ConvertInputs, batch::ExportInputs: the inputs done at
// once over the cores).
//   BM_BatchConvert   every pair converted; counter "x_plain_read" is the
//                     time over a plain buffered read of the same logger
//                     files.  Target: within 2.
//   BM_BatchContour   every converted file loaded and written as a generic
//                     XYZ contour file (both components, lines along X);
//                     "x_plain_read" over a plain read of the data files.
//   BM_BatchCsv       the same as CSV tables.
//                     Both also report "x_safe_write": the time over writing
//                     the same output files once more by safe replacement at
//                     once over the cores (what the disk's flushes take).
// Every run writes new files (those of the run before are removed first,
// untimed): outputs that replace older files wait for the disk as well
// (one flush each), like the safe rewrite.  The figures are medians of five
// runs.  The data are made in a temporary folder of this program's own and
// removed at its end.  Each pair holds what one store takes (5 lines of 1200
// readings), so that every converted file can be exported.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "batch/batch.h"
#include "batch/inputs.h"
#include "platform/files.h"
#include "platform/parallel.h"
#include "store/survey_store.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPairs = 2000;
constexpr int kLinesPerPair = 5;
constexpr int kReadingsPerLine = 1200;

// A line record of the header file (fixed columns).
std::string LineRecord(const std::string& name) {
  std::string r(80, ' ');
  auto put = [&](size_t col, const std::string& t) { r.replace(col - 1, t.size(), t); };
  put(1, "L95 07 14 30  1 RX170  B V");
  put(45, name);
  put(54, "N M 1.00");
  put(63, "   10");
  put(69, "    0");
  put(75, " 1200");
  return r;
}

struct Survey {
  fs::path dir, out;
  std::vector<std::string> headers;  // the names given to the command
  std::vector<std::string> files;    // every logger file
  std::vector<std::string> outputs;  // the converted files
  int64_t logger_bytes = 0;
};

// The bytes of one pair; every pair holds the same readings under its own
// name.
void MakeSurvey(Survey& s) {
  char tmpl[] = "/tmp/korvel-batch-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) std::abort();
  s.dir = tmpl;
  s.out = s.dir / "out";
  fs::create_directories(s.out);
  std::string header = "KRV:2026\r\nHSURVEY\r\n@R17HDN\r\n";
  for (int l = 1; l <= kLinesPerPair; ++l) header += LineRecord("L" + std::to_string(l * 100)) + "\r\n";
  header += "&\r\n";
  std::string data = "KRV:2026\r\nDSURVEY\r\n@R17DAB\r\nRX170\r\n";
  char buf[64];
  for (int l = 1; l <= kLinesPerPair; ++l) {
    for (int i = 0; i < kReadingsPerLine; ++i) {
      std::snprintf(buf, sizeof buf, "%.4f,%.4f,%d\r\n", 0.3 + (i % 97) * 0.001,
                    0.1 - ((i + l) % 53) * 0.002, (i % 5 == 0) ? 4 : 0);
      data += buf;
    }
    data += l < kLinesPerPair ? "7,0,0\r\n" : "5,0,0\r\n";
  }
  data += "&\r\n";
  for (int k = 1; k <= kPairs; ++k) {
    char name[16];
    std::snprintf(name, sizeof name, "S%04d", k);
    for (const auto& [prefix, bytes] : {std::pair{"H", &header}, std::pair{"D", &data}}) {
      const fs::path path = s.dir / (std::string(prefix) + name);
      std::ofstream(path, std::ios::binary) << *bytes;
      s.files.push_back(path.string());
      s.logger_bytes += static_cast<int64_t>(bytes->size());
    }
    s.headers.push_back((s.dir / (std::string("H") + name)).string());
    s.outputs.push_back((s.out / (std::string(name) + ".R17")).string());
  }
}

std::unique_ptr<Survey> g_survey;  // made when a benchmark first needs it

Survey& TheSurvey() {
  if (!g_survey) {
    g_survey = std::make_unique<Survey>();
    MakeSurvey(*g_survey);
  }
  return *g_survey;
}

// The floor: the files read whole, 64 KB at a time, and every byte looked at.
double PlainRead(const std::vector<std::string>& files, int64_t& bytes) {
  const auto t0 = std::chrono::steady_clock::now();
  uint64_t sum = 0;
  bytes = 0;
  std::vector<char> buf(64 * 1024);
  for (const std::string& name : files) {
    std::ifstream in(name, std::ios::binary);
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
      for (std::streamsize i = 0; i < in.gcount(); ++i) sum += static_cast<unsigned char>(buf[i]);
      bytes += in.gcount();
    }
  }
  benchmark::DoNotOptimize(sum);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Stops the benchmark at an input that failed or did not come out whole.
class CheckedReport : public batch::Report {
 public:
  CheckedReport(benchmark::State* state, std::string expect) : state_(state), expect_(std::move(expect)) {}
  void Done(size_t, const std::string& input, const batch::Outcome& outcome) override {
    const bool whole = outcome.text.size() >= expect_.size() &&
                       outcome.text.compare(outcome.text.size() - expect_.size(), expect_.size(), expect_) == 0;
    if ((outcome.failed || !whole) && state_ != nullptr && !stopped_) {
      stopped_ = true;
      state_->SkipWithError(("not done whole: " + input + ": " + outcome.text).c_str());
    }
  }

 private:
  benchmark::State* state_;
  std::string expect_;
  bool stopped_ = false;
};

// A new folder for a run's outputs, untimed.  Files are not removed between
// runs: on a disk mounted with discard, the blocks freed would be trimmed
// while the next run writes.
std::string NewFolder(const Survey& s, const char* what) {
  static int runs = 0;
  const fs::path dir = s.dir / (std::string(what) + std::to_string(++runs));
  fs::create_directories(dir);
  return dir.string();
}

// Every pair converted, as `korvel-batch convert -d OUT H*` does it.
void ConvertAll(const Survey& s, benchmark::State* state, const std::string& out) {
  CheckedReport report(state, ": " + std::to_string(kLinesPerPair) + " lines");
  batch::ConvertInputs(s.headers, out, ui::Variant::kKorvel, report);
}

void BM_BatchConvert(benchmark::State& state) {
  Survey& s = TheSurvey();
  double convert = 0, plain = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    const std::string out = NewFolder(s, "convert");  // new files, as after a field day
    ::sync();  // what earlier runs wrote is not this run's work
    const auto t0 = std::chrono::steady_clock::now();
    ConvertAll(s, &state, out);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(took);  // the time shown is the command's
    convert += took;
    plain += PlainRead(s.files, bytes);
  }
  state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
  state.counters["logger_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["x_plain_read"] = convert / plain;
}
// Each figure is the median of five runs: the disk's and the machine's
// moods vary from run to run.
BENCHMARK(BM_BatchConvert)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

// What the disk takes of an export: the files just written, written once
// more by safe replacement (temporary name, fsync, rename) at once over the
// cores, with no loading and no formatting; their bytes are read first,
// untimed.
double SafeWriteAgain(const Survey& s, const std::string& dir, const std::string& extension, int64_t& bytes) {
  std::vector<std::string> names, texts;
  bytes = 0;
  for (const std::string& in : s.outputs) {
    names.push_back(batch::OutputName(in, dir, extension));
    std::ifstream f(names.back(), std::ios::binary);
    texts.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    bytes += static_cast<int64_t>(texts.back().size());
  }
  ::sync();
  const auto t0 = std::chrono::steady_clock::now();
  platform::ParallelFor(names.size(), [&](size_t i) {
    platform::Files files;
    batch::WriteWholeFile(files, names[i], texts[i]);
  });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every converted file exported, as `korvel-batch contour -f generic -c B -g 1
// --interval 25 --first 100` or `csv` with the same geometry does it.
void Export(benchmark::State& state, bool csv) {
  Survey& s = TheSurvey();
  if (!fs::exists(s.outputs.back())) ConvertAll(s, &state, s.out.string());
  batch::ExportJob job;
  job.geometry.settings.format = output::ContourFormat::kGeneric;
  job.geometry.settings.component = 'B';
  job.geometry.settings.geometry = output::kAlongXInterval;
  job.geometry.settings.interval = 25;
  job.geometry.first = 100;
  job.load = {'V', '1', ""};
  job.csv = csv;
  job.extension = csv ? ".CSV" : ".TXT";
  const std::string expect =
      ": " + std::to_string(kLinesPerPair * kReadingsPerLine) + (csv ? " rows" : " data points");
  double work = 0, plain = 0, safe = 0;
  int64_t bytes = 0, written = 0;
  for (auto _ : state) {
    job.output_dir = NewFolder(s, "export");
    ::sync();
    const auto t0 = std::chrono::steady_clock::now();
    CheckedReport report(&state, expect);
    batch::ExportInputs(s.outputs, job, report);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    state.SetIterationTime(took);  // the time shown is the command's
    work += took;
    plain += PlainRead(s.outputs, bytes);
    safe += SafeWriteAgain(s, job.output_dir, job.extension, written);
  }
  state.SetBytesProcessed(bytes * static_cast<int64_t>(state.iterations()));
  state.counters["data_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["written_MB"] = static_cast<double>(written) / 1e6;
  state.counters["x_plain_read"] = work / plain;
  state.counters["x_safe_write"] = work / safe;
}

void BM_BatchContour(benchmark::State& state) { Export(state, false); }
BENCHMARK(BM_BatchContour)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

void BM_BatchCsv(benchmark::State& state) { Export(state, true); }
BENCHMARK(BM_BatchCsv)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  if (g_survey) fs::remove_all(g_survey->dir, ec);
  return 0;
}
