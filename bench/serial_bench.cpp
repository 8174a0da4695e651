// Sending the 2257-line program file to the logger simulator the way
// "Load Polycorder 720 from PC" does (a CR from the logger, a line back).
//   BM_LoadProgramPaced:   loggersim paces 9600 baud; counter "x_wire_limit"
//                          is the time taken over bytes x 10 bits / 9600
//                          (target: within 1.05).
//   BM_LoadProgramUnpaced: no pacing; "bytes_per_second" through the
//                          pseudo-terminal (target: over 1 MB/s).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "logger/link.h"
#include "platform/pc.h"
#include "session/session.h"

namespace {

namespace fs = std::filesystem;

// Strips one trailing CR per line, so the lines carry no terminator and Transfer adds it to the
// count itself. A file that can't be opened gives an empty list.
std::vector<std::string> ProgramLines() {
  std::ifstream in(std::string(KORVEL_SOURCE_DIR) + "/demo/RX170.720", std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Owns the simulator process and its folder. Construct it before the link is opened, since the
// constructor sets KORVEL_COM1, and let it outlive the link.
class Sim {
 public:
  explicit Sim(bool paced) {
    dir_ = fs::temp_directory_path() / ("korvel-bench-" + std::to_string(getpid()));
    fs::create_directories(dir_ / "mem");
    link_ = (dir_ / "logger").string();
    const std::string bin = std::string(KORVEL_BINARY_DIR) + "/apps/loggersim";
    std::vector<std::string> args{bin, "--mode", "receive", "--dir", (dir_ / "mem").string(), "--link", link_};
    if (!paced) args.push_back("--no-pacing");
    pid_ = fork();
    if (pid_ == 0) {
      const int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      std::vector<char*> argv;
      // argv only points into the strings of args, so args must stay unchanged until execv.
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      // Reached only if execv fails; _exit keeps the forked child from running the parent's exit
      // handlers or flushing its copied stdio buffers.
      _exit(127);
    }
    // Polls for the link every 10 ms, for about 5 s at most, then goes on either way.
    for (int i = 0; i < 500 && !fs::exists(link_); ++i) usleep(10000);
    setenv("KORVEL_COM1", link_.c_str(), 1);
  }
  ~Sim() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    // Both benchmarks share this pid-named folder, so a link left here would end the next Sim's
    // wait at once.
    fs::remove_all(dir_);
  }

 private:
  fs::path dir_;
  std::string link_;
  pid_t pid_ = -1;
};

// One whole transfer; returns the bytes on the wire (both ways).
int64_t Transfer(logger::Link& link, const std::vector<std::string>& lines) {
  int64_t bytes = 0;
  link.Open("COM1");
  for (const std::string& line : lines) {
    std::string field;
    // Any other result ends the transfer early, with the bytes so far still counted.
    if (link.ReceiveField(field, 30.0, false) != logger::WaitResult::kDone) break;
    bytes += 1;  // the logger's CR
    link.SendLine(line);
    // A three-character line counts 4 here and 1 for the CR before it, 5 in all.
    bytes += static_cast<int64_t>(line.size()) + 1;
    if (line == "#") break;
  }
  link.Close();
  return bytes;
}

void Run(benchmark::State& state, bool paced) {
  const std::vector<std::string> lines = ProgramLines();
  Sim sim(paced);
  platform::VirtualPC pc(platform::Adapter::kVga, std::make_unique<platform::RealClock>());
  session::Session s(pc, ui::Variant::kKorvel);
  logger::Link link(s);
  int64_t bytes = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    bytes += Transfer(link, lines);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  }
  state.SetBytesProcessed(bytes);
  // 9600 baud carries 960 bytes a second, so 96000 bytes need 100 s, and a run of 103 s gives
  // 1.03.
  if (paced && bytes > 0) state.counters["x_wire_limit"] = seconds / (static_cast<double>(bytes) * 10.0 / 9600.0);
}

void BM_LoadProgramPaced(benchmark::State& state) { Run(state, true); }
void BM_LoadProgramUnpaced(benchmark::State& state) { Run(state, false); }

// Wall time is used because the simulator's work and the waiting don't show in this process's CPU
// time.
BENCHMARK(BM_LoadProgramPaced)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_LoadProgramUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
