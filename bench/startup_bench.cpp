// Start-up of the headless path.
//
//   BM_HeadlessStartup/korvel    korvel --frontend headless --keys EMPTY, from
//   BM_HeadlessStartup/pikolan   exec to its exit at the first key wait (the
//                                main menu; pikolan's first start screen),
//                                whole process, in a fresh folder.
//
// Each iteration runs the program and then its floor, startup_floor (an
// empty C++ program linked to the same shared libraries in the same way),
// both as child processes started the same way; the time reported is the
// program's.  The counter x_floor is the median of the pairs' ratios
// (program / floor), so a machine that drifts moves both alike.  Target:
// within 2.  program_us and floor_us are the medians of the two.
//
// Before timing, the floor is checked to map the same shared libraries as
// the program (ldd): a floor that loads less would flatter nobody.
//
// The same figure outside this harness: docs/frontends.md.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const std::string kBinaryDir = KORVEL_BINARY_DIR;

// Runs argv with its standard streams on /dev/null, in dir; seconds from the
// spawn to the reaping of the child; negative when it failed.
double TimeRun(const std::vector<std::string>& args, const fs::path& dir) {
  std::vector<char*> argv;
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? 1 : 0, 0);
  // The program starts in the folder, as a person starts it there.
  const fs::path here = fs::current_path();
  fs::current_path(dir);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  int status = 0;
  if (rc == 0) waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  fs::current_path(here);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

// The names of the shared libraries ldd lists for a program.
std::set<std::string> SharedLibraries(const std::string& program) {
  std::set<std::string> names;
  FILE* p = popen(("ldd '" + program + "'").c_str(), "r");
  if (!p) return names;
  char line[1024];
  while (fgets(line, sizeof line, p)) {
    std::istringstream in(line);
    std::string name;
    in >> name;
    if (!name.empty() && name.find("linux-vdso") == std::string::npos) names.insert(fs::path(name).filename());
  }
  pclose(p);
  return names;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_HeadlessStartup(benchmark::State& state, const std::string& name) {
  const std::string program = kBinaryDir + "/apps/" + name;
  const std::string floor = kBinaryDir + "/bench/startup_floor";
  if (SharedLibraries(program) != SharedLibraries(floor)) {
    state.SkipWithError("the floor does not map the same shared libraries as the program");
    return;
  }
  const fs::path dir = fs::temp_directory_path() / ("startup-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path keys = dir / "empty.keys";
  std::ofstream(keys).close();
  const std::vector<std::string> run = {program, "--frontend", "headless", "--keys", keys.string()};
  const std::vector<std::string> base = {floor};

  std::vector<double> ratios, programs, floors;
  for (auto _ : state) {
    const double t = TimeRun(run, dir);
    const double f = TimeRun(base, dir);
    if (t < 0 || f <= 0) {
      state.SkipWithError("a run failed");
      break;
    }
    state.SetIterationTime(t);
    programs.push_back(t);
    floors.push_back(f);
    ratios.push_back(t / f);
  }
  state.counters["x_floor"] = Median(ratios);
  state.counters["program_us"] = Median(programs) * 1e6;
  state.counters["floor_us"] = Median(floors) * 1e6;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

BENCHMARK_CAPTURE(BM_HeadlessStartup, korvel, std::string("korvel"))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HeadlessStartup, pikolan, std::string("pikolan"))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
