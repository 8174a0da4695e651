// The fast copy and the conversion of logger files.
//   BM_CopyAllPaced:        an ALL copy of several surveys from loggersim
//                           pacing 9600 baud; counter "x_wire_and_waits" is
//                           the time taken over the wire's limit (bytes both
//                           ways x 10 bits / 9600) plus the waits the
//                           protocol prescribes (1 s at each file's end, 1 s
//                           before each directory name); target: within 1.1.
//   BM_ConvertMillionReadings: converting a pair of a million readings;
//                           counter "x_plain_read" is the time over a plain
//                           buffered read of the same two files; target:
//                           within 3.  "x_line_read" is the same over
//                           reading the two files a line at a time with the
//                           program's own file reader.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logger/conversion.h"
#include "platform/pc.h"
#include "transfer/pikolan.h"
#include "transfer/pikolan_state.h"

namespace {

namespace fs = std::filesystem;

std::string Record(const std::string& name, int count) {
  std::string r(80, ' ');
  auto put = [&](size_t col, const std::string& t) { r.replace(col - 1, t.size(), t); };
  put(1, "L95 07 14 30  1 RX170  B V");
  put(45, name);
  put(54, "N M 1.00");
  put(63, "   10");
  put(69, "    0");
  // Columns 75-79 only tell a line record; the data decide its length.
  const std::string c = std::to_string(count % 99999 + 1);
  put(80 - c.size(), c);
  return r;
}

void WriteDos(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& l : lines) out << l << "\r\n";
}

std::string Reading(int i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.4f,%.4f,%d", 0.3 + (i % 97) * 0.001, 0.1 - (i % 53) * 0.002, (i % 5 == 0) ? 4 : 0);
  return buf;
}

// ---- the copy

struct Survey {
  std::vector<std::string> header, data;
};

Survey MakeSurvey(const std::string& name, int readings) {
  Survey s;
  std::string first(80, ' ');
  first.replace(0, 6, "H35  1");
  first.replace(27, name.size(), name);
  s.header = {first, Record("L" + name.substr(0, 6), readings)};
  s.data = {"RX170 " + name};
  for (int i = 0; i < readings; ++i) s.data.push_back(Reading(i));
  s.data.push_back("5,0,0");
  return s;
}

// Bytes the logger sends for a file: its lines padded as the simulator pads
// them, each with its CR, after an 11-byte count reply.
int64_t WireBytes(const std::vector<std::string>& lines, size_t width) {
  int64_t n = 11;
  for (const auto& l : lines) n += static_cast<int64_t>(std::max(l.size(), width)) + 1;
  return n;
}

void BM_CopyAllPaced(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("korvel-bench-copy-" + std::to_string(getpid()));
  fs::create_directories(dir / "mem");
  fs::create_directories(dir / "work");
  const int surveys = 4;
  int64_t bytes = 0;
  std::vector<std::string> names;
  for (int k = 1; k <= surveys; ++k) {
    const std::string name = "S" + std::to_string(k);
    const Survey s = MakeSurvey(name, 150);
    WriteDos(dir / "mem" / ("H" + name), s.header);
    WriteDos(dir / "mem" / ("D" + name), s.data);
    names.push_back(name);
    bytes += WireBytes(s.header, 80) + WireBytes(s.data, 6);
    bytes += static_cast<int64_t>(name.size()) + 1 + 4 * 5;  // request, four "go"
  }
  WriteDos(dir / "mem" / "FILEDIR", names);
  bytes += WireBytes(names, 10) + 4 + 2 * 5 + 10;  // "ALL", two "go", the end
  const double waits = (1 + 2 * surveys) * 1.0 + (surveys + 1) * 1.0;

  const std::string link = (dir / "logger").string();
  const std::string bin = std::string(KORVEL_BINARY_DIR) + "/apps/loggersim";
  std::vector<std::string> args{bin, "--mode", "copy", "--dir", (dir / "mem").string(), "--link", link};
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  for (int i = 0; i < 500 && !fs::exists(link); ++i) usleep(10000);
  setenv("KORVEL_COM1", link.c_str(), 1);
  const fs::path old = fs::current_path();
  fs::current_path(dir / "work");
  double seconds = 0;
  for (auto _ : state) {
    platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::RealClock>());
    transfer::Pikolan p(pc);
    p.YearSuffix = ":2026";
    p.FileChoice = "ALL";
    p.CreatedName = "*.R17";
    const auto t0 = std::chrono::steady_clock::now();
    transfer::CopyFiles(p);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  fs::current_path(old);
  const bool converted = fs::exists(dir / "work" / ("S" + std::to_string(surveys) + ".R17"));
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  fs::remove_all(dir);
  if (!converted) state.SkipWithError("the copy did not reach the conversion");
  state.counters["x_wire_and_waits"] = seconds / (static_cast<double>(bytes) * 10.0 / 9600.0 + waits);
}

// ---- the conversion

void BM_ConvertMillionReadings(benchmark::State& state) {
  const fs::path dir = fs::temp_directory_path() / ("korvel-bench-conv-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const int readings = 1000000;
  WriteDos(dir / "HBIG", {"KRV", "HBIG", "@R17HDN", Record("LBIG", readings), "&"});
  {
    std::ofstream out(dir / "DBIG", std::ios::binary);
    out << "KRV:2026\r\nDBIG\r\n@R17DAB\r\nRX170\r\n";
    for (int i = 0; i < readings; ++i) out << Reading(i) << "\r\n";
    out << "5,0,0\r\n&\r\n";
  }
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  double convert = 0, plain = 0, lines = 0;
  int64_t bytes = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    platform::Files files;
    logger::ConvertLoggerFiles(files, "HBIG", "DBIG", "BIG.R17", ui::Variant::kKorvel);
    convert += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t0 = std::chrono::steady_clock::now();
    uint64_t sum = 0;
    for (const char* name : {"HBIG", "DBIG"}) {
      std::ifstream in(name, std::ios::binary);
      std::vector<char> buf(64 * 1024);
      while (in.read(buf.data(), static_cast<std::streamsize>(buf.size())) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i) sum += static_cast<unsigned char>(buf[i]);
        bytes += in.gcount();
      }
    }
    benchmark::DoNotOptimize(sum);
    plain += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // The same bytes a line at a time through the program's own file reader.
    t0 = std::chrono::steady_clock::now();
    size_t length = 0;
    std::string line;
    for (const char* name : {"HBIG", "DBIG"}) {
      files.Open(3, name, platform::OpenMode::kInput);
      while (!files.Eof(3)) {
        files.ReadLine(3, line);
        length += line.size();
      }
      files.Close(3);
    }
    benchmark::DoNotOptimize(length);
    lines += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  fs::current_path(old);
  fs::remove_all(dir);
  state.SetBytesProcessed(bytes);
  state.counters["x_plain_read"] = convert / plain;
  state.counters["x_line_read"] = convert / lines;
}

BENCHMARK(BM_CopyAllPaced)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ConvertMillionReadings)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
